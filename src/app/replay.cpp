/*
 * Turns a run of the game into a text replay and plays such a replay back to see whether the same
 * things happen. Recorder::AfterStep writes a step's input as timed script lines and adds a digest
 * of the board when TurnEnded reports a finished turn. ReplayText and ParseReplay carry the result
 * to and from a line-based file. PlayReplayHeadless puts back the stored values, starts a headless
 * run with the recorded seed and input, and passes its steps to ReplayChecker, which compares
 * digests turn by turn. Recording and playback must count turns and frames alike, and Finish must
 * follow the run to catch one that ended early.
 */
#include "app/replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "actors/actor.h"
#include "actors/puddler.h"
#include "app/app.h"
#include "app/harness.h"
#include "board/map.h"
#include "board/tile.h"
#include "core/stored_keys.h"

namespace tc {

namespace {

// ParseReplay compares the whole line with this text, so a change here makes it refuse files
// written before the change.
constexpr std::string_view kHeader = "tilecrypt replay 1";

// Lower-case digits with no prefix and no leading zeros: 255 gives "ff". A 64-bit value needs at
// most 16 digits, and to_chars writes no terminator, so the string is built from the range it
// returns.
std::string Hex(uint64_t v) {
    char buf[17];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, 16);
    (void)ec;
    return std::string(buf, end);
}

// Accepts a string that is a non-negative number from end to end: "12" passes, while "12x", "-3",
// "" and a value too big for long long fail. from_chars takes a minus sign, hence the test on out.
// After a failure out may already have been written ("12x" leaves 12), so callers must go by the
// result.
bool Whole(std::string_view s, long long& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size() && !s.empty() && out >= 0;
}

// The text after the first word and one space ("" when there is none).
std::string_view Rest(std::string_view line) {
    const size_t sp = line.find(' ');
    return sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
}

// Splits on runs of spaces, so doubled or trailing spaces give no empty words. The views point
// into the text behind s and must not outlive it.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

std::string Where(const Tile& t) {
    return (t.active ? "" : "dead ") + (t.name.empty() ? t.id : t.name) + " on " + t.pos.ToString();
}

}  // namespace

// --- the file ---

std::string ReplayText(const Replay& r) {
    // The target is written as a single line: endless wins over a level, and a level over a scene.
    std::ostringstream out;
    out << kHeader << '\n' << "seed " << r.seed << '\n';
    if (r.endless) {
        out << "mode endless\n";
    } else if (!r.level.empty()) {
        out << "level " << r.level << '\n';
    } else if (!r.scene.empty()) {
        out << "scene " << r.scene << '\n';
    }
    for (const StoredValue& v : r.store) out << "store " << v.key << (v.text ? " text " : " int ") << v.value << '\n';
    if (r.continuesByCall) out << "continues by call\n";
    if (!r.note.empty()) out << "note " << r.note << '\n';
    // Input, continues and turns in frame order, as they happened.
    struct Line {
        long long frame;
        // Orders lines that share a frame: 0 input, 1 continue, 2 turn. Input and continues act on
        // the step, and the turn's digest is taken after it.
        int order;
        std::string text;
    };
    std::vector<Line> lines;
    for (const std::string& s : r.scriptLines) {
        long long f = 0;
        // Recorder::Event puts the frame first, so the text before the first space is the sort
        // key. For "12 mouse down 40 90" f becomes 12.
        Whole(s.substr(0, s.find(' ')), f);
        lines.push_back({f, 0, "input " + s});
    }
    for (long long f : r.continues) lines.push_back({f, 1, "continue " + std::to_string(f)});
    for (const ReplayTurn& t : r.turns) {
        std::string s = "turn " + std::to_string(t.turn) + " " + std::to_string(t.frame);
        for (const auto& [name, h] : t.fields) s += " " + name + "=" + Hex(h);
        lines.push_back({t.frame, 2, std::move(s)});
    }
    // The sort must be stable: two inputs on one frame, such as a release and a new press of the
    // same key, have equal keys here and must keep their order to mean the same on playback.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.frame != b.frame ? a.frame < b.frame : a.order < b.order; });
    for (const Line& l : lines) out << l.text << '\n';
    // Written last on purpose: ParseReplay refuses a text without this line, which is how a file
    // cut off part-way is noticed.
    out << "steps " << r.steps << '\n';
    return out.str();
}

