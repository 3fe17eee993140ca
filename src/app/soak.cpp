#include "app/soak.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <unordered_map>

#include "actors/player.h"
#include "app/app.h"
#include "app/harness.h"
#include "board/map.h"
#include "board/tile.h"
#include "core/stored_keys.h"
#include "dungeon/closet.h"
#include "dungeon/room.h"
#include "furniture/gate.h"
#include "furniture/purchasable.h"
#include "ui/transition_canvas.h"

namespace tc {

namespace {

constexpr Tile::Dir kDirs[] = {Tile::UP, Tile::RIGHT, Tile::DOWN, Tile::LEFT};

platform::Key KeyOf(Tile::Dir d) {
    switch (d) {
        case Tile::UP: return platform::Key::Up;
        case Tile::RIGHT: return platform::Key::Right;
        case Tile::DOWN: return platform::Key::Down;
        case Tile::LEFT: return platform::Key::Left;
        default: return platform::Key::Unknown;
    }
}

// The bot: mostly walks the shortest way to the advancing gate and breaks it, walks onto shop
// wares it can pay for, takes every continue offer, and now and then moves at random.
class Bot {
  public:
    explicit Bot(uint32_t seed) : rng_(seed) {}

    // Before a step: the key to press or release, if any.
    std::optional<MovesPlayer::Change> Next(GameController& gc) {
        if (gc.state != GameController::State::IDLE) return std::nullopt;
        if (held_ != platform::Key::Unknown) {
            const MovesPlayer::Change release{held_, false};
            held_ = platform::Key::Unknown;
            return release;
        }
        const Player* p = gc.PlayerActor();
        if (!p || !p->active || gc.paused || TransitionCanvas::Running()) return std::nullopt;
        const Tile::Dir d = Choose(gc, *p);
        held_ = KeyOf(d);
        return MovesPlayer::Change{held_, true};
    }

  private:
    Tile::Dir Random() { return kDirs[rng_() % 4]; }

    static bool Floor(const Map& map, Pos c) {
        const Tile* t = map.tiles.GetOr(c, nullptr);
        return t && t->HasProp(Tile::Prop::WALKABLE) && !t->HasProp(Tile::Prop::WALL);
    }

    // The first step of a shortest way from `from` to any goal over floor, around the danger
    // marks when avoidDanger; NONE when there is none.
    static Tile::Dir FirstStep(const Map& map, Pos from, const std::vector<Pos>& goals, bool avoidDanger) {
        std::unordered_map<Pos, Tile::Dir> first{{from, Tile::NONE}};
        std::deque<Pos> queue{from};
        while (!queue.empty()) {
            const Pos c = queue.front();
            queue.pop_front();
            for (Tile::Dir d : kDirs) {
                const Pos n = c.Dir(d);
                if (first.count(n)) continue;
                const Tile::Dir step = c == from ? d : first[c];
                for (Pos g : goals)
                    if (n == g) return step;
                if (!Floor(map, n) || (avoidDanger && map.dangerMap.GetOr(n, false))) continue;
                first.emplace(n, step);
                queue.push_back(n);
            }
        }
        return Tile::NONE;
    }

    Tile::Dir Choose(GameController& gc, const Player& p) {
        const Map& map = *gc.map;
        if (rng_() % 100 < 20 || Room::rooms.empty()) return Random();
        std::vector<Pos> goals;
        // A ware the purse can pay for, in the newest room's shop.
        const Room& room = *Room::rooms.back();
        if (room.closet && rng_() % 2 == 0) {
            const int32_t purse = GameController::Value(GameController::totalCoins);
            for (const Tile* t : room.closet->entities)
                if (const auto* ware = dynamic_cast<const Purchasable*>(t);
                    ware && ware->active && ware->price > 0 && ware->price <= purse)
                    goals.push_back(ware->pos);
        }
        if (goals.empty())
            for (const Gate* g : room.gates)
                if (g->active && g->advance) goals.push_back(g->pos);
        if (goals.empty()) return Random();
        Tile::Dir d = FirstStep(map, p.pos, goals, true);
        if (d == Tile::NONE) d = FirstStep(map, p.pos, goals, false);
        return d == Tile::NONE ? Random() : d;
    }

