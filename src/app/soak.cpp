#include "app/soak.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <queue>
#include <ostream>
#include <random>
#include <sstream>
#include <unordered_map>

#include "actors/actor.h"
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
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "ui/pop_up.h"
#include "ui/screens.h"
#include "ui/transition_canvas.h"

namespace tc {

namespace {

constexpr int32_t kBotPurse = 20000;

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

// The bot: walks the cheapest way to the advancing gate and breaks it, buys shop wares it can pay
// for (deciding once a room whether to shop), and now and then moves at random. The way is found
// over the floor with a price per cell: danger marks, bodies to fight or push, wares it cannot
// pay for, and cells it pressed toward without getting there cost more, so a blocked way (a wall
// the player cannot break, a shop keeper in a closet's door) is given up for another.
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
        if (&*gc.map != map_ || Room::roomCount != roomCount_) NewRoom(*gc.map);
        // A press that left the player where it was: that cell is harder to get into.
        if (pressedFrom_ && *pressedFrom_ == p->pos) ++bumps_[pressedTo_];
        ++turnsInRoom_;
        const Tile::Dir d = Choose(gc, *p);
        pressedFrom_ = p->pos;
        pressedTo_ = p->pos.Dir(d);
        held_ = KeyOf(d);
        return MovesPlayer::Change{held_, true};
    }

  private:
    static constexpr int kBlocked = -1;

    void NewRoom(const Map& map) {
        map_ = &map;
        roomCount_ = Room::roomCount;
        bumps_.clear();
        pressedFrom_.reset();
        turnsInRoom_ = 0;
        shop_ = rng_() % 2 == 0;
    }

    Tile::Dir Random(const Map& map, Pos from, bool preferSafe = true) {
        // Any way the player can take, a safe one while there is one (unless told otherwise): a
        // press that is refused lets no turn pass, so nothing around would ever move.
        Tile::Dir safe[4], open[4];
        int safeCount = 0, openCount = 0;
        const int32_t purse = GameController::Value(GameController::totalCoins);
        for (Tile::Dir d : kDirs) {
            const Pos n = from.Dir(d);
            if (Cost(map, n, purse) == kBlocked) continue;
            open[openCount++] = d;
            if (!map.dangerMap.GetOr(n, false)) safe[safeCount++] = d;
        }
        if (preferSafe && safeCount > 0) return safe[rng_() % uint32_t(safeCount)];
        if (openCount > 0) return open[rng_() % uint32_t(openCount)];
        return kDirs[rng_() % 4];
    }

    static bool Floor(const Map& map, Pos c) {
        const Tile* t = map.tiles.GetOr(c, nullptr);
        return t && t->HasProp(Tile::Prop::WALKABLE) && !t->HasProp(Tile::Prop::WALL);
    }

    // What stepping into c costs, or kBlocked.
    int Cost(const Map& map, Pos c, int32_t purse) const {
        if (!Floor(map, c)) return kBlocked;
        int cost = 1;
        if (map.dangerMap.GetOr(c, false)) cost += 12;
        if (const Tile* t = map.occupied.GetOr(c, nullptr); t && t->active && t != player_) {
            // The player cannot hit or enter a pusher (a skeleton that shoves, a wall only a bomb
            // breaks) nor what it ignores (a turret), nor take a ware it cannot pay for.
            if (t->HasProp(Tile::Prop::PUSH) || t->HasProp(Tile::Prop::PLAYER_IGNORE)) return kBlocked;
            if (const auto* ware = dynamic_cast<const Purchasable*>(t)) {
                if (ware->price > purse) return kBlocked;
            } else if (t->HasProp(Tile::Prop::SWAPPABLE)) {
                cost += 2;
            } else if (t->HasProp(Tile::Prop::MONSTER) || t->HasProp(Tile::Prop::BREAKABLE) ||
                       t->HasProp(Tile::Prop::CRATE)) {
                cost += 4;
            } else if (t->HasProp(Tile::Prop::GATE)) {
                cost += 30;  // a side gate: breaking it opens a side room
            } else {
                cost += 15;
            }
        }
        if (auto it = bumps_.find(c); it != bumps_.end()) cost += 8 * it->second;
        return cost;
    }

    // A pusher near a shop's door may come to stand in it, and nothing makes it leave while the
    // player is inside, where the enemies' walk distances never reach: the bot does not go in.
    static bool PusherNear(const Map& map, Pos door) {
        for (const Actor* a : map.enemyActors)
            if (a && a->active && a->HasProp(Tile::Prop::PUSH) && std::abs(a->pos.x - door.x) + std::abs(a->pos.y - door.y) <= 12)
                return true;
        return false;
    }