// Reads line by line and stops at the first bad one, with error set to "name:line: reason". out is
// reset first and filled as lines are read, so after a failure it holds whatever came before the
// bad line.
bool ParseReplay(std::string_view text, std::string_view name, Replay& out, std::string& error) {
    out = Replay{};
    size_t lineNo = 0;
    bool headerSeen = false, stepsSeen = false;
    auto fail = [&](const std::string& what) {
        error = std::string(name) + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    size_t at = 0;
    // The <= lets an empty text through once and gives a text ending in a newline one last empty
    // line, which is skipped. After the last line at is set to size + 1, which ends the loop.
    while (at <= text.size()) {
        const size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // Lets files with CRLF line ends parse like those with plain newlines, since the header
        // and the numbers are matched to their last character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        if (!headerSeen) {
            if (line != kHeader) return fail("not a replay (its first line must be \"" + std::string(kHeader) + "\")");
            headerSeen = true;
            continue;
        }
        const std::string_view word = line.substr(0, line.find(' '));
        const std::string_view rest = Rest(line);
        long long n = 0;
        if (word == "seed") {
            // The upper limit keeps the cast to uint32_t below from dropping bits: 4294967295 is
            // accepted and 4294967296 is refused.
            if (!Whole(rest, n) || n > 0xffffffffll) return fail("the seed must be a whole number, not '" + std::string(rest) + "'");
            out.seed = uint32_t(n);
        } else if (word == "mode") {
            if (rest != "endless") return fail("the only mode is \"endless\", not '" + std::string(rest) + "'");
            out.endless = true;
        } else if (word == "level") {
            if (rest.empty()) return fail("level needs a name or a file");
            out.level = rest;
        } else if (word == "scene") {
            if (rest.empty()) return fail("scene needs a name");
            out.scene = rest;
        } else if (word == "store") {
            const std::vector<std::string_view> w = Words(rest);
            StoredValue v;
            if (w.size() < 2 || (w[1] != "int" && w[1] != "text")) return fail("expected \"store KEY int|text VALUE\"");
            v.key = w[0];
            v.text = w[1] == "text";
            const size_t valueAt = rest.find(w[1]) + w[1].size() + 1;
            v.value = valueAt < rest.size() ? std::string(rest.substr(valueAt)) : std::string();
            int32_t i = 0;
            // An int value must fill the whole string and fit 32 bits, because ApplyStore later
            // passes it to std::stoi, which throws on text it cannot convert. For a text value the
            // result of this conversion is ignored.
            auto [ptr, ec] = std::from_chars(v.value.data(), v.value.data() + v.value.size(), i);
            if (!v.text && (ec != std::errc() || ptr != v.value.data() + v.value.size()))
                return fail("the stored " + v.key + " must be a whole number, not '" + v.value + "'");
            out.store.push_back(std::move(v));
        } else if (word == "continues") {
            if (rest != "by call") return fail("expected \"continues by call\"");
            out.continuesByCall = true;
        } else if (word == "note") {
            out.note = rest;
        } else if (word == "input") {
            std::string why;
            // The message is cut after its second colon, to drop a position that would mean
            // nothing beside this file's own line number. npos + 1 wraps to 0, so a message with
            // fewer than two colons is kept whole.
            if (!platform::ParseInputScript(rest, "", out.script, why))
                return fail("bad input event: " + why.substr(why.find(':', why.find(':') + 1) + 1));
            // The text is kept beside the parsed script because ReplayText writes input lines from
            // scriptLines.
            out.scriptLines.emplace_back(rest);
        } else if (word == "continue") {
            if (!Whole(rest, n)) return fail("continue needs a frame, not '" + std::string(rest) + "'");
            out.continues.push_back(n);
        } else if (word == "turn") {
            const std::vector<std::string_view> w = Words(rest);
            ReplayTurn t;
            if (w.size() < 2 || !Whole(w[0], t.turn) || !Whole(w[1], t.frame))
                return fail("a turn needs its number and its frame");
            // The words after the two numbers are digest fields: "name=1f" becomes the name and
            // the value 31. A word without '=' leaves hex empty and is refused, as are an empty
            // name, stray characters and a value over 64 bits.
            for (size_t i = 2; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                uint64_t h = 0;
                const std::string_view hex = eq == std::string_view::npos ? std::string_view() : w[i].substr(eq + 1);
                auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), h, 16);
                if (eq == 0 || hex.empty() || ec != std::errc() || ptr != hex.data() + hex.size())
                    return fail("a turn's field is NAME=HEX, not '" + std::string(w[i]) + "'");
                t.fields.emplace_back(std::string(w[i].substr(0, eq)), h);
            }
            // Turn numbers must rise by exactly one, since ReplayChecker finds the recorded turn
            // by its place in the list. The number of the first turn is taken as it stands.
            if (!out.turns.empty() && t.turn != out.turns.back().turn + 1)
                return fail("turn " + std::to_string(t.turn) + " does not follow turn " +
                            std::to_string(out.turns.back().turn));
            out.turns.push_back(std::move(t));
        } else if (word == "steps") {
            if (!Whole(rest, n)) return fail("steps needs a whole number");
            out.steps = n;
            stepsSeen = true;
        } else {
            return fail("unknown entry '" + std::string(word) + "'");
        }
    }
    if (!headerSeen) {
        lineNo = 1;
        return fail("not a replay (the file is empty)");
    }
    if (!stepsSeen) return fail("no \"steps\" line: the replay was cut short");
    return true;
}