    std::mt19937 rng_;
    platform::Key held_ = platform::Key::Unknown;
};

}  // namespace

BotRun PlayBot(AppContext& app, uint32_t seed, int32_t rooms, long long stuckFrames) {
    BotRun out;
    ContinueByCall byCall;
    Recorder recorder;
    Replay& replay = recorder.replay;
    replay.seed = seed;
    replay.endless = true;
    replay.continuesByCall = true;
    replay.store = RecordStore(app.prefs);
    Bot bot(seed);
    BoardChecks checks;
    long long lastRoomFrame = 0;
    int32_t lastRoomCount = 0;
    int32_t lastPurse = app.prefs.GetInt(keys::kTotalCoins, 0);

    HeadlessRun run;
    run.endless = true;
    run.seed = seed;
    run.dump = false;
    // No end of its own: the run stops from afterEveryStep.
    run.frames = kMaxFrames;
    run.feed = [&](long long frame, platform::Input& input) {
        GameController* gc = app.game.get();
        if (!gc) return;
        if (gc->state == GameController::State::CONTINUE_PROMPT) {
            gc->Continue();
            replay.continues.push_back(frame);
            ++out.continues;
            return;
        }
        if (std::optional<MovesPlayer::Change> c = bot.Next(*gc)) input.SetKey(c->key, c->pressed);
    };
    run.afterEveryStep = [&](platform::Engine& e, long long step) {
        const long long frame = step - 1;
        const GameController* gc = app.game && e.scenes.ActiveName() == kGameScene ? app.game.get() : nullptr;
        const size_t turns = replay.turns.size();
        recorder.AfterStep(e.input, e.events, gc, frame);
        if (!gc || replay.turns.size() == turns) return;
        if (std::string bad = checks.Check(*gc); !bad.empty()) {
            out.failure = "the board fails a check at turn " + std::to_string(replay.turns.size()) + " (frame " +
                          std::to_string(frame) + "): " + bad;
            e.RequestQuit();
            return;
        }
        const int32_t purse = GameController::Value(GameController::totalCoins);
        if (purse < lastPurse) ++out.wares;
        lastPurse = purse;
        if (Room::roomCount != lastRoomCount) {
            if (Room::roomCount > lastRoomCount) out.rooms += Room::roomCount - lastRoomCount;
            lastRoomCount = Room::roomCount;
            lastRoomFrame = frame;
        }
        if (out.rooms >= rooms) {
            e.RequestQuit();
        } else if (frame - lastRoomFrame > stuckFrames) {
            out.stuck = true;
            out.failure = "the bot found no new room for " + std::to_string(frame - lastRoomFrame) +
                          " frames (room " + std::to_string(Room::roomCount) + ", frame " + std::to_string(frame) + ")";
            e.RequestQuit();
        }
    };
    const HeadlessResult result = RunHeadless(app, run);
    if (result.status != 0 && out.failure.empty()) out.failure = result.error;
    replay.note = out.failure;
    out.replay = std::move(replay);
    return out;
}

SoakResult RunSoak(AppContext& app, const SoakSettings& settings, std::ostream* log) {
    SoakResult result;
    const auto start = std::chrono::steady_clock::now();
    const int32_t seeds = std::max(1, settings.seeds);
    auto keep = [&](std::vector<SoakFailure>& into, uint32_t seed, const std::string& message, const Replay& r) {
        SoakFailure f{seed, message, {}, r};
        if (!settings.replayDir.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(settings.replayDir, ec);
            f.replayPath = (std::filesystem::path(settings.replayDir) / ("seed-" + std::to_string(seed) + ".replay")).string();
            std::string error;
            if (!WriteReplayFile(f.replayPath, r, error)) f.replayPath.clear();
        }
        into.push_back(std::move(f));
    };
    for (int32_t i = 0; i < seeds; ++i) {
        const uint32_t seed = settings.firstSeed + uint32_t(i);
        // The rooms shared out evenly, the first seeds taking one more when they do not divide.
        const int32_t rooms = settings.rooms / seeds + (i < settings.rooms % seeds ? 1 : 0);
        if (rooms <= 0) continue;
        BotRun bot = PlayBot(app, seed, rooms, settings.stuckFrames);
        result.rooms += bot.rooms;
        result.turns += int64_t(bot.replay.turns.size());
        result.frames += bot.replay.steps;
        result.continues += bot.continues;
        result.wares += bot.wares;
        std::string line = "seed " + std::to_string(seed) + ": " + std::to_string(bot.rooms) + " rooms, " +
                           std::to_string(bot.replay.turns.size()) + " turns, " + std::to_string(bot.replay.steps) +
                           " frames, " + std::to_string(bot.continues) + " continues, " +
                           std::to_string(bot.wares) + " wares bought";
        if (!bot.failure.empty()) {
            keep(bot.stuck ? result.stuck : result.failures, seed, bot.failure, bot.replay);
            line += bot.stuck ? ": STUCK: " : ": FAILED: ";
            line += bot.failure;
        } else {
            // The same seed and input again: every turn must end on the same board.
            const ReplayOutcome again = PlayReplayHeadless(app, bot.replay);
            if (!again.ok) {
                Replay r = bot.replay;
                r.note = "played twice, not the same: " + again.message.substr(0, again.message.find('\n'));
                keep(result.failures, seed, again.message, r);
                line += ": FAILED: " + again.message;
            }
        }
        if (log) *log << line << std::endl;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::string SoakReport(const SoakResult& r) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << "soak: " << r.rooms << " rooms, " << r.turns << " turns, " << r.frames << " frames, " << r.continues
        << " continues, " << r.wares << " wares bought in " << r.seconds << " s\n";
    out << "rooms per second: " << (r.seconds > 0 ? double(r.rooms) / r.seconds : 0.0)
        << " (every run played twice: the bot's run, then its replay)\n";
    for (const SoakFailure& f : r.failures)
        out << "FAILED seed " << f.seed << ": " << f.message
            << (f.replayPath.empty() ? "" : "\n  replay: " + f.replayPath) << '\n';
    for (const SoakFailure& f : r.stuck)
        out << "stuck seed " << f.seed << ": " << f.message
            << (f.replayPath.empty() ? "" : "\n  replay: " + f.replayPath) << '\n';
    out << (r.failures.empty() ? "soak passed" : "soak FAILED: " + std::to_string(r.failures.size()) + " runs")
        << '\n';
    return out.str();
}

}  // namespace tc