    // The first step of a cheapest way from `from` to any goal; NONE when there is none.
    Tile::Dir FirstStep(const Map& map, Pos from, const std::vector<Pos>& goals, int32_t purse) const {
        struct Open {
            int cost;
            int order;  // ties go to the older entry, so the search does not depend on the heap
            Pos at;
            Tile::Dir first;
            bool operator>(const Open& o) const { return cost != o.cost ? cost > o.cost : order > o.order; }
        };
        std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
        std::unordered_map<Pos, int> best{{from, 0}};
        int order = 0;
        open.push({0, order++, from, Tile::NONE});
        // The search stays near: a room and its neighbours.
        constexpr int kMaxCost = 2000;
        while (!open.empty()) {
            const Open o = open.top();
            open.pop();
            if (o.cost > best[o.at] || o.cost > kMaxCost) continue;
            for (Pos g : goals)
                if (o.at == g) return o.first;
            for (Tile::Dir d : kDirs) {
                const Pos n = o.at.Dir(d);
                bool goal = false;
                for (Pos g : goals) goal = goal || n == g;
                const int step = goal ? 1 : Cost(map, n, purse);
                if (step == kBlocked) continue;
                const int cost = o.cost + step;
                if (auto it = best.find(n); it != best.end() && it->second <= cost) continue;
                best[n] = cost;
                open.push({cost, order++, n, o.at == from ? d : o.first});
            }
        }
        return Tile::NONE;
    }

    Tile::Dir Choose(GameController& gc, const Player& p) {
        const Map& map = *gc.map;
        player_ = &p;
        // Moves at random now and then, and more often the longer no new room has come: a way
        // that looks open but is not (a body that will not move) is shaken loose.
        const uint32_t randomShare = std::min<uint32_t>(10 + turnsInRoom_ / 20, 50);
        if (rng_() % 100 < randomShare || Room::rooms.empty()) return Random(map, p.pos);
        const int32_t purse = GameController::Value(GameController::totalCoins);
        std::vector<Pos> goals;
        // A ware the purse can pay for, in the newest room's shop.
        const Room& room = *Room::rooms.back();
        if (room.closet && shop_ && !PusherNear(map, room.closet->entrance)) {
            for (const Tile* t : room.closet->entities)
                if (const auto* ware = dynamic_cast<const Purchasable*>(t);
                    ware && ware->active && ware->price > 0 && ware->price <= purse)
                    goals.push_back(ware->pos);
        }
        if (goals.empty())
            for (const Gate* g : room.gates)
                if (g->active && g->advance) goals.push_back(g->pos);
        if (goals.empty()) return Random(map, p.pos);
        const Tile::Dir d = FirstStep(map, p.pos, goals, purse);
        // No way at all for long (a shop's door opening onto a dead end between pushers, which do
        // not stir while the player is inside): danger marks no longer keep it in.
        return d == Tile::NONE ? Random(map, p.pos, turnsInRoom_ < 100) : d;
    }

    std::mt19937 rng_;
    platform::Key held_ = platform::Key::Unknown;
    const Map* map_ = nullptr;
    const Player* player_ = nullptr;
    int32_t roomCount_ = -1;
    bool shop_ = false;
    uint32_t turnsInRoom_ = 0;
    std::optional<Pos> pressedFrom_;
    Pos pressedTo_;
    std::unordered_map<Pos, int> bumps_;
};

// The mouse on an element's centre for a click, in window pixels.
platform::Vec2 CentreOf(const platform::ui::Element& e) {
    return platform::ui::UiSystem::fit().UiToPixel(e.CanvasRect().center);
}

// Takes the continue offer through its pop-up, as a player would: the free continue while there
// is one, else coins while the purse pays, else the close button (the run is over; the fail
// screen's retry starts the next), which it also takes once in twenty offers. A click is a press
// on one frame and a release on the next.
class OfferTaker {
  public:
    explicit OfferTaker(uint32_t seed) : rng_(seed ^ 0x5eedu) {}

    // Before a step of the game scene in the continue prompt. True when it clicked (a continue
    // taken, or given up).
    bool Next(platform::Input& input, bool& continued) {
        continued = false;
        if (releaseNext_) {
            input.SetMouseButton(0, false);
            releaseNext_ = false;
            return false;
        }
        PopUp* up = PopUp::activePopUp;
        if (!up || up->id != PopUp::ID::CONTINUE || up->state != PopUp::State::OPEN || !up->panel ||
            TransitionCanvas::Running())
            return false;
        auto button = [&](std::string_view name) -> platform::ui::Element* {
            platform::ui::Element* e = platform::ui::Element::Find(up->panel->node(), name);
            const platform::ui::Button* b = e ? e->Get<platform::ui::Button>() : nullptr;
            return b && b->interactable && e->ActiveInHierarchy() ? e : nullptr;
        };
        platform::ui::Element* pick = nullptr;
        if (rng_() % 20 != 0) {
            pick = button("AdButton");
            if (!pick && GameController::Value(GameController::totalCoins) >=
                             GameController::Value(GameController::continueCost))
                pick = button("CoinsButton");
        }
        continued = pick != nullptr;
        if (!pick) pick = button("CloseButton");
        if (!pick) return false;
        input.SetMousePosition(CentreOf(*pick));
        input.SetMouseButton(0, true);
        releaseNext_ = true;
        return true;
    }

