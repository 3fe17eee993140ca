/*
 * Plays a level or screen without a window and writes the resulting state as JSON. RunHeadless
 * resets the process, resolves the level, loads the first scene, then lets the engine step while a
 * feeder turns a string of moves into key changes and a wrapped step handler decides when to quit.
 * Moves are paced by the game's own state: MovesPlayer gives a key change only when the controller
 * is idle. Much of what is dumped is static (mode, score, rooms, transition, pop-up), so the reset
 * has to come first, and the dump has to be taken before the screens are torn down.
 */
#include "app/harness.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include "actors/actor.h"
#include "actors/player.h"
#include "app/app.h"
#include "app/level_text.h"
#include "board/map.h"
#include "board/switch.h"
#include "furniture/door.h"
#include "furniture/lock.h"
#include "board/tile.h"
#include "core/number_text.h"
#include "core/rng.h"
#include "dungeon/room.h"
#include "engine/process_state.h"
#include "furniture/gate.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/xml.h"
#include "ui/pop_up.h"
#include "ui/game_ui.h"
#include "ui/score_ui.h"
#include "ui/screens.h"
#include "ui/transition_canvas.h"

namespace tc {

// --- the moves ---

platform::Key MovesPlayer::KeyFor(char move) {
    // Only capital U, R, D and L are moves. Unknown doubles as the "no key" value: Next skips a
    // character that maps to it, and held_ equals it when nothing is down.
    switch (move) {
        case 'U': return platform::Key::Up;
        case 'R': return platform::Key::Right;
        case 'D': return platform::Key::Down;
        case 'L': return platform::Key::Left;
        default: return platform::Key::Unknown;
    }
}

// Lifts the held key whatever the game's state, and takes no move from the string. Clearing held_
// makes a second call return nothing, and Next will then go straight to the following move.
std::optional<MovesPlayer::Change> MovesPlayer::Release() {
    if (held_ == platform::Key::Unknown) return std::nullopt;
    const Change release{held_, false};
    held_ = platform::Key::Unknown;
    return release;
}

// Gives at most one key change per call, and none unless the game is idle. With "U.R" and an idle
// game, successive calls give Up pressed, Up released, nothing (the dot), Right pressed, Right
// released.
std::optional<MovesPlayer::Change> MovesPlayer::Next(GameController::State state) {
    if (state != GameController::State::IDLE) return std::nullopt;
    // The release takes a call of its own before another move is read, so "UU" is two separate
    // presses and not one long hold.
    if (held_ != platform::Key::Unknown) {
        const Change release{held_, false};
        held_ = platform::Key::Unknown;
        return release;
    }
    // A character that is no move is passed over within the same call and costs no step, so line
    // breaks or spaces between moves change nothing. A dot ends the call, which makes it a wait of
    // one idle step.
    while (next_ < moves_.size()) {
        const char m = moves_[next_++];
        if (m == '.') return std::nullopt;
        const platform::Key k = KeyFor(m);
        if (k == platform::Key::Unknown) continue;
        held_ = k;
        return Change{k, true};
    }
    return std::nullopt;
}

// --- the dump ---

namespace {

// The state of the kinds that switch: a switch's power and cover, a door's power and whether
// it stands open, a lock's whether it is open.
void WritePowered(std::ostream& out, const Tile& t) {
    // Each field starts with a comma because it is added to an object that is already open and has
    // fields before it. A tile of another kind adds nothing.
    auto flag = [&](const char* name, bool v) { out << ",\"" << name << "\":" << (v ? "true" : "false"); };
    if (const auto* s = dynamic_cast<const Switch*>(&t)) {
        flag("powered", s->power);
        flag("covered", s->covered);
    } else if (const auto* d = dynamic_cast<const Door*>(&t)) {
        flag("powered", d->powered);
        // A door stores whether it is raised, so the flag is inverted to say "open", the same word
        // a lock uses.
        flag("open", !d->raised);
    } else if (const auto* l = dynamic_cast<const Lock*>(&t)) {
        flag("open", l->state == Lock::State::DOWN);
    }
}


std::string_view DirName(Tile::Dir d) {
    switch (d) {
        case Tile::NONE: return "NONE";
        case Tile::UP: return "UP";
        case Tile::RIGHT: return "RIGHT";
        case Tile::DOWN: return "DOWN";
        case Tile::LEFT: return "LEFT";
    }
    // Reached only by a value outside the enumerators, which is written as having no direction.
    return "NONE";
}

std::string_view ActorStateName(Actor::State s) {
    switch (s) {
        case Actor::State::IDLE: return "IDLE";
        case Actor::State::NOPE: return "NOPE";
        case Actor::State::ATTACK: return "ATTACK";
        case Actor::State::TURN: return "TURN";
        case Actor::State::WALK: return "WALK";
        case Actor::State::JUMPING: return "JUMPING";
        case Actor::State::SLIDING: return "SLIDING";
        case Actor::State::SPAWN: return "SPAWN";
        case Actor::State::BLINK: return "BLINK";
        case Actor::State::SWAP: return "SWAP";
    }
    return "?";
}

std::string_view WeaponName(WeaponType w) {
    switch (w) {
        case WeaponType::NONE: return "NONE";
        case WeaponType::AXE: return "AXE";
        case WeaponType::BOW: return "BOW";
        case WeaponType::BOW_BOMB: return "BOW_BOMB";
        case WeaponType::DAGGERS: return "DAGGERS";
        case WeaponType::HAMMER: return "HAMMER";
        case WeaponType::SPEAR: return "SPEAR";
        case WeaponType::SWORD_FIRE: return "SWORD_FIRE";
        case WeaponType::WAND_FIRE: return "WAND_FIRE";
    }
    return "?";
}

std::string_view TeamName(Tile::Team t) {
    return t == Tile::Team::PLAYER ? "PLAYER" : "ENEMY";
}

// A JSON string literal.
std::string Str(std::string_view s) {
    // Bytes from 0x20 up, other than the quote and backslash, are copied unchanged, so UTF-8 text
    // passes through as it is.
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(c >> 4) & 15];
                    out += hex[c & 15];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// The shortest text that reads back as the same float.
std::string Num(float v) { return ShortestText(v); }

const char* Bool(bool b) {
    return b ? "true" : "false";
}

// The cells of a cell table, in reading order (row by row), whatever its storage order.
template <typename Table>
std::vector<Pos> SortedCells(const Table& table) {
    std::vector<Pos> cells;
    for (const auto& [p, v] : table) cells.push_back(p);
    // Row first, then column: (5,0) comes before (0,1). The fixed order makes two dumps of the
    // same board comparable line by line.
    std::sort(cells.begin(), cells.end(), [](Pos a, Pos b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    return cells;
}

void WriteActor(std::ostream& out, const Actor& a) {
    out << "{\"id\":" << Str(a.id) << ",\"name\":" << Str(a.name) << ",\"x\":" << a.pos.x << ",\"y\":" << a.pos.y
        << ",\"team\":" << Str(TeamName(a.team)) << ",\"state\":" << Str(ActorStateName(a.state))
        << ",\"dir\":" << Str(DirName(a.dir)) << ",\"active\":" << Bool(a.active) << ",\"itemNum\":" << a.itemNum
        << "}";
}

// Writes the entries of a list, one per line, separated by commas.
template <typename List, typename Each>
void WriteLines(std::ostream& out, const List& list, Each each) {
    // The separator goes before each entry but the first, so there is no trailing comma, which
    // JSON forbids. An empty list writes nothing at all, and the caller's brackets close up as [].
    bool first = true;
    for (const auto& e : list) {
        out << (first ? "\n    " : ",\n    ");
        first = false;
        each(e);
    }
    if (!first) out << "\n  ";
}

// The view points into the sprite's own name, so it must be used while the sprite lives; Str
// copies it at once. No sprite gives an empty name.
std::string_view SpriteName(const platform::Sprite* s) {
    return s ? std::string_view(s->name) : std::string_view();
}

// What the HUD shows: each counter's visibility and number, the weapon panel, the hint, the
// clock and the swipe plate's direction; null with no HUD.
void WriteHud(std::ostream& out, const GameUI* hud) {
    if (!hud) {
        out << "null";
        return;
    }
    // A missing counter still gets its key, with null as the value, so the HUD object has the same
    // keys whichever counters exist.
    auto score = [&](const char* name, const ScoreUI* s) {
        out << "\"" << name << "\":";
        if (!s) {
            out << "null";
            return;
        }
        out << "{\"visible\":" << Bool(s->visible()) << ",\"value\":" << s->value()
            << ",\"picture\":" << Bool(s->imageMode()) << "}";
    };
    out << "{";
    score("roomScore", hud->roomScoreUI);
    out << ",";
    score("coins", hud->coinScoreUI);
    out << ",";
    score("levelNumber", hud->levelNumber);
    out << ",";
    score("charges", hud->weaponCharges);
    out << ",\"weapon\":" << Str(SpriteName(hud->weapon ? hud->weapon->sprite() : nullptr))
        << ",\"plate\":" << Str(SpriteName(hud->weaponPlate ? hud->weaponPlate->sprite() : nullptr))
        << ",\"hint\":" << Bool(hud->tutorialShown()) << ",\"clock\":" << Bool(hud->clockVis)
        << ",\"swipe\":" << Str(DirName(SwipePlate::swipe)) << "}";
}

}  // namespace

// The top-level keys are written in every case; with no game or no board their values fall back to
// 0, null, an empty string or an empty list. The map is tested apart from the game because a
// controller can exist without one.
void WriteDump(const GameController* game, long long frame, std::string_view scene, std::ostream& out) {
    const Map* map = game ? game->map.get() : nullptr;
    out << "{\n";
    out << "  \"frame\": " << frame << ",\n";
    out << "  \"frameCount\": " << (game ? game->frameCount : 0) << ",\n";
    out << "  \"state\": " << (game ? Str(GameController::StateName(game->state)) : "null") << ",\n";
    out << "  \"turnCount\": " << (game ? game->turnCount : 0) << ",\n";
    out << "  \"actionCount\": " << (game ? game->actionCount : 0) << ",\n";
    out << "  \"mode\": " << Str(GameController::ModeName(GameController::mode)) << ",\n";
    // The level name is static and not part of a board, so the test is on the game: without one
    // the name is written empty, whatever is still stored.
    out << "  \"level\": " << Str(game ? Map::name : std::string()) << ",\n";
    out << "  \"width\": " << (map ? map->width : 0) << ",\n";
    out << "  \"height\": " << (map ? map->height : 0) << ",\n";
    out << "  \"rng\": " << Rng::r << ",\n";

    out << "  \"player\": ";
    if (const Player* p = game ? game->PlayerActor() : nullptr) {
        // x and y are the player's cell, while spriteX and spriteY are where its sprite object
        // stands in the world. Without a sprite object the latter come from a default vector.
        const platform::Vec3 s = p->spriteObj ? p->spriteObj->WorldPosition() : platform::Vec3{};
        out << "{\"x\":" << p->pos.x << ",\"y\":" << p->pos.y << ",\"active\":" << Bool(p->active)
            << ",\"dir\":" << Str(DirName(p->dir)) << ",\"state\":" << Str(ActorStateName(p->state))
            << ",\"weapon\":" << Str(WeaponName(p->weaponType)) << ",\"charges\":" << p->weaponCharges
            << ",\"stealthed\":" << p->stealthed << ",\"spriteX\":" << Num(s.x) << ",\"spriteY\":" << Num(s.y)
            << "}";
    } else {
        out << "null";
    }
    out << ",\n";

    out << "  \"actors\": [";
    if (map) {
        // Enemies come first, then players, each in the order of the map's own list.
        std::vector<const Actor*> actors(map->enemyActors.begin(), map->enemyActors.end());
        actors.insert(actors.end(), map->playerActors.begin(), map->playerActors.end());
        WriteLines(out, actors, [&](const Actor* a) { WriteActor(out, *a); });
    }
    out << "],\n";

    out << "  \"tiles\": [";
    if (map) {
        // A pressed hard switch and a used area switch leave play but stay on the board: they
        // are listed with their state too.
        std::vector<const Tile*> live;
        // Null entries are skipped. An inactive tile is kept only if it is a switch that has not
        // been killed.
        for (const Tile* t : map->allTiles)
            if (t && (t->active || (dynamic_cast<const Switch*>(t) && !t->Killed()))) live.push_back(t);
        WriteLines(out, live, [&](const Tile* t) {
            out << "{\"id\":" << Str(t->id) << ",\"name\":" << Str(t->name) << ",\"x\":" << t->pos.x
                << ",\"y\":" << t->pos.y << ",\"layer\":" << Str(t->layerKey.value_or("")) << ",\"prop\":"
                << static_cast<uint32_t>(t->prop);
            WritePowered(out, *t);
            // The key is left out on a board that is not procedural, so a reader must not count on
            // it.
            if (Map::procedural) out << ",\"roomId\":" << t->roomId;
            out << "}";
        });
    }
    out << "],\n";

    out << "  \"occupied\": [";
    if (map) {
        // A cell that is in the table with a null tile is still listed, with an empty id; the
        // table's keys decide what appears here.
        WriteLines(out, SortedCells(map->occupied), [&](Pos p) {
            const Tile* t = map->occupied.GetOr(p, nullptr);
            out << "[" << p.x << "," << p.y << "," << Str(t ? t->id : "") << "]";
        });
    }
    out << "],\n";

    out << "  \"danger\": [";
    if (map) {
        // Here the stored value decides: a cell present in the table but set to false is dropped.
        std::vector<Pos> marked;
        for (Pos p : SortedCells(map->dangerMap))
            if (map->dangerMap.GetOr(p, false)) marked.push_back(p);
        WriteLines(out, marked, [&](Pos p) { out << "[" << p.x << "," << p.y << "]"; });
    }
    out << "],\n";

    out << "  \"log\": [";
    WriteLines(out, platform::Log::Lines(), [&](const std::string& line) { out << Str(line); });
    out << "],\n";

    out << "  \"coins\": " << (GameController::coins ? GameController::coins->n() : 0) << ",\n";
    out << "  \"roomScore\": " << (GameController::roomScore ? GameController::roomScore->n() : 0) << ",\n";
    out << "  \"scene\": " << Str(scene) << ",\n";
    const platform::Vec3 cam = game ? game->stage.camera.position : platform::Vec3{};
    out << "  \"camera\": {\"x\":" << Num(cam.x) << ",\"y\":" << Num(cam.y) << "},\n";
    out << "  \"totalCoins\": " << GameController::Value(GameController::totalCoins) << ",\n";
    out << "  \"paidGame\": " << (GameController::paidGame ? "true" : "false") << ",\n";
    out << "  \"bests\": {\"coins\":" << GameController::Value(GameController::coinsBest)
        << ",\"room\":" << GameController::Value(GameController::roomBest)
        << ",\"roomPaid\":" << GameController::Value(GameController::roomPaidBest) << "},\n";
    out << "  \"transition\": ";
    if (const TransitionCanvas* t = TransitionCanvas::current.get()) {
        out << "{\"state\":" << Str(TransitionStateName(t->state)) << ",\"kind\":" << Str(TransitionModeName(t->mode))
            << "}";
    } else {
        out << "null";
    }
    out << ",\n";
    // The pop-up that is up, if any, and where it is in its transit.
    if (const PopUp* p = PopUp::activePopUp) {
        out << "  \"popUp\": {\"id\":" << Str(PopUp::IdName(p->id)) << ",\"state\":" << Str(PopUp::StateName(p->state))
            << "},\n";
    } else {
        out << "  \"popUp\": null,\n";
    }
    out << "  \"paused\": " << Bool(game && game->paused) << ",\n";
    // The endless generator's state: rooms counted, live rooms, the gates on the board, the shop due.
    out << "  \"roomCount\": " << Room::roomCount << ",\n";
    out << "  \"rooms\": [";
    // The rooms are static and not reached through the map, so they are listed even when there is
    // no board. A room counts as a shop when it has a closet.
    WriteLines(out, Room::rooms, [&](const Room* r) {
        out << "{\"id\":" << r->id << ",\"x\":" << r->x << ",\"y\":" << r->y << ",\"width\":" << r->width
            << ",\"height\":" << r->height << ",\"shop\":" << Bool(r->closet != nullptr) << "}";
    });
    out << "],\n";
    out << "  \"gates\": [";
    if (map) {
        std::vector<const Gate*> gates;
        for (const Tile* t : map->allTiles)
            if (const auto* g = dynamic_cast<const Gate*>(t); g && g->active) gates.push_back(g);
        WriteLines(out, gates, [&](const Gate* g) {
            out << "{\"x\":" << g->pos.x << ",\"y\":" << g->pos.y << ",\"dir\":" << Str(DirName(g->dir))
                << ",\"advance\":" << Bool(g->advance) << ",\"roomId\":" << g->roomId << "}";
        });
    }
    out << "],\n";
    out << "  \"shoppingTime\": " << Bool(Room::shoppingTime) << ",\n";
    out << "  \"hud\": ";
    // The HUD instance is static too; it is passed on only with a game, so a dump of another
    // screen shows null.
    WriteHud(out, game ? GameUI::inst : nullptr);
    out << "\n";

    out << "}\n";
}

std::string DumpJson(const GameController* gc, long long frame, std::string_view scene) {
    std::ostringstream out;
    WriteDump(gc, frame, scene, out);
    return out.str();
}

// --- the level ---

bool ResolveLevel(const std::string& arg, const platform::Assets& assets, platform::TextAsset& out,
                  std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string text;
    std::string path;
    // A file on disk wins over an asset of the same name. With the error code the test does not
    // throw: a path that cannot be examined counts as no file, and the argument is then tried as
    // an asset.
    if (fs::is_regular_file(arg, ec)) {
        std::ifstream in(arg, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        // A file that could not be opened has its fail flag set without end of file, and stops
        // here. An empty file gets past, since copying nothing sets the fail flag on ss and not on
        // in.
        if (!in.good() && !in.eof()) {
            error = "cannot read the level file " + arg;
            return false;
        }
        text = ss.str();
        path = arg;
    } else {
        // The argument "test" is looked up as "Levels/test". A path that CleanAssetPath rejects is
        // never looked up, and gets the same message as a missing asset.
        path = "Levels/" + arg;
        std::optional<std::string> found =
            platform::CleanAssetPath(path) ? assets.Text(path) : std::optional<std::string>{};
        if (!found) {
            error = "no level file or level asset named '" + arg + "'";
            return false;
        }
        text = std::move(*found);
    }
    // A level source is played as the XML it converts to.
    if (IsLevelSource(path)) {
        std::string xml;
        std::vector<LevelTextError> errors;
        // The message quotes the first error and counts the rest: three errors end in "(and 2
        // more)". Taking front() relies on a failed conversion having left at least one error in
        // the list.
        if (!LevelFileToXml(text, path, xml, errors)) {
            error = "not a level file: " + errors.front().ToString() +
                    (errors.size() > 1 ? " (and " + std::to_string(errors.size() - 1) + " more)" : "");
            return false;
        }
        text = std::move(xml);
    }
    // Parsed only as a check: the document is dropped on return, and the text is what the caller
    // gets.
    pugi::xml_document doc;
    std::string why;
    if (!platform::LoadXml(doc, text, path, why)) {
        error = "not a level file: " + why;
        return false;
    }
    if (!platform::FirstByTag(doc, "level")) {
        error = path + " has no \"level\" element";
        return false;
    }
    // out is assigned only once every check has passed, so a failure leaves it as it was. The
    // asset's name is the path without folder and extension: "Levels/a.xml" gives "a".
    out = platform::TextAsset{path, fs::path(path).stem().string(), std::move(text)};
    return true;
}

// --- the run ---

std::string UnplayableBoard(const GameController& gc, const std::string& level) {
    // The default name serves the message alone. An empty result means that the board can be
    // played.
    const std::string name = level.empty() ? std::string("Levels/test") : level;
    const Map* map = gc.map.get();
    // Inactive tiles do not count, and a missing map counts as having no tiles. This is tested
    // before the player, so an empty board is reported as empty and not as lacking a player.
    const bool tiles = map && std::any_of(map->allTiles.begin(), map->allTiles.end(),
                                          [](const Tile* t) { return t && t->active; });
    if (!tiles) return "the level " + name + " has no tiles: its board is empty";
    if (!gc.player) return "the level " + name + " has no player";
    return {};
}

// Status 3 means that the level could not be resolved or its board cannot be played, and 2 that
// the first scene does not exist; both come with an error text. Otherwise the status keeps its
// initial value.
HeadlessResult RunHeadless(AppContext& app, const HeadlessRun& run) {
    HeadlessResult result;
    // Every run starts as a fresh process would, whatever ran before it.
    EndScreens(app);
    ResetProcessState();
    InstallFocusMark(app);
    app.sound = false;
    app.seed = run.seed;
    app.level.reset();
    app.endless = run.endless;
    if (!run.level.empty()) {
        platform::TextAsset level;
        if (!ResolveLevel(run.level, app.assets, level, result.error)) {
            result.status = 3;
            return result;
        }
        app.level = std::move(level);
    }
    // These two are process-wide, so they are set after the reset above and before a scene is
    // built.
    if (run.endlessLevel) {
        GameController::endlessOnLevel = true;
        GameController::mode = GameController::Mode::ENDLESS;
    }
    const std::string first = run.scene.empty() ? std::string(kGameScene) : run.scene;
    const bool game = first == kGameScene;

    auto backend = std::make_unique<platform::HeadlessBackend>();
    // The screen the UI is laid out for: the window's size, had there been one.
    backend->pixelWidth = app.options.windowWidth;
    backend->pixelHeight = app.options.windowHeight;
    // Ownership of the backend moves to the engine below. The reference stays valid because only
    // the pointer moves, not the object.
    platform::HeadlessBackend& headless = *backend;
    headless.script = run.script;
    headless.appEvents = run.appEvents;
    MovesPlayer moves(run.moves);
    // The feeder captures this by reference and is made before the engine exists, hence the null
    // start and the test in the feeder. It is filled in once the engine is there.
    const platform::Scenes* scenes = nullptr;
    headless.feeder = [&](long long step, platform::Input& input) {
        // The caller's own feed comes first, so a key change from the moves in the same step is
        // applied after it.
        if (run.feed) run.feed(step, input);
        if (scenes && scenes->loading()) {
            // While a scene loads, the held key is let go and no move is read, so the string
            // resumes where it stopped once a game is idle again.
            if (std::optional<MovesPlayer::Change> c = moves.Release()) input.SetKey(c->key, false);
            return;
        }
        if (!app.game) return;
        if (std::optional<MovesPlayer::Change> c = moves.Next(app.game->state)) input.SetKey(c->key, c->pressed);
    };

    {
        platform::Engine engine(std::move(backend));
        scenes = &engine.scenes;
        RegisterSceneBuilders(app, engine);
        if (run.reseedEachLevel && run.seed) {
            // The generator as a run that opens on the game scene has it when the board is built.
            engine.scenes.Register(kGameScene, [&app, &engine, start = Rng::r](platform::Stage& stage) {
                Rng::r = start;
                BuildGameScene(app, engine, stage);
            });
        }
        if (!engine.scenes.LoadNow(first, engine.stage)) {
            result.status = 2;
            result.error = "no scene named '" + first + "' (the scenes are " + SceneNameList() + ")";
            EndScreens(app);
            return result;
        }
        // Checked only when the run opens on the game scene; a run that opens on another screen
        // goes on without this test.
        if (game && app.game) {
            result.error = UnplayableBoard(*app.game, run.level);
            if (!result.error.empty()) {
                result.status = 3;
                EndScreens(app);
                return result;
            }
        }
        // The handler already installed is kept and called first in the wrapper, so the hooks
        // below see the state after the game's own step. It is called without a test, so one must
        // be set by this point.
        std::function<void(platform::Engine&)> gameStep = engine.onStep;
        // The run may end by itself when it has moves to finish or no frame count. With 600 frames
        // and no moves it does not, and allFrames turns the early end off in either case.
        const bool untilIdle = !run.allFrames && (!run.moves.empty() || run.frames == 0);
        const long long lastScripted = run.script.lastFrame();
        engine.onStep = [&](platform::Engine& e) {
            gameStep(e);
            // One more than the engine's counter, so the hooks get 1 while the counter is still 0.
            const long long step = e.stepCount() + 1;
            if (run.afterEveryStep) run.afterEveryStep(e, step);
            const bool inGameNow = app.game && e.scenes.ActiveName() == kGameScene;
            if (inGameNow && run.afterStep) run.afterStep(*app.game, step);
            // Tested before the idle rule, so it can end a run that has allFrames set as well.
            if (inGameNow && run.stopWhen && run.stopWhen(*app.game, step)) {
                e.RequestQuit();
                return;
            }
            // Even with the moves used up, the run goes on through the scripted input, a
            // transition or a scene load. If the last scripted frame is 40, step 41 is the first
            // that can quit here.
            if (!untilIdle || step <= lastScripted || TransitionCanvas::Running() || e.scenes.loading()) return;
            // The game waits for input again; any other screen is always waiting.
            if (!inGameNow || moves.Done(app.game->state)) e.RequestQuit();
        };
        engine.Run(run.frames);
        result.steps = engine.stepCount();
        // Worked out again after the run, since the scene may have changed since the first load.
        const bool inGame = app.game && engine.scenes.ActiveName() == kGameScene;
        if (inGame && run.atEnd) run.atEnd(*app.game);
        // Written after atEnd, so whatever that hook changed shows in the dump, and before
        // EndScreens, while the game still exists. On another scene the game is passed as null
        // even if a controller is still there.
        if (run.dump) result.dump = DumpJson(inGame ? app.game.get() : nullptr, result.steps, engine.scenes.ActiveName());
        // The screens and the board go before the stage they hang from.
        EndScreens(app);
        ResetScreenState();
        ScreenHost::inst = nullptr;
        // The engine is destroyed at the end of this block, so the pointer into it is cleared
        // first.
        scenes = nullptr;
    }
    return result;
}

}  // namespace tc
