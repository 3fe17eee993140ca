/*
 * Builds the congratulations, fail and settings screens, which MakeEndScreen picks by scene name.
 * A constructor gets its tree from ScreenBase, wires buttons by name, then fills in sprites and
 * scores from the static state of GameController and SoundManager. A control the layout lacks
 * comes back null and is skipped. The handlers that leave a screen first check that no transition
 * is running. Settings return through SettingsUI::backButtonScene, so that string has to be set
 * before the settings scene opens.
 */
#include "ui/end_screens.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "core/stored_keys.h"
#include "engine/game_controller.h"
#include "gfx/camera_control.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "services/achievements.h"
#include "services/game_services.h"
#include "services/saved_progress.h"
#include "ui/init_game.h"
#include "ui/level_table.h"
#include "ui/pop_up.h"
#include "ui/score_ui.h"
#include "ui/screen_host.h"
#include "ui/service_overlays.h"
#include "ui/transition_canvas.h"

namespace tc {

namespace ui = platform::ui;

namespace {

const platform::Input* HostInput() {
    return ScreenHost::inst ? ScreenHost::inst->input : nullptr;
}

// Empty when no host or scene manager is up; OpenSettings turns that into the title.
std::string ActiveScene() {
    return ScreenHost::inst && ScreenHost::inst->scenes ? ScreenHost::inst->scenes->ActiveName() : std::string();
}

// Null both when the path names nothing and when the element there has no ScoreUI, so callers need
// one test.
ScoreUI* ScoreAt(const ScreenBase& s, const std::string& path) {
    ui::Element* e = s.Find(path);
    return e ? e->Get<ScoreUI>() : nullptr;
}

// Something over the screen takes the keys: a pop-up, a services screen, a transition.
bool ScreenCovered() {
    return TransitionCanvas::Running() || PopUp::activePopUp || ServiceOverlay::Shown();
}

}  // namespace

void OpenSettings() {
    // Leaving before backButtonScene is written keeps a press made during a transition from
    // changing where the settings return to.
    if (TransitionCanvas::Running()) return;
    const std::string from = ActiveScene();
    SettingsUI::backButtonScene = from.empty() ? std::string(kTitleScene) : from;
    TransitionCanvas::ToScene(kSettingsScene, nullptr, Transition::SLIDE);
}

// The page of games is configuration with no default: without one the button is not shown.
void HideWithoutPageOfGames(ui::Button* b) {
    // The button may be null here, since callers pass on what Wire returned.
    if (b && GameServices::inst().config().moreGamesUrl.empty()) b->element().SetActive(false);
}

void OpenMoreGames(platform::Stage& stage) {
    if (PopUp::activePopUp || TransitionCanvas::Running()) return;
    PopUp::CreatePopUp(PopUp::ID::MORE_GAMES, stage.sceneRoot());
}

// --- CongratsUI ---

CongratsUI::CongratsUI(platform::Stage& stage_, const platform::Atlas& atlas_) : ScreenBase(stage_, atlas_, "congrats") {
    CameraControl::SetCameraOrthographic(stage.camera);
    SoundManager::PlayMusic(SoundManager::WIN_FANFARE, 0, false);
    nextButton = Wire("nextButton", [] { OnPressNext(); }, false);
    Wire("shareButton", [] { OnPressShare(); });
    backPanel = Find("backPanel");
    altPanelSprite = AtlasSprite(atlas, "congratsAltPanel");
    // Falls back to the atlas's test sprite, so altPanelSprite is not null when the panel is
    // switched below.
    if (!altPanelSprite) altPanelSprite = &atlas.testSprite();
    // selectedLevelN still holds the level just won. An index below LEVELS_PER_PACK means the
    // first pack, which keeps the layout's own panel; a later one gets the other panel and the
    // other achievement.
    if (GameController::selectedLevelN < LevelSelectUI::LEVELS_PER_PACK) {
        Achievements::Unlock(Achievements::ID::GRADUATE);
    } else {
        if (ui::Image* img = backPanel ? backPanel->Get<ui::Image>() : nullptr) img->SetSprite(altPanelSprite);
        Achievements::Unlock(Achievements::ID::KING);
    }
    // The back key goes forward, as the next button does. It calls OnPressNext directly, so it
    // needs its own check; without it the key would also leave the screen beneath an open pop-up.
    if (canvas) canvas->onBack = [] {
        if (!ScreenCovered()) OnPressNext();
    };
    ui::UiSystem::SetFocus(nextButton);
}

void CongratsUI::OnPressNext() {
    if (TransitionCanvas::Running()) return;
    // Levels count from 0, so the last is LEVEL_COUNT - 1, and adding 1 there reaches LEVEL_COUNT
    // and leads to the title.
    if (GameController::selectedLevelN + 1 >= LevelSelectUI::LEVEL_COUNT) {
        TransitionCanvas::ToScene(kTitleScene, nullptr, Transition::SLIDE);
        return;
    }
    // A false result is taken to mean that no level was started, and the level select opens so the
    // player is not left here.
    if (!LevelSelectUI::NextLevel()) TransitionCanvas::ToScene(kLevelSelectScene, nullptr, Transition::SLIDE);
}

std::string CongratsUI::ShareMessage() {
    return "I beat " + std::string(kGameName) + "'s tutorial! " + GameServices::inst().config().webAddress + " ";
}

void CongratsUI::OnPressShare() {
    GameServices::inst().SocialShare("generic", ShareMessage());
}

// --- FailUI ---

FailUI::FailUI(platform::Stage& stage_, const platform::Atlas& atlas_) : ScreenBase(stage_, atlas_, "failEndless") {
    CameraControl::SetCameraOrthographic(stage.camera);
    SoundManager::PlayMusic(SoundManager::ENDLESS_FANFARE, 0, false);
    // Kept in a local because its sprites are replaced further down.
    ui::Button* share = Wire("shareButton", [] { OnPressShare(); });
    Wire("retryButton", [] { OnPressRetry(); });
    Wire("cogButton", [] { OnPressCog(); });
    Wire("backButton", [] { OnPressBack(); }, false);
    Wire("levelSelectButton", [] { OnPressLevelSelect(); });
    HideWithoutPageOfGames(Wire("moreGamesButton", [this] { OpenMoreGames(stage); }));
    // This kind chooses its leaderboard from paidGame when pressed, so one button serves both
    // sorts of run.
    leaderboardButton.Attach(ButtonAt("leaderboardButton"), RequireLoginButton::Kind::HIGHSCORE_MULTI);

    roomScore = ScoreAt(*this, "roomScore");
    roomBest = ScoreAt(*this, "roomBest");
    coinScore = ScoreAt(*this, "coinScore");
    coinBest = ScoreAt(*this, "coinBest");
    totalCoins = ScoreAt(*this, "totalCoins");
    // A paid run shows its room score in gold digits, provided the sheet has exactly ten frames,
    // one for each digit; otherwise the layout's digits stay.
    if (GameController::paidGame && roomScore) {
        if (const platform::SpriteSheet* gold = atlas.Find("roomScoreDigitsGold"); gold && gold->frames.size() == 10)
            roomScore->SetSprites({gold->frames.begin(), gold->frames.end()});
    }
    // The normal and pressed looks are replaced together, and the highlighted one is cleared so
    // that the layout's old image does not stay behind.
    if (share) {
        if (ui::Image* img = share->image()) img->SetSprite(&atlas.FrameOrTest("googleShareUp"));
        share->pressedSprite = &atlas.FrameOrTest("googleShareOver");
        share->highlightedSprite = nullptr;
    }

    // Raises negative readings to 0 for display. The score submissions below pass the plain Value
    // instead.
    const auto v = [](const std::optional<HideInt>& c) { return std::max(0, GameController::Value(c)); };
    if (roomScore) roomScore->SetValue(v(GameController::roomScore));
    if (coinScore) coinScore->SetValue(v(GameController::coins));
    if (coinBest) coinBest->SetValue(v(GameController::coinsBest));
    if (totalCoins) totalCoins->SetValue(v(GameController::totalCoins));
    // Both bests go to their boards every time, whatever this run was.
    GameServices::inst().SubmitScore(InitGame::LEADERBOARD_PAID_ID, GameController::Value(GameController::roomPaidBest));
    GameServices::inst().SubmitScore(InitGame::LEADERBOARD_ID, GameController::Value(GameController::roomBest));
    // The best shown is the one for the kind of run just played, so a paid run is compared with
    // paid runs.
    const int32_t best = GameController::paidGame ? v(GameController::roomPaidBest) : v(GameController::roomBest);
    if (roomBest) roomBest->SetValue(best);
    // Equality counts: a score of 12 against a best of 12 shows the mark, and so does tying an
    // older best, while 11 hides it. The test against 0 keeps the mark off when both are 0.
    if (ui::Element* mark = Find("newBest"))
        mark->SetActive(v(GameController::roomScore) > 0 && v(GameController::roomScore) >= best);

    if (canvas) canvas->onBack = [] {
        if (!ScreenCovered()) OnPressBack();
    };
    ui::UiSystem::SetFocus(ButtonAt("retryButton"));
}

void FailUI::Update() {
    // The sign-in state can change while the screen is up, so the look is refreshed per frame.
    leaderboardButton.Update();
    // Space retries; the back key is the canvas's. Neither acts while something covers the
    // screen: a retry already sliding in is not turned into a trip to the mode select.
    const platform::Input* in = HostInput();
    if (in && in->GetKeyDown(platform::Key::Space) && !ScreenCovered()) OnPressRetry();
}

// Leaves GameController's mode and level as they are, so the main scene starts with the same
// choice.
void FailUI::OnPressRetry() {
    if (TransitionCanvas::Running()) return;
    TransitionCanvas::ToScene(kMainScene, nullptr, Transition::SLIDE);
}

void FailUI::OnPressBack() {
    if (TransitionCanvas::Running()) return;
    TransitionCanvas::ToScene(kModeSelectScene, nullptr, Transition::SLIDE);
}

void FailUI::OnPressCog() {
    OpenSettings();
}

void FailUI::OnPressLevelSelect() {
    if (TransitionCanvas::Running()) return;
    TransitionCanvas::ToScene(kLevelSelectScene, nullptr, Transition::SLIDE);
}

std::string FailUI::ShareMessage() {
    const std::string web = GameServices::inst().config().webAddress;
    const std::string name(kGameName);
    if (GameController::mode == GameController::Mode::ENDLESS)
        return "I got to room " + std::to_string(GameController::Value(GameController::roomScore)) + " in " + name +
               "! " + web + " ";
    // The stored index counts from 0: selectedLevelN 4 reads as level 5.
    return "I'm stuck on level " + std::to_string(GameController::selectedLevelN + 1) + " in " + name +
           "! Send help! " + web + " ";
}

void FailUI::OnPressShare() {
    GameServices::inst().SocialShare("generic", ShareMessage());
}

// --- SettingsUI ---

SettingsUI::SettingsUI(platform::Stage& stage_, const platform::Atlas& atlas_) : ScreenBase(stage_, atlas_, "settings") {
    CameraControl::SetCameraOrthographic(stage.camera);
    SoundManager::PlayMusic(SoundManager::TITLE_MUSIC, 0, true);
    // Both toggle buttons are kept because ShowToggles redraws them after a switch.
    musicButton = Wire("musicButton", [this] { OnPressMusicToggle(); });
    sfxButton = Wire("sfxButton", [this] { OnPressSfxToggle(); });
    HideWithoutPageOfGames(Wire("moreGamesButton", [this] { OpenMoreGames(stage); }));
    Wire("backButton", [] { OnPressBack(); }, false);
    achievementsButton.Attach(ButtonAt("achievementsButton"), RequireLoginButton::Kind::ACHIEVEMENTS);
    // Has to follow the two Wire calls above: until then the pointers are null and ShowToggles
    // would skip both buttons.
    ShowToggles();
    if (canvas) canvas->onBack = [] {
        if (!ScreenCovered()) OnPressBack();
    };
    ui::UiSystem::SetFocus(musicButton);
}

void SettingsUI::Update() {
    achievementsButton.Update();
}

void SettingsUI::OnPressBack() {
    if (TransitionCanvas::Running()) return;
    // Opened with nowhere to go back to (straight from the command line, say): the title.
    const std::string to = backButtonScene.empty() ? std::string(kTitleScene) : backButtonScene;
    TransitionCanvas::ToScene(to, nullptr, Transition::SLIDE);
}

void SettingsUI::OnPressMusicToggle() {
    // The toggle comes first, because the save and the redraw below both read muteMusic.
    SoundManager::ToggleMusic();
    // A silent run (no sound manager started) still keeps the switch.
    SavedProgress::SetInt(keys::kMuteMusic, SoundManager::muteMusic ? 1 : 0);
    ShowToggles();
}

void SettingsUI::OnPressSfxToggle() {
    SoundManager::ToggleSFX();
    SavedProgress::SetInt(keys::kMuteSfx, SoundManager::muteSfx ? 1 : 0);
    ShowToggles();
}

void SettingsUI::ShowToggles() {
    // Puts the sprite of the current state on one button, for instance musicOff when muted. The
    // highlighted and pressed sprites are cleared because the layout's versions would not follow
    // the switch.
    auto show = [this](ui::Button* b, bool muted, const char* on, const char* off) {
        if (!b || !b->image()) return;
        b->image()->SetSprite(&atlas.FrameOrTest(muted ? off : on));
        b->highlightedSprite = nullptr;
        b->pressedSprite = nullptr;
    };
    show(musicButton, SoundManager::muteMusic, "musicOn", "musicOff");
    show(sfxButton, SoundManager::muteSfx, "sfxOn", "sfxOff");
}

// Making a screen has effects at once: music starts, achievements unlock and scores are submitted
// in the constructors. Call this only when the scene is really being entered.
std::unique_ptr<Screen> MakeEndScreen(std::string_view name, platform::Stage& stage, const platform::Atlas& atlas) {
    if (name == kCongratsScene) return std::make_unique<CongratsUI>(stage, atlas);
    if (name == kFailScene) return std::make_unique<FailUI>(stage, atlas);
    if (name == kSettingsScene) return std::make_unique<SettingsUI>(stage, atlas);
    return nullptr;
}

}  // namespace tc