bool ReadReplayFile(const std::string& path, Replay& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the replay " + path;
        return false;
    }
    std::ostringstream ss;
    // Inserting an empty file sets the fail bit of ss, but str() still gives "", and ParseReplay
    // then reports the empty file.
    ss << in.rdbuf();
    return ParseReplay(ss.str(), path, out, error);
}

bool WriteReplayFile(const std::string& path, const Replay& r, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ReplayText(r);
    // Closing flushes the buffered text, so the test below also sees a write that fails only at
    // the end. A failed open leaves the stream in a failed state and is caught by the same test.
    out.close();
    if (!out) {
        error = "cannot write the replay " + path;
        return false;
    }
    return true;
}

// --- the store ---

namespace {

// The stored values a run reads that change its course: the bests and the purse (a new best is
// written masked, which is a draw from the generator), the checkpoint and what the start-up reads.
constexpr std::string_view kIntKeys[] = {keys::kUpdateCount, keys::kCoinsBest,        keys::kRoomBest,
                                         keys::kRoomPaidBest, keys::kTotalCoins,       keys::kNewLevels,
                                         keys::kSeeTitleFirstTime, keys::kLastPlayed,  keys::kCheckpointLevel,
                                         keys::kClockVis,     keys::kEndlessNotification};
constexpr std::string_view kTextKeys[] = {keys::kPreviousModeSelected, keys::kCheckpointStart};

}  // namespace

// Keys that are not set are left out rather than stored as a default. ApplyStore relies on this to
// make them unset again, so call this before the run changes prefs.
std::vector<StoredValue> RecordStore(const platform::Prefs& prefs) {
    std::vector<StoredValue> out;
    for (std::string_view k : kIntKeys)
        if (prefs.HasKey(k)) out.push_back({std::string(k), std::to_string(prefs.GetInt(k)), false});
    for (std::string_view k : kTextKeys)
        if (prefs.HasKey(k)) out.push_back({std::string(k), prefs.GetString(k), true});
    return out;
}

// Clears the listed keys first, so a key the recorded run did not have is missing on playback too,
// instead of keeping this machine's value. Both functions walk the same two lists, so a key added
// to a list is both recorded and cleared.
void ApplyStore(const Replay& r, platform::Prefs& prefs) {
    for (std::string_view k : kIntKeys) prefs.DeleteKey(k);
    for (std::string_view k : kTextKeys) prefs.DeleteKey(k);
    for (const StoredValue& v : r.store) {
        if (v.text) {
            prefs.SetString(v.key, v.value);
        } else {
            prefs.SetInt(v.key, std::stoi(v.value));
        }
    }
}

// --- turns ---

bool TurnWatch::TurnEnded(const GameController* gc) {
    // Call this once per step: it compares the controller with what the previous call saw and then
    // replaces that memory. Without a controller it forgets the last one, so the next controller
    // counts as a new board even if it has the same address.
    if (!gc) {
        last_ = nullptr;
        lastMap_ = nullptr;
        return false;
    }
    const bool idle = gc->state == GameController::State::IDLE;
    // Three signs of a new board: another controller, another map, or a frame count that went
    // backwards, which shows a restart even when both addresses are the same. A new board that is
    // already IDLE counts as an ended turn, so its opening position gets a digest as well.
    const bool newBoard = gc != last_ || gc->map.get() != lastMap_ || gc->frameCount < lastFrameCount_;
    // A refused move (a bump) waits again with no turn taken: no turn ends then.
    const bool ended = idle && (newBoard || (lastState_ != GameController::State::IDLE && gc->actionCount != lastAction_));
    // Updated only when a turn ends, so it holds the count at the last finished turn. With 7
    // stored, a return to IDLE at 7 is no turn, and a return at 8 is one.
    if (ended) lastAction_ = gc->actionCount;
    last_ = gc;
    lastMap_ = gc->map.get();
    lastState_ = gc->state;
    lastFrameCount_ = gc->frameCount;
    return ended;
}

