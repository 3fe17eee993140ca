#include "engine/wiring.h"

#include "actors/kinds.h"
#include "furniture/coin.h"
#include "furniture/kinds.h"
#include "gfx/camera_control.h"

namespace tc {

namespace {

// The camera control of the board being played, or null between boards.
CameraControl* PlayedCamera() {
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

// A pickup's coins join the run's and the score texts show them.
void AddRunCoins(int32_t n) {
    GameController::SetCoins(GameController::Value(GameController::coins) + n);
    if (GameController::inst && GameController::seams.updateScoreText)
        GameController::seams.updateScoreText(*GameController::inst);
}

}  // namespace

Wiring Wiring::Current() {
    Wiring w;
    w.kinds = KindRows();
    w.createTile = Tile::CreateTile;
    w.controller = GameController::seams;
    w.map = Map::seams;
    w.actor = Actor::seams;
    w.hud = Player::hud;
    w.input = Player::inputSource;
    w.swipe = Player::swipeSource;
    return w;
}

void Wiring::Install() const {
    SetKindRows(kinds);
    Tile::CreateTile = createTile;
    GameController::seams = controller;
    Map::seams = map;
    Actor::seams = actor;
    Player::hud = hud;
    Player::inputSource = input;
    Player::swipeSource = swipe;
}

void Wiring::InstallGame() {
    Wiring blank;
    blank.kinds.assign(BoardKinds().begin(), BoardKinds().end());
    blank.createTile = &CreateTile;
    blank.Install();

    // One line per folder that builds kinds.
    RegisterActorKinds();
    RegisterFurnitureKinds();

    Actor::seams.cameraTarget = &CameraTargetToControl;
    Actor::seams.shake = &ShakeCamera;
    Actor::seams.shakeDir = &ShakeCameraDir;
    Actor::seams.shakeDist = &ShakeCameraDist;
    Coin::seams.addCoins = &AddRunCoins;
}

WiringGuard::WiringGuard() : saved_(Wiring::Current()) {
    Wiring::InstallGame();
}

WiringGuard::~WiringGuard() {
    saved_.Install();
}

}  // namespace tc