  private:
    std::mt19937 rng_;
    bool releaseNext_ = false;
};

}  // namespace

BotRun PlayBot(AppContext& app, uint32_t seed, int32_t rooms, long long stuckFrames) {
    BotRun out;
    // The bot's purse: enough for every continue of a seed's runs and the wares of many shops, so
    // the runs go deep.
    app.prefs.SetInt(keys::kTotalCoins, kBotPurse);
    Recorder recorder;
    Replay& replay = recorder.replay;
    replay.seed = seed;
    replay.endless = true;
    replay.store = RecordStore(app.prefs);
    Bot bot(seed);
    OfferTaker offers(seed);
    BoardChecks checks;
    long long lastRoomFrame = 0;
    int32_t lastRoomCount = 0;
    int32_t lastPurse = app.prefs.GetInt(keys::kTotalCoins, 0);
    std::string scene;
    bool inPrompt = false;
    platform::Key tapped = platform::Key::Unknown;

    HeadlessRun run;
    run.endless = true;
    run.seed = seed;
    run.dump = false;
    // No end of its own: the run stops from afterEveryStep.
    run.frames = kMaxFrames;
    run.feed = [&](long long frame, platform::Input& input) {
        if (tapped != platform::Key::Unknown) {
            input.SetKey(tapped, false);
            tapped = platform::Key::Unknown;
            return;
        }
        // The fail screen after a run given up: its retry starts the next run.
        if (scene == kFailEndlessScene) {
            if (frame % 30 == 0 && !TransitionCanvas::Running()) {
                tapped = platform::Key::Space;
                input.SetKey(tapped, true);
            }
            return;
        }
        GameController* gc = app.game.get();
        if (!gc || scene != kGameScene) return;
        if (gc->state == GameController::State::CONTINUE_PROMPT) {
            bool continued = false;
            offers.Next(input, continued);
            return;
        }
        // Any other pop-up (the endless notice) is closed as a player would, with the back key.
        if (PopUp::activePopUp && PopUp::activePopUp->id != PopUp::ID::CONTINUE) {
            if (PopUp::activePopUp->state == PopUp::State::OPEN) {
                tapped = platform::Key::Escape;
                input.SetKey(tapped, true);
            }
            return;
        }
        if (std::optional<MovesPlayer::Change> c = bot.Next(*gc)) input.SetKey(c->key, c->pressed);
    };
    run.afterEveryStep = [&](platform::Engine& e, long long step) {
        const long long frame = step - 1;
        const std::string_view active = e.scenes.ActiveName();
        if (active != scene) {
            if (active == kFailEndlessScene) ++out.runsOver;
            scene = std::string(active);
        }
        const GameController* gc = app.game && active == kGameScene ? app.game.get() : nullptr;
        const size_t turns = replay.turns.size();
        recorder.AfterStep(e.input, e.events, gc, frame);
        const bool prompt = gc && gc->state == GameController::State::CONTINUE_PROMPT;
        if (inPrompt && !prompt && gc && gc->PlayerActor() && gc->PlayerActor()->active) {
            ++out.continues;
            lastPurse = GameController::Value(GameController::totalCoins);  // a continue is no ware
        }
        inPrompt = prompt;
        if (Room::roomCount != lastRoomCount) {
            if (Room::roomCount > lastRoomCount) out.rooms += Room::roomCount - lastRoomCount;
            lastRoomCount = Room::roomCount;
            lastRoomFrame = frame;
        }
        if (out.rooms >= rooms) {
            e.RequestQuit();
            return;
        }
        if (frame - lastRoomFrame > stuckFrames) {
            out.stuck = true;
            out.failure = "the bot found no new room for " + std::to_string(frame - lastRoomFrame) +
                          " frames (room " + std::to_string(Room::roomCount) + ", frame " + std::to_string(frame) + ")";
            e.RequestQuit();
            return;
        }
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
        result.runsOver += bot.runsOver;
        std::string line = "seed " + std::to_string(seed) + ": " + std::to_string(bot.rooms) + " rooms, " +
                           std::to_string(bot.replay.turns.size()) + " turns, " + std::to_string(bot.replay.steps) +
                           " frames, " + std::to_string(bot.continues) + " continues, " + std::to_string(bot.runsOver) + " runs over, " +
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
        << " continues, " << r.runsOver << " runs over, " << r.wares << " wares bought in " << r.seconds << " s\n";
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