// Keeps a hash per named field instead of the text, which keeps the file small and still lets the
// checker name the field that differs.
ReplayTurn DigestTurn(const GameController& gc, long long turn, long long frame) {
    ReplayTurn t;
    t.turn = turn;
    t.frame = frame;
    for (const DigestField& f : BoardDigestFields(gc, /*withRng=*/true)) t.fields.emplace_back(f.name, DigestOf(f.text));
    return t;
}

// --- the board checks ---

std::string BoardChecks::Check(const GameController& gc) {
    // Returns the first broken rule as text, or "" when the board holds together or there is no
    // map. It is meant to run once per ended turn, because the test for dead tiles below counts
    // calls.
    const Map* map = gc.map.get();
    if (!map) return {};
    // The remembered pointers belong to the old map, and a new map may reuse their addresses, so
    // they are dropped with it.
    if (map != map_) {
        map_ = map;
        deadBefore_.clear();
    }
    // A hopper in the air holds its cell in the air table, over whatever stands below it.
    std::unordered_map<Pos, const Actor*> bodies, flying;
    // Shared by the player and enemy lists, so a player and an enemy on one cell clash as well.
    // Ground and air bodies are kept apart: one of each may share a cell, two of a kind may not.
    // Only a ground body must also be the holder of its cell in the occupancy table.
    auto actors = [&](const std::vector<Actor*>& list) -> std::string {
        for (const Actor* a : list) {
            if (!a || !a->active || !a->solid) continue;
            // A puddler that has dived lets others stand on its cell.
            if (const auto* pu = dynamic_cast<const Puddler*>(a); pu && pu->asleep > 0) continue;
            const bool air = map->airOccupied.GetOr(a->pos, nullptr) == a;
            auto [it, added] = (air ? flying : bodies).try_emplace(a->pos, a);
            // An actor met twice, for example in both lists, finds itself in the table and is no
            // clash.
            if (!added && it->second != a) return "two bodies on one cell: " + Where(*it->second) + " and " + Where(*a);
            const Tile* holder = map->occupied.GetOr(a->pos, nullptr);
            if (holder != a && !air)
                return Where(*a) + " is not in the occupancy table (its cell holds " +
                       (holder ? Where(*holder) : std::string("nothing")) + ")";
        }
        return {};
    };
    if (std::string bad = actors(map->playerActors); !bad.empty()) return bad;
    if (std::string bad = actors(map->enemyActors); !bad.empty()) return bad;
    // The reverse direction of the test above: what the table holds must be active and must stand
    // on the cell it is filed under. Empty entries are allowed.
    for (const auto& [p, t] : map->occupied) {
        if (!t) continue;
        if (!t->active) return "the occupancy table holds the " + Where(*t) + " on " + p.ToString();
        if (t->pos != p) return "the occupancy table holds " + Where(*t) + " on " + p.ToString();
    }
    std::unordered_set<const Tile*> dead;
    // A dead tile may stay in a list for one check but not for two in a row. The first check notes
    // its pointer in dead, which becomes deadBefore_, and the next check that still finds it
    // fails.
    auto lists = [&](const char* name, const auto& list) -> std::string {
        for (const auto* t : list) {
            if (!t || t->active) continue;
            if (deadBefore_.count(t)) return "the " + Where(*t) + " is still in " + name + " after its walk";
            dead.insert(t);
        }
        return {};
    };
    // The braces run all five list checks before the loop looks at a result, so dead is complete
    // when no list fails.
    for (std::string bad : {lists("enemyActors", map->enemyActors), lists("playerActors", map->playerActors),
                            lists("enemyTargets", map->enemyTargets), lists("playerTargets", map->playerTargets),
                            lists("coverable", map->coverable)})
        if (!bad.empty()) return bad;
    deadBefore_ = std::move(dead);
    return {};
}

// --- recording ---

