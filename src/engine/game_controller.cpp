#include "engine/game_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "actors/actor.h"
#include "actors/player.h"
#include "audio/sound_manager.h"
#include "board/map.h"
#include "board/tile.h"
#include "core/rng.h"
#include "core/stored_keys.h"
#include "dungeon/room.h"
#include "gfx/anim.h"
#include "gfx/camera_control.h"
#include "gfx/depth_sorter.h"
#include "gfx/gfx.h"
#include "platform/input.h"
#include "platform/log.h"
#include "services/achievements.h"
#include "services/game_services.h"
#include "services/saved_progress.h"

namespace tc {

namespace {

// Walks a list of tiles from the last entry to the first, dropping inactive ones and handing
// each active one to visit. Entries a visit appends (a spawn) wait for the next walk.
template <typename T, typename Visit>
void WalkBack(std::vector<T*>& list, Visit visit) {
    for (size_t i = list.size(); i-- > 0;) {
        if (i >= list.size()) continue;
        T* t = list[i];
        if (!t || !t->active) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        visit(t);
    }
}

template <typename T>
void DropInactive(std::vector<T*>& list) {
    WalkBack(list, [](T*) {});
}

}  // namespace

GameController::GameController(platform::Stage& stage_) : Controller(stage_) {
    AssignInst(this);
}

GameController::~GameController() {
    // The pooled objects belong to this board's scene tree.
    spritePool.clear();
    gfxs.clear();
    backGfx.reset();
    map.reset();
    player = nullptr;
    if (inst == this) AssignInst(nullptr);
}

std::string_view GameController::StateName(State s) {
    switch (s) {
        case State::IDLE: return "IDLE";
        case State::PLAYER_TURN: return "PLAYER_TURN";
        case State::CHANGE_OVER: return "CHANGE_OVER";
        case State::ENEMY_TURN: return "ENEMY_TURN";
        case State::DEATH_PAUSE: return "DEATH_PAUSE";
        case State::WIN: return "WIN";
        case State::CHECKPOINT: return "CHECKPOINT";
        case State::DESTROY: return "DESTROY";
        case State::LOOK_AT: return "LOOK_AT";
        case State::CONTINUE_PROMPT: return "CONTINUE_PROMPT";
    }
    return "?";
}

std::string_view GameController::ModeName(Mode m) {
    switch (m) {
        case Mode::TUTORIAL: return "TUTORIAL";
        case Mode::ENDLESS: return "ENDLESS";
    }
    return "?";
}

Player* GameController::PlayerActor() const {
    return dynamic_cast<Player*>(player);
}

// --- the game scene ---

void GameController::StartScene() {
    CameraControl::Init(stage.camera);
    camHalfWidth = CameraControl::HALF_WIDTH;
    camHalfHeight = CameraControl::HALF_HEIGHT;
    AssignInst(this);
    NewGame();
}

void GameController::EndScene() {
    AssignInst(nullptr);
    Map::SetCurrent(nullptr);
}

// --- the frame ---

void GameController::Update() {
    Player::inputSource = input;
    if (input && input->GetKeyDown(platform::Key::R)) {
        Reset(false);
        return;
    }
    if (input && (input->GetKeyDown(platform::Key::P) || input->GetKeyDown(platform::Key::Escape))) {
        // The controller sees these keys before any pop-up does: an open pause panel is closed
        // here, and sees itself closing when its own frame comes.
        if (!paused) {
            PauseGame();
        } else if (PopUpUp() && seams.popUpOpen && seams.popUpOpen()) {
            if (seams.closePopUp) seams.closePopUp();
            UnPauseGame();
        }
        return;
    }
    Loop();
    if (state == State::PLAYER_TURN || state == State::ENEMY_TURN) {
        // While a direction is held every move phase takes 2 frames instead of 3.
        const Player* p = PlayerActor();
        if (moveCount == 1 && p && p->keyRepeat > HELD_KEY_FAST_REPEAT) Loop();
    }
    if (levelNumberVisible) UpdateFadeLevelNumber();
}

void GameController::Loop() {
    const bool lookingAway = camControl && camControl->LookingAt();
    if (!lookingAway) {
        if (paused) {
            SoundManager::PlayQueue();
            ++frameCount;
            return;
        }
        if (!player) {
            // A board that came up without a player (a level with none, a level that failed to
            // load) is built once and then holds: building it again every frame would change
            // nothing and repeat its problems 30 times a second. R builds it again.
            if (!boardWithoutPlayer) NewGame();
            return;
        }
        Player* p = PlayerActor();
        if (p && p->active) {
            // A closing pop-up has resumed the game already: the keys of its closing frames walk.
            // While one takes the input, what the keys gave before it came up is dropped, so a
            // direction let go of meanwhile does not walk on.
            if (!PopUpTakesInput()) {
                p->LoadInput();
            } else {
                p->DropKeys();
            }
        }
        if (!StepStateMachine()) return;
    }
    UpdateGfx();
    SoundManager::PlayQueue();
    ++frameCount;
}

bool GameController::StepStateMachine() {
    Player* p = PlayerActor();
    // A board whose player tile is no player (a kind not built) has nothing to drive.
    if (!p) return true;
    switch (state) {
        case State::IDLE: Idle(*p); return true;
        case State::PLAYER_TURN: return PlayerTurn(*p);
        case State::CHANGE_OVER: ChangeOver(*p); return true;
        case State::ENEMY_TURN: EnemyTurn(*p); return true;
        case State::DEATH_PAUSE: DeathPause(*p); return true;
        case State::WIN: WinCountdown(*p); return true;
        case State::CHECKPOINT:
            // The reload is asked for every frame until it is taken: a checkpoint reached while
            // a transition still uncovers the board would otherwise hold here for ever.
            TryAgain(false);
            return true;
        case State::DESTROY:
        case State::LOOK_AT:
        case State::CONTINUE_PROMPT: return true;
    }
    return true;
}

void GameController::SortActors(std::vector<Actor*>& list) const {
    if (player) Actor::ActorSorter::target = player->pos;
    if (map && map->actorSort) {
        std::sort(list.begin(), list.end(), map->actorSort);
    } else {
        std::sort(list.begin(), list.end(), &Actor::ActorSorter::Less);
    }
}

void GameController::Idle(Player& p) {
    if (!p.active) {
        const int32_t before = endCount--;
        if (before != 1) return;
        if (mode == Mode::ENDLESS && seams.openContinuePopUp) {
            seams.openContinuePopUp();
            p.CreateRespawnAnim();
            state = State::CONTINUE_PROMPT;
        } else if (mode == Mode::ENDLESS) {
            // No continue offer to make: the run is over and a new one starts.
            platform::Log::Line("endless run over: a new run starts");
            RunTransition(Transition::SLIDE, [this] { NewGame(); });
        } else {
            // The same level again; the player comes back at the current checkpoint.
            RunTransition(Transition::SLIDE, [this] { NewGame(); });
        }
        return;
    }

    if (p.input != Tile::NONE && !p.Stupid()) {
        p.BeginTurn();
        state = State::PLAYER_TURN;
        moveCount = Actor::MOVE_FRAMES;
        if (seams.removeTutorialHint) seams.removeTutorialHint();
        if (p.state != Actor::State::NOPE) {
            // The friends' field: toward what the player's side attacks, through friends.
            map->FillWalkDist(map->playerTargets, Tile::Prop::FRIEND);
            SortActors(map->playerActors);
            WalkBack(map->playerActors, [this](Actor* a) {
                a->BeginTurn();
                if (a->state != Actor::State::IDLE && a->state != Actor::State::NOPE) a->actionTaken = actionCount;
            });
        }
    }
    if (godHand && input && input->GetMouseButtonDown(0) && Actor::seams.explode) {
        const platform::Vec3 w = stage.camera.ScreenToWorld(input->mousePosition());
        const Pos cell = Tile::TileAtPoint(map->ScreenVec(w));
        Actor::seams.explode(cell, cell, Tile::NONE);
    }
}

bool GameController::PlayerTurn(Player& p) {
    if (moveCount > 0) {
        p.Main();
        if (p.state != Actor::State::NOPE) WalkBack(map->playerActors, [](Actor* a) { a->Main(); });
        --moveCount;
    }
    if (moveCount > 0) return true;

    // A refused move costs nothing: no enemy turn, and this frame shows nothing more.
    if (p.state == Actor::State::NOPE) {
        state = State::IDLE;
        return false;
    }
    p.EndTurn();
    WalkBack(map->playerActors, [](Actor* a) { a->EndTurn(); });
    DropInactive(map->playerTargets);
    if (state == State::WIN) return false;
    if (state == State::CHECKPOINT) {
        TryAgain(false);
        return false;
    }
    WalkBack(map->coverable, [](Tile* t) { t->CheckCovered(); });
    ++turnCount;
    ++actionCount;
    if (camControl && camControl->LookingAt()) {
        state = State::CHANGE_OVER;
        return true;
    }
    ChangeOver(p);
    return true;
}

void GameController::ChangeOver(Player& p) {
    const Tile* floor = map->TileAt(p.pos);
    if (p.stealthed != 0 || (floor && floor->HasProp(Tile::Prop::NO_AI_FLOOD))) {
        // A hidden player leaves the enemies no way to follow.
        map->walkDist.clear();
    } else {
        const std::vector<Pos> trail(p.trail.begin(), p.trail.end());
        map->FillWalkDist(map->enemyTargets, Tile::Prop::MONSTER, trail);
    }
    SortActors(map->enemyActors);
    WalkBack(map->enemyActors, [this](Actor* a) {
        // Made during this turn: it sits the turn out but counts as having acted.
        if (a->state == Actor::State::SPAWN) {
            a->actionTaken = actionCount;
            return;
        }
        a->BeginTurn();
        if (a->state != Actor::State::NOPE) a->actionTaken = actionCount;
    });
    state = State::ENEMY_TURN;
    moveCount = Actor::MOVE_FRAMES;
    if (!p.active) {
        // An enemy killed the player as it began: everything holds still for the death pause.
        for (size_t i = map->enemyActors.size(); i-- > 0;) map->enemyActors[i]->PlayerDeathPauseBegin();
        state = State::DEATH_PAUSE;
        moveCount = DEATH_PAUSE_DELAY;
    }
}

void GameController::EnemyTurn(Player& p) {
    map->dangerMap.clear();
    if (moveCount > 0) {
        WalkBack(map->enemyActors, [](Actor* a) { a->Main(); });
        --moveCount;
    }
    if (moveCount > 0) return;

    WalkBack(map->enemyActors, [](Actor* a) { a->EndTurn(); });
    DropInactive(map->enemyTargets);
    WalkBack(map->coverable, [](Tile* t) { t->CheckCovered(); });
    // First to last; a well hidden player is threatened only by what burns or shoots.
    const bool hidden = p.stealthed >= 2;
    for (size_t i = 0; i < map->enemyActors.size(); ++i) {
        Actor* a = map->enemyActors[i];
        if (!a->active || (hidden && !a->stealthDanger)) continue;
        a->SetDanger();
    }
    state = State::IDLE;
    ++actionCount;
}

void GameController::DeathPause(Player& p) {
    const int32_t before = moveCount--;
    if (before != 1) return;
    state = State::ENEMY_TURN;
    moveCount = Actor::MOVE_FRAMES;
    for (size_t i = map->enemyActors.size(); i-- > 0;) map->enemyActors[i]->PlayerDeathPauseEnd();
    p.DeathAnim();
}

void GameController::WinCountdown(Player& p) {
    p.Main();
    const int32_t before = endCount--;
    if (before != 0) return;
    if (mode == Mode::TUTORIAL && selectedLevel && seams.tutorialLevelWon) {
        seams.tutorialLevelWon(*this);
        return;
    }
    // Endless, the test board, or no level table: a new game.
    RunTransition(Transition::SLIDE, [this] { NewGame(); });
}

void GameController::UpdateGfx() {
    for (size_t i = gfxs.size(); i-- > 0;) {
        if (i >= gfxs.size()) continue;
        std::shared_ptr<Gfx> g = gfxs[i];
        if (g && g->active) {
            g->Main();
            continue;
        }
        if (g) g->Kill(true);
        // Killing may have changed the list; find the entry again.
        auto it = std::find(gfxs.begin(), gfxs.end(), g);
        if (it != gfxs.end()) gfxs.erase(it);
    }
    if (map) {
        std::vector<Anim*>& anims = map->anims;
        for (size_t i = anims.size(); i-- > 0;) {
            if (i >= anims.size()) continue;
            Anim* a = anims[i];
            if (a && a->active) {
                a->Main();
            } else {
                anims.erase(anims.begin() + static_cast<std::ptrdiff_t>(i));
                // A stopped animation never plays again (a finished one-shot, the animation of a
                // killed tile or of a sprite given back): freed, so a long endless board does not
                // keep every step's dust and every dead monster's animation.
                if (a) map->ReleaseAnim(a);
            }
        }
    }
    if (camControl) camControl->Main();
    KeepAnchorsOnCamera();
    if (Player* p = PlayerActor()) p->UpdateDangerMap();
    if (DepthSorter::lighting && player) DepthSorter::lightSource = player->ToPoint(Tile::NONE);
    // The engine tells no sprite when it comes into view, so the sort's list is refreshed here,
    // after everything has moved.
    DepthSorter::UpdateVisibility(stage.camera);
    DepthSorter::Sort();
    if (backGfx) backGfx->Main();
}

void GameController::KeepAnchorsOnCamera() {
    const platform::Vec3 c = stage.camera.position;
    for (platform::Node* a : {backAnchor, overlayAnchor}) {
        if (a) a->localPosition = {c.x, c.y, 0};
    }
}

void GameController::UpdateFadeLevelNumber() {
    if (fadeLevelNumberCount > 0) {
        --fadeLevelNumberCount;
        return;
    }
    if (levelNumberAlpha > 0) levelNumberAlpha = std::max(0.f, levelNumberAlpha - 0.1f);
    if (levelNumberAlpha <= 0) levelNumberVisible = false;
}

void GameController::PauseGame() {
    if (PopUpUp() || TransitionRunning()) return;
    // A paused game may be the last the player sees of it: what it earned is kept.
    SavedProgress::Flush();
    // The board's animations are all driven from Loop, which a pause skips, so nothing else
    // needs freezing.
    paused = true;
    if (seams.openPausePopUp) seams.openPausePopUp((map && Map::procedural) || mode == Mode::ENDLESS);
    // Without its panel nothing could resume the game: it goes on.
    if (!PopUpUp()) {
        paused = false;
        platform::Log::Line("no pause pop-up could be shown: the game goes on");
    }
}

void GameController::UnPauseGame() {
    paused = false;
}

void GameController::Win() {
    if (state == State::WIN) return;
    state = State::WIN;
    endCount = WIN_DELAY;
    SoundManager::PlayMusic(SoundManager::WIN_FANFARE);
}

void GameController::GameOver() {
    if (player && player->active) endCount = DEATH_DELAY;
}

// --- game runs ---

void GameController::NewGame() {
    platform::Log::Line("new game", platform::LogLevel::Info);
    // The old board goes first, so nothing of it outlives its anchors.
    gfxs.clear();
    backGfx.reset();
    camControl.reset();
    map.reset();
    player = nullptr;
    NewBoard();

    // Four masked writes: four draws from the generator before the board is built.
    auto zero = [](std::optional<HideInt>& counter, int32_t v) {
        if (counter) {
            counter->n(v);
        } else {
            counter.emplace(v);
        }
    };
    SetCoins(0);
    SetRoomScore(0);
    frameCount = 0;
    turnCount = 0;
    actionCount = 1;
    spriteCount = 0;
    zero(revivalCount, 0);
    paidGame = false;
    watchedIncentivizedAd = false;
    zero(continueCost, CONTINUE_COST);
    paused = false;

    UpdateScoreText();
    Achievements::InitSession({Achievements::ENEMIES, Achievements::COINS, Achievements::SLIMES,
                               Achievements::SKULLS, Achievements::PIGS});
    if (seams.makeBackGfx) backGfx = seams.makeBackGfx(*this);

    const bool endless = (mode == Mode::ENDLESS && !endlessOnLevel) || testEndlessMode;
    if (testEndlessMode) SetMode(Mode::ENDLESS);
    // Chests of a board that was not generated never drop weapons.
    if (!endless) Room::WeaponDrop() = 0;
    map = std::make_unique<Map>(selectedLevel ? &*selectedLevel : nullptr, endless, assets);

    camControl = std::make_unique<CameraControl>(&stage.camera, map->lockX, map->lockY);
    // The board opens with the camera gliding from the remembered view to the player.
    camControl->target = Map::camStart;
    camControl->lockPoint = Map::camStart;
    camControl->SkipPan();
    if (player) camControl->target = player->ToCam();
    KeepAnchorsOnCamera();
    state = State::IDLE;

    levelNumber = mode == Mode::ENDLESS ? 0 : selectedLevelN + 1;
    if (seams.newGameHud) seams.newGameHud(*this);
    // Read after the HUD is set up: it drops the hints when the first level's hint cannot be
    // made, and then the level number shows in its place.
    const bool hints = seams.tutorialHintsOn && seams.tutorialHintsOn();
    levelNumberAlpha = 1;
    levelNumberVisible = Map::firstPlay && !hints;
    fadeLevelNumberCount = levelNumberVisible ? FADE_LEVEL_NUMBER_DELAY : 0;
    Map::firstPlay = false;
    boardWithoutPlayer = player == nullptr;
    if (boardWithoutPlayer) platform::Log::Line("the board has no player: nothing to play until R restarts it");
}

void GameController::TryAgain(bool fromPopUp) {
    // The win countdown runs to its end: a restart then would lose the completed level.
    if (state == State::WIN) return;
    if (TransitionRunning()) return;
    if (PopUpUp() != fromPopUp) return;
    paused = true;
    RunTransition(Transition::FLASH, [this] { NewGame(); });
}

void GameController::Reset(bool fromPopUp) {
    if (state == State::WIN) return;
    const bool shift = (input && input->GetKey(platform::Key::Shift)) || (seams.shiftHeld && seams.shiftHeld());
    if (shift) Map::firstPlay = true;
    Map::camStart = Tile::CamAtTile(Map::playerStart);
    Map::startDir = Tile::DOWN;
    if (seams.removeTutorialHint) seams.removeTutorialHint();
    gfxs.clear();
    if (map) map->anims.clear();
    TryAgain(fromPopUp);
}

void GameController::UpdateScoreText() {
    if (seams.updateScoreText) seams.updateScoreText(*this);
}

bool GameController::PopUpUp() const {
    return seams.popUpUp && seams.popUpUp();
}

bool GameController::PopUpTakesInput() const {
    return PopUpUp() && !(seams.popUpClosing && seams.popUpClosing());
}

bool GameController::TransitionRunning() const {
    return seams.transitionRunning && seams.transitionRunning();
}

void GameController::RunTransition(Transition kind, std::function<void()> action) {
    if (seams.transition) {
        seams.transition(kind, std::move(action));
    } else {
        // No transition overlay installed: what it would run behind it runs at once.
        action();
    }
}

void GameController::AchievementKill(Tile* target) {
    if (target) Achievements::CountKill(target->id, target->HasProp(Tile::Prop::MONSTER), target->active);
}

// --- scores and coins ---

void GameController::InitScores() {
    auto make = [](std::optional<HideInt>& counter, int32_t v) {
        if (counter) {
            counter->n(v);
        } else {
            counter.emplace(v);
        }
    };
    make(coins, 0);
    make(roomScore, 0);
    make(continueCost, 0);
    make(revivalCount, 0);
    if (SavedProgress::Int(keys::kUpdateCount, 0) <= 5) SavedProgress::SetInt(keys::kUpdateCount, VERSION_UPDATE_COUNT);
    make(coinsBest, SavedProgress::Int(keys::kCoinsBest, 0));
    make(roomBest, SavedProgress::Int(keys::kRoomBest, 0));
    make(roomPaidBest, SavedProgress::Int(keys::kRoomPaidBest, 0));
    make(totalCoins, SavedProgress::Int(keys::kTotalCoins, 0));
    // The store is corrected at the next write of the purse.
    if (totalCoins->n() < 0) totalCoins->n(0);
}

void GameController::SetCoins(int32_t v) {
    const int32_t before = Value(coins);
    if (v > before) {
        const int32_t purse = Value(totalCoins) + (v - before);
        if (totalCoins) {
            totalCoins->n(purse);
        } else {
            totalCoins.emplace(purse);
        }
        SavedProgress::SetInt(keys::kTotalCoins, purse);
    }
    if (coins) {
        coins->n(v);
    } else {
        coins.emplace(v);
    }
    if (v > 9) Achievements::Unlock(Achievements::ID::RICH);
    if (v > Value(coinsBest)) {
        if (coinsBest) {
            coinsBest->n(v);
        } else {
            coinsBest.emplace(v);
        }
        SavedProgress::SetInt(keys::kCoinsBest, v);
    }
}

void GameController::SetRoomScore(int32_t v) {
    if (roomScore) {
        roomScore->n(v);
    } else {
        roomScore.emplace(v);
    }
    std::optional<HideInt>& best = paidGame ? roomPaidBest : roomBest;
    if (v > Value(best)) {
        if (best) {
            best->n(v);
        } else {
            best.emplace(v);
        }
        SavedProgress::SetInt(paidGame ? keys::kRoomPaidBest : keys::kRoomBest, v);
    }
}

bool GameController::BuyWithGold(int32_t cost) {
    const int32_t purse = Value(totalCoins);
    if (purse < cost) return false;
    if (totalCoins) {
        totalCoins->n(purse - cost);
    } else {
        totalCoins.emplace(purse - cost);
    }
    paidGame = true;
    SoundManager::QueueSound("buy");
    SavedProgress::SetInt(keys::kTotalCoins, purse - cost);
    SavedProgress::Flush();
    if (inst) inst->UpdateScoreText();
    return true;
}

void GameController::RaiseContinueCost() {
    const int32_t cost = Value(continueCost);
    if (cost >= CONTINUE_COST_MAX) return;
    const int32_t next = std::min(cost * 2, CONTINUE_COST_MAX);
    if (continueCost) {
        continueCost->n(next);
    } else {
        continueCost.emplace(next);
    }
}

void GameController::SetMode(Mode m) {
    mode = m;
    SavedProgress::SetText(keys::kPreviousModeSelected, ModeName(m));
}

std::string GameController::TrackingReport(std::string_view scene) {
    auto range = [](int32_t lo, int32_t hi) { return std::to_string(lo) + "-" + std::to_string(hi); };
    if (scene == "Main") {
        if (mode == Mode::ENDLESS) return "Start Endless";
        // A level outside the level table (one opened from a file) reports nothing.
        const int32_t i = selectedLevelN;
        if (i < 0 || i >= levelCount) return {};
        const int32_t b = ((i + 1) / 5) * 5;
        return "Start Levels: " + range(i >= 4 ? b : 1, std::min(b + 4, levelCount));
    }
    if (scene == "FailEndless") {
        const int32_t r = Value(roomScore);
        return "Endless Score: " + range(r < 3 ? 1 : (r / 3) * 3, (r / 3) * 3 + 2);
    }
    if (scene == "TrackCoins") {
        const int32_t c = Value(coins);
        return "Total Coins: " + range(c < 5 ? 1 : (c / 5) * 5, (c / 5) * 5 + 4);
    }
    return {};
}

void GameController::TrackGameEvents(std::string_view scene) {
    const std::string report = TrackingReport(scene);
    if (!report.empty()) GameServices::inst().TrackScreenView(report);
    // The end of an endless run also reports its coins.
    if (scene == "FailEndless" && Value(coins) > 0) GameServices::inst().TrackScreenView(TrackingReport("TrackCoins"));
}

// --- leaving and continuing ---

void GameController::QuitGame() {
    if (TransitionRunning()) return;
    if (seams.toScene) {
        seams.toScene(Transition::SLIDE, "ModeSelect", [this] { NewGame(); });
    } else {
        NewGame();
    }
}

void GameController::AcceptFail() {
    if (seams.toScene) {
        seams.toScene(Transition::SLIDE, "FailEndless", [this] { NewGame(); });
    } else {
        NewGame();
    }
}

void GameController::Continue() {
    if (PopUpUp() && seams.closePopUp) seams.closePopUp();
    SoundManager::PlayMusic("marrowv4");
    const int32_t revivals = Value(revivalCount) + 1;
    if (revivalCount) {
        revivalCount->n(revivals);
    } else {
        revivalCount.emplace(revivals);
    }
    paidGame = true;
    if (revivals == 3) Achievements::Unlock(Achievements::ID::REANIMATOR);
    if (Player* p = PlayerActor()) p->Revive();
    if (map) {
        map->dangerMap.clear();
        DropInactive(map->playerActors);
        DropInactive(map->playerTargets);
        DropInactive(map->enemyActors);
        DropInactive(map->enemyTargets);
        DropInactive(map->coverable);
        for (size_t i = 0; i < map->enemyActors.size(); ++i) {
            if (map->enemyActors[i]->active) map->enemyActors[i]->SetDanger();
        }
    }
    UpdateScoreText();
    state = State::IDLE;
}

void GameController::AddCoins(int32_t n) {
    SetCoins(Value(coins) + n);
    UpdateScoreText();
}

void GameController::PlayerTriggeredSwitch() {
    if (Player* p = PlayerActor()) p->justTriggeredSwitch = true;
}

void GameController::AssignInst(GameController* target) {
    inst = target;
    Tile::gc = target;
    SpriteObjects::AssignInst(target);
    Map::SetCurrent(nullptr);
}

void GameController::ResetClassState() {
    inst = nullptr;
    mode = Mode::TUTORIAL;
    selectedLevel.reset();
    selectedLevelN = -1;
    coins.reset();
    roomScore.reset();
    continueCost.reset();
    revivalCount.reset();
    coinsBest.reset();
    roomBest.reset();
    roomPaidBest.reset();
    totalCoins.reset();
    levelCount = 40;
    paidGame = false;
    watchedIncentivizedAd = false;
    endlessOnLevel = false;
    SpriteObjects::ResetClassState();
}

}  // namespace tc
