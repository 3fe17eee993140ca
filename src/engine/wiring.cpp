/*
 * Treats the static hooks between the game's layers as one value that can be copied out, put back
 * or replaced. Current reads them and Install writes them. InstallGame first installs a nearly
 * blank Wiring, then lets the kind registrations, InstallDungeon and the camera lines fill in the
 * hooks. WiringGuard ties both halves to a scope. The small functions at the top are what the
 * hooks point to, and they look up the controller or the rooms when called.
 */
#include "engine/wiring.h"

#include "actors/kinds.h"
#include "actors/spawner.h"
#include "furniture/kinds.h"
#include "gfx/camera_control.h"
#include "services/achievements.h"

namespace tc {

namespace {

// The camera control of the board being played, or null between boards.
CameraControl* PlayedCamera() {
    // The controller is looked up on each call, so the hooks below need no reinstalling when
    // another one takes its place, and they do nothing while there is none.
    return GameController::inst ? GameController::inst->camControl.get() : nullptr;
}

// The player's end of turn points the camera at its new cell.
void CameraTargetToControl(platform::Vec3 v) {
    if (CameraControl* c = PlayedCamera()) c->target = v;
}

void ShakeCamera(int32_t x, int32_t y) {
    if (CameraControl* c = PlayedCamera()) c->Shake(x, y);
}

void ShakeCameraDir(TileDirs::Dir dir, int32_t strength) {
    if (CameraControl* c = PlayedCamera()) c->ShakeDir(dir, strength);
}

void ShakeCameraDist(Pos a, Pos b, float distMax, int32_t strength) {
    if (CameraControl* c = PlayedCamera()) c->ShakeDist(a, b, distMax, strength);
}

// The endless generator: the first room of the map, the rooms behind broken gates, the fades
// it finishes when it builds the next room, the room score and the room achievements.
void InstallDungeon() {
    Map::seams.createFirstRoom = [](Map& map) { Room::Create(Pos(0, 0), Pos(0, 0), map.tiles, Tile::NONE, nullptr); };
    Map::seams.roomFadeIn = [](const std::shared_ptr<Gfx>& fade) { Room::fadeIns.push_back(fade); };
    Map::seams.roomFadeOut = [](const std::shared_ptr<Gfx>& fade) { Room::fadeOuts.push_back(fade); };
    Gate::seams.roomCount = [] { return Room::roomCount; };
    Gate::seams.incrementRoom = &Room::IncrementRoom;
    Gate::seams.createRoom = [](Pos player, Pos gate, Map::Layer& tiles, Tile::Dir facing, Room* from) {
        Room::Create(player, gate, tiles, facing, from);
    };
    // A gate without a spawn effect adds nothing to the fade list.
    Gate::seams.fadeIn = [](Tile& gate) {
        if (gate.spawnGfx) Room::fadeIns.push_back(gate.spawnGfx);
    };
    // The score is static and grows even with no controller; only the text on screen needs an
    // instance.
    Room::seams.roomScored = [] {
        GameController::SetRoomScore(GameController::Value(GameController::roomScore) + 1);
        if (GameController::inst) GameController::inst->UpdateScoreText();
    };
    // Tiles of other types are ignored, so the caller may pass one without checking its type
    // first.
    Room::seams.spawnDelay = [](Tile& t, int32_t delay) {
        if (auto* spawner = dynamic_cast<Spawner*>(&t)) spawner->SetDelay(delay);
    };
    // Only the exact numbers unlock something: 6 gives its own achievement, while 7 gives none and
    // does not catch up on 6.
    Room::seams.roomAchievement = [](int32_t n) {
        switch (n) {
            case 3: Achievements::Unlock(Achievements::ID::ROCKYS); break;
            case 6: Achievements::Unlock(Achievements::ID::FACTORY); break;
            case 9: Achievements::Unlock(Achievements::ID::GRAVEYARD); break;
            case 12: Achievements::Unlock(Achievements::ID::CASTLE); break;
            default: break;
        }
    };
}

}  // namespace

// The seams are copied, but input and swipe are plain pointers: the objects they point to must
// outlive the saved Wiring if it is to be installed again.
Wiring Wiring::Current() {
    Wiring w;
    w.kinds = KindRows();
    w.createTile = Tile::CreateTile;
    w.controller = GameController::seams;
    w.map = Map::seams;
    w.actor = Actor::seams;
    w.hud = Player::hud;
    w.gate = Gate::seams;
    w.room = Room::seams;
    w.input = Player::inputSource;
    w.swipe = Player::swipeSource;
    return w;
}

// Empty fields are written too, so a hook missing from this wiring is cleared and not kept. A
// field added to Wiring has to be handled both here and in Current, or a guard will not restore
// it.
void Wiring::Install() const {
    SetKindRows(kinds);
    Tile::CreateTile = createTile;
    GameController::seams = controller;
    Map::seams = map;
    Actor::seams = actor;
    Player::hud = hud;
    Gate::seams = gate;
    Room::seams = room;
    Player::inputSource = input;
    Player::swipeSource = swipe;
}

void Wiring::InstallGame() {
    Wiring blank;
    blank.kinds.assign(BoardKinds().begin(), BoardKinds().end());
    blank.createTile = &CreateTile;
    // This has to come before the lines below: Install overwrites all the hooks, so running it
    // later would wipe out what InstallDungeon and the camera assignments set.
    blank.Install();

    // One line per folder that builds kinds.
    RegisterActorKinds();
    RegisterFurnitureKinds();
    InstallDungeon();

    Actor::seams.cameraTarget = &CameraTargetToControl;
    Actor::seams.shake = &ShakeCamera;
    Actor::seams.shakeDir = &ShakeCameraDir;
    Actor::seams.shakeDist = &ShakeCameraDist;
}

// The member is initialised before the body runs, so it holds the wiring from before InstallGame.
WiringGuard::WiringGuard() : saved_(Wiring::Current()) {
    Wiring::InstallGame();
}

WiringGuard::~WiringGuard() {
    saved_.Install();
}

}  // namespace tc