void Recorder::Event(long long frame, const std::string& line) {
    // The event is kept both as text for the file and as a parsed script entry, so the replay can
    // be saved or played straight from memory. The frame goes in front, as in "12 mouse down 40
    // 90".
    replay.scriptLines.push_back(std::to_string(frame) + " " + line);
    std::string ignored;
    platform::ParseInputScript(replay.scriptLines.back(), "", replay.script, ignored);
}

void Recorder::AfterStep(const platform::Input& input, const platform::AppEvents& events, const GameController* gc,
                         long long frame) {
    if (events.focusLost) Event(frame, "focus lost");
    if (events.focusGained) Event(frame, "focus gained");
    // Starts at 1, so the key with value 0 is never recorded.
    for (size_t i = 1; i < size_t(platform::Key::Count); ++i) {
        const auto k = platform::Key(i);
        const std::string name(platform::KeyName(k));
        const bool down = input.GetKeyDown(k), up = input.GetKeyUp(k);
        // Down and up on one step: a tap within the step, or a release and a new press.
        if (down && up && input.GetKey(k)) {
            Event(frame, "release " + name);
            Event(frame, "press " + name);
        } else {
            if (down) Event(frame, "press " + name);
            if (up) Event(frame, "release " + name);
        }
    }
    const platform::Vec2 m = input.mousePosition();
    auto at = [&] {
        return std::to_string(std::lround(m.x)) + " " + std::to_string(std::lround(m.y));
    };
    // A press carries its own position, so no separate move is written for that step. A move is
    // written only when the position differs from that of the previous step.
    if (input.GetMouseButtonDown(0)) {
        Event(frame, "mouse down " + at());
        mouseHeld_ = true;
    } else if (m.x != mouse_.x || m.y != mouse_.y) {
        Event(frame, "mouse move " + at());
    }
    // An up is recorded only after a recorded down, so a button already held when recording began
    // leaves no lone release in the script.
    if (input.GetMouseButtonUp(0) && mouseHeld_) {
        Event(frame, "mouse up " + at());
        mouseHeld_ = false;
    }
    mouse_ = m;
    // TurnEnded is true only for a non-null controller, which makes *gc valid here. The digest
    // shows the board after the step that ended the turn.
    if (turns_.TurnEnded(gc)) replay.turns.push_back(DigestTurn(*gc, ++turnCount_, frame));
    // Frames count from 0, so after frame 99 the run has 100 steps.
    replay.steps = frame + 1;
}

// --- playing back ---

bool ReplayChecker::AfterStep(const GameController* gc, long long frame) {
    // The first difference is final: once message_ is set, later calls return false without
    // touching the result, so the report names the turn where the runs parted.
    if (!message_.empty()) return false;
    if (!turns_.TurnEnded(gc)) return true;
    ++turn_;
    const std::string at = "turn " + std::to_string(turn_) + " (frame " + std::to_string(frame) + ")";
    // A turn beyond the recording is a difference in itself: with 2 turns recorded, the third one
    // played fails here, before the list is indexed.
    if (size_t(turn_) > replay_.turns.size()) {
        badTurn = turn_;
        message_ = "the replay differs at " + at + ": the recording has only " + std::to_string(replay_.turns.size()) +
                   " turns";
        return false;
    }
    const ReplayTurn& want = replay_.turns[size_t(turn_ - 1)];
    const ReplayTurn got = DigestTurn(*gc, turn_, frame);
    // Goes through the recorded fields, so a field missing from the played digest counts as
    // different, while an extra played field is ignored. Fields are compared before the frame,
    // because a named field says more than a shifted frame number.
    for (const auto& field : want.fields) {
        const std::string& name = field.first;
        const uint64_t hash = field.second;
        auto it = std::find_if(got.fields.begin(), got.fields.end(), [&](const auto& f) { return f.first == name; });
        if (it != got.fields.end() && it->second == hash) continue;
        badTurn = turn_;
        badField = name;
        message_ = "the replay differs at " + at + ": the first field that differs is '" + name + "'";
        if (want.frame != frame) message_ += " (the recorded turn ended on frame " + std::to_string(want.frame) + ")";
        // The recording holds only hashes, so just the played side can be shown as text. The
        // generator flag must match the one in DigestTurn, so that this is the text that was
        // hashed.
        for (const DigestField& f : BoardDigestFields(*gc, true))
            if (f.name == name) {
                std::string text = f.text.size() > 400 ? f.text.substr(0, 400) + "..." : f.text;
                while (!text.empty() && text.back() == '\n') text.pop_back();
                message_ += "; played: " + (text.empty() ? std::string("(nothing)") : "\n" + text);
            }
        return false;
    }
    if (want.frame != frame) {
        badTurn = turn_;
        badField = "frame";
        message_ = "the replay differs at " + at + ": the recorded turn ended on frame " + std::to_string(want.frame);
        return false;
    }
    // Runs only after the digest and the frame match, so a board that was already inconsistent
    // when recorded still fails, even though it was reproduced exactly.
    if (std::string bad = checks_.Check(*gc); !bad.empty()) {
        badTurn = turn_;
        badField = "check";
        message_ = "the board fails a check at " + at + ": " + bad;
        return false;
    }
    return true;
}

// AfterStep sees only turns that happen, so a run that stops short is found here. With 5 turns
// recorded and 3 played, turn_ is 3, and the entry at index 3 is the missing turn 4.
bool ReplayChecker::Finish(long long frames) {
    if (!message_.empty()) return false;
    if (size_t(turn_) < replay_.turns.size()) {
        badTurn = turn_ + 1;
        message_ = "the replay differs at turn " + std::to_string(turn_ + 1) + ": it was recorded on frame " +
                   std::to_string(replay_.turns[size_t(turn_)].frame) + " but the run ended after " +
                   std::to_string(frames) + " frames";
        return false;
    }
    return true;
}

// Replaces the pop-up hook with one that does nothing for the life of this object. The old hook is
// saved in the initializer, before the body overwrites it, and the destructor puts it back.
ContinueByCall::ContinueByCall() : saved_(GameController::seams.openContinuePopUp) {
    GameController::seams.openContinuePopUp = [] {};
}

ContinueByCall::~ContinueByCall() {
    GameController::seams.openContinuePopUp = saved_;
}

ReplayOutcome PlayReplayHeadless(AppContext& app, const Replay& r, bool dump) {
    ReplayOutcome outcome;
    // Lives until the function returns, so the hook stays replaced for the whole run and is
    // restored on the early return too.
    std::optional<ContinueByCall> byCall;
    if (r.continuesByCall) byCall.emplace();
    ReplayChecker checker(r);
    HeadlessRun run;
    run.scene = r.scene;
    run.level = r.level;
    run.endless = r.endless;
    run.seed = r.seed;
    run.script = r.script;
    // A replay with 0 steps still asks for one frame.
    run.frames = std::max<long long>(r.steps, 1);
    run.dump = dump;
    // The stored values the run reads (the bests, the purse) are those of the recorded run.
    ApplyStore(r, app.prefs);
    std::unordered_multiset<long long> continues(r.continues.begin(), r.continues.end());
    // Stands in for the player's choice to continue: on a recorded frame the game is told
    // directly. Nothing happens on that frame if there is no game.
    run.feed = [&](long long frame, platform::Input&) {
        if (app.game && continues.count(frame)) app.game->Continue();
    };
    bool stopped = false;
    run.afterEveryStep = [&](platform::Engine& e, long long step) {
        // Outside the game scene the checker gets null, which resets its TurnWatch, so a later
        // return to the game starts with a new board.
        const GameController* gc = app.game && e.scenes.ActiveName() == kGameScene ? app.game.get() : nullptr;
        // The step passed in is one ahead of the recorder's frame number, so step 1 is checked as
        // frame 0. The stopped flag keeps the quit request from being repeated if more steps
        // follow.
        if (!stopped && !checker.AfterStep(gc, step - 1)) {
            stopped = true;
            e.RequestQuit();
        }
    };
    const HeadlessResult result = RunHeadless(app, run);
    // A run that failed gives no verdict on the replay, so its own error is passed on and Finish
    // is not called.
    if (result.status != 0) {
        outcome.message = result.error;
        return outcome;
    }
    outcome.dump = result.dump;
    // Must come before the fields below are read, since Finish sets badTurn and the message when
    // turns are missing. It also returns false for a difference found earlier in the run.
    outcome.ok = checker.Finish(result.steps);
    outcome.turns = checker.turnsChecked();
    outcome.badTurn = checker.badTurn;
    outcome.badField = checker.badField;
    outcome.message = outcome.ok ? "the replay matches: " + std::to_string(outcome.turns) + " turns over " +
                                       std::to_string(result.steps) + " frames"
                                 : checker.message();
    return outcome;
}

}  // namespace tc
