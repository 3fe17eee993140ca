/*
 * Runs the intro, title, mode select and level select screens on top of ScreenBase, which builds a
 * named layout and finds its controls by path. Constructors wire the buttons, start a movie or the
 * music and set the back key; Update then advances movies, carousels and button looks. Progress
 * that decides where a press leads, such as the first launch, the checkpoint or the last level
 * played, is read from SavedProgress. The play buttons set the GameController mode before they
 * start a transition or a level. RequireLoginButton also serves the end screens.
 */
#include "ui/front_screens.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "board/map.h"
#include "core/rng.h"
#include "core/stored_keys.h"
#include "engine/game_controller.h"
#include "gfx/camera_control.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui/layout.h"
#include "services/game_services.h"
#include "services/saved_progress.h"
#include "ui/end_screens.h"
#include "ui/init_game.h"
#include "ui/level_table.h"
#include "ui/screen_host.h"
#include "ui/transition_canvas.h"

namespace tc {

namespace ui = platform::ui;

namespace {

// Null when no host is up or it has no input; the intro then ends by its movie alone.
const platform::Input* HostInput() {
    return ScreenHost::inst ? ScreenHost::inst->input : nullptr;
}

// Hides and disables the sign-in button: the games service signs the player in by itself.
void InitGoogleServicesButton(ui::Element* e) {
    if (!e) return;
    if (ui::Button* b = e->Get<ui::Button>()) b->interactable = false;
    e->SetActive(false);
}

}  // namespace

// --- ScreenBase ---

ScreenBase::ScreenBase(platform::Stage& stage_, const platform::Atlas& atlas_, const std::string& layout)
    : stage(stage_), atlas(atlas_) {
    // Without a library root and canvas stay null. Find, ButtonAt and Wire then return null, so a
    // screen comes up empty instead of failing, provided its constructor tests what it gets.
    if (const ui::LayoutLibrary* lib = ui::LayoutLibrary::current) {
        root = lib->Build(layout, stage.sceneRoot(), {&atlas, nullptr, nullptr});
    } else {
        platform::Log::Line("no screen layouts are loaded: the screen \"" + layout + "\" is empty",
                            platform::LogLevel::Warning);
    }
    // The canvas is looked for on the root element itself and may be null, so test it before
    // setting onBack.
    if (root) canvas = root->Get<ui::Canvas>();
}

ui::Element* ScreenBase::Find(const std::string& path) const {
    return root ? ui::Element::Find(root->node(), path) : nullptr;
}

ui::Button* ScreenBase::ButtonAt(const std::string& path) const {
    ui::Element* e = Find(path);
    return e ? e->Get<ui::Button>() : nullptr;
}

// Returns the button so that callers can keep or restyle it. A path without a button wires nothing
// and gives null, which lets a layout leave a control out.
ui::Button* ScreenBase::Wire(const std::string& path, std::function<void()> action, bool click) const {
    ui::Button* b = ButtonAt(path);
    if (!b) return nullptr;
    b->AddListener(GuardedPress(std::move(action), click));
    return b;
}

// --- IntroUI ---

IntroUI::IntroUI(platform::Stage& stage_, const platform::Atlas& atlas_) : ScreenBase(stage_, atlas_, "intro") {
    // Go is called on each visit to the intro, the title or the mode select, so it has to stand
    // being called again.
    InitGame::Go(OverlayTemplate(atlas));
    if (ui::Element* e = Find("movie")) movie.img = e->Get<ui::Image>();
    movie.framesFolder = "introMovie";
    const platform::SpriteSheet* sheet = atlas.Find("introMovie");
    // An index, not a count: 40 frames give 39, and a missing sheet gives 0.
    movie.lastFrame = sheet ? int(sheet->frames.size()) - 1 : 0;
    movie.startDelay = 10;
    movie.endDelay = 20;
    // Not a frame index, unlike the title's loop start: Update here waits for the movie to finish.
    movie.loopFrame = -1;
    movie.resolve = SpriteMovie::AtlasFrames(atlas);
    // Started last, once the image, the frame range and the resolver are in place.
    movie.Start();
}

// Update calls this again on later frames while a key is held or once the wait is over, so the
// check keeps the slide from being started twice.
void IntroUI::EndOfIntro() {
    if (!TransitionCanvas::Running()) TransitionCanvas::ToScene("Title", nullptr, Transition::SLIDE);
}

void IntroUI::Update() {
    // Any key, mouse button, touch or pad button held skips the intro.
    if (const platform::Input* in = HostInput()) {
        bool held = !in->touches().empty();
        // Key value 0 is left out. This loop and the two after it stop at the first input found
        // held.
        for (int k = 1; k < int(platform::Key::Count) && !held; ++k) held = in->GetKey(platform::Key(k));
        for (int b = 0; b < 3 && !held; ++b) held = in->GetMouseButton(b);
        for (int b = 0; b < platform::Input::kButtons && !held; ++b) held = in->GetButton(b);
        if (held) EndOfIntro();
    }
    movie.Update();
    if (!movie.Finished()) return;
    // Counts in fixed steps of a thirtieth of a second per call, not in measured time. From 0.25
    // it takes eight calls to drop to zero or below, and the ninth ends the intro.
    if (secondsAfterFinish > 0) {
        secondsAfterFinish -= 1.f / 30.f;
        return;
    }
    EndOfIntro();
}

// --- TitleUI ---

TitleUI::TitleUI(platform::Stage& stage_, const platform::Atlas& atlas_) : ScreenBase(stage_, atlas_, "title") {
    InitGame::Go(OverlayTemplate(atlas));
    flashWhite = Find("flashWhite");
    if (flashWhite) flashWhite->SetActive(false);
    if (ui::Element* e = Find("anim")) movie.img = e->Get<ui::Image>();
    movie.framesFolder = "titleMovie";
    const platform::SpriteSheet* sheet = atlas.Find("titleMovie");
    // With 21 frames this is 20 and the loop below starts at 17, so frames 17 to 20 repeat. A
    // sheet of fewer than four frames loops from 0.
    movie.lastFrame = sheet ? int(sheet->frames.size()) - 1 : 0;
    movie.startDelay = 5;
    movie.endDelay = 0;
    // The last four frames are the settled logo's torch flicker.
    movie.loopFrame = std::max(0, movie.lastFrame - 3);
    movie.resolve = SpriteMovie::AtlasFrames(atlas);
    movie.Start();

    SoundManager::PlayMusic(SoundManager::TITLE_MUSIC, 0, true);
    Wire("clickThruButton", [] { ClickThru(); });
    Wire("cogButton", [] { OpenSettings(); });
    InitGoogleServicesButton(Find("googleServicesButton"));
    // On a low view, such as a HEIGHT of 224, the start element is hidden and its animator
    // stopped; 230 keeps it. A HEIGHT of 0 or less also leaves it alone.
    if (CameraControl::HEIGHT > 0 && CameraControl::HEIGHT < 230) {
        if (ui::Element* start = Find("start")) {
            start->SetActive(false);
            if (ui::Animator* a = start->Get<ui::Animator>()) a->enabled = false;
        }
    }
    if (root) quit.Build(root->node(), atlas);
    if (canvas) {
        // The back key toggles the quit panel: one press shows it, the next hides it. The callback
        // holds this, so the screen must live as long as the canvas can call it.
        canvas->onBack = [this] {
            if (quit.shown()) {
                quit.Hide();
            } else {
                GameServices::inst().ShowExitConfirm();
                quit.Show();
            }
        };
    }
    ui::UiSystem::SetFocus(ButtonAt("clickThruButton"));
}

void TitleUI::ClickThru() {
    if (SavedProgress::Int(keys::kSeeTitleFirstTime, 0) > 0) {
        TransitionCanvas::ToScene("ModeSelect", nullptr, Transition::SLIDE);
        return;
    }
    // Set before the level starts, so a later click on the title leads to the mode select even if
    // level 1 was not finished.
    SavedProgress::SetInt(keys::kSeeTitleFirstTime, 1);
    LevelSelectUI::SegueLevel(0, false);
}

void TitleUI::Update() {
    movie.Update();
    // The cues below belong to the first run through the movie; once it has looped they are left
    // out.
    if (movie.paused || movie.hasLooped) return;
    if (movie.count == 1) SoundManager::PlaySound("sword_swipe_1", 1);
    if (movie.count == 5) SoundManager::PlaySound("player_death_explode", 1);
    // The flash is on for counts 5, 6 and 7, starting with the explosion sound, and goes off at 8.
    if (flashWhite) flashWhite->SetActive(movie.count >= 5 && movie.count <= 7);
}

// --- RequireLoginButton ---

void RequireLoginButton::Attach(ui::Button* b, Kind k) {
    button = b;
    kind = k;
    if (!b) return;
    // Remembers the normal look before Update can replace it. Attach must therefore see the button
    // with its own sprite, not with the disabled one already on it.
    up = b->image() ? b->image()->sprite() : nullptr;
    disabled = b->disabledSprite;
    // Added directly instead of through Wire, so it does its own transition check and sound. The
    // listener holds this: the object must not be moved or destroyed while the button can still be
    // pressed.
    b->AddListener([this] {
        if (TransitionCanvas::Running()) return;
        SoundManager::UIButtonSound();
        if (GameServices::inst().IsPlayerSignedIn()) Pressed();
    });
    // Sets the right look at once, without waiting for the first frame's Update.
    Update();
}

void RequireLoginButton::Update() {
    if (!button || !button->image()) return;
    const bool in = GameServices::inst().IsPlayerSignedIn();
    // A button without a disabled sprite keeps its normal look when signed out.
    const platform::Sprite* s = in ? up : (disabled ? disabled : up);
    if (button->image()->sprite() != s) button->image()->SetSprite(s);
    // The pressed look keeps to the state, so a signed-out press does not flash the normal look.
    button->highlightedSprite = in ? nullptr : s;
}

// Does not test the sign-in itself; the listener added in Attach does that before calling.
void RequireLoginButton::Pressed() const {
    GameServices& g = GameServices::inst();
    switch (kind) {
        case Kind::ACHIEVEMENTS: g.ShowAchievements(); break;
        case Kind::HIGHSCORE_HARDCORE: g.ShowLeaderboard(InitGame::LEADERBOARD_ID); break;
        case Kind::HIGHSCORE_PAID: g.ShowLeaderboard(InitGame::LEADERBOARD_PAID_ID); break;
        // paidGame is read at the press, not at Attach, so the board follows its current value.
        case Kind::HIGHSCORE_MULTI:
            g.ShowLeaderboard(GameController::paidGame ? InitGame::LEADERBOARD_PAID_ID : InitGame::LEADERBOARD_ID);
            break;
    }
}

// --- ModeSelectUI ---

ModeSelectUI::ModeSelectUI(platform::Stage& stage_, const platform::Atlas& atlas_)
    : ScreenBase(stage_, atlas_, "modeSelect") {
    InitGame::Go(OverlayTemplate(atlas));
    SoundManager::PlayMusic(SoundManager::TITLE_MUSIC, 0, true);
    Wire("carousel/page0/playTutorialButton", [] { PlayTutorial(); });
    Wire("carousel/page0/playEndlessButton", [] { PlayEndless(); });
    // The high score button opens no leaderboard itself; it turns to page 1, where the leaderboard
    // and achievements buttons are.
    Wire("carousel/page0/highscoreButton", [this] { carousel.Next(); });
    Wire("carousel/page1/pageBackButton", [this] { carousel.Prev(); }, false);
    Wire("cogButton", [] { OpenSettings(); });
    // Goes to the title from either page, while the back key first returns from page 1 to page 0.
    Wire("backButton", [] { TransitionCanvas::ToScene("Title", nullptr, Transition::SLIDE); }, false);
    InitGoogleServicesButton(Find("googleServicesButton"));
    leaderboardButton.Attach(ButtonAt("carousel/page1/leaderboardButton"), RequireLoginButton::Kind::HIGHSCORE_HARDCORE);
    achievementsButton.Attach(ButtonAt("carousel/page1/achievementsButton"), RequireLoginButton::Kind::ACHIEVEMENTS);

    const std::string last = SavedProgress::Text(keys::kPreviousModeSelected, "TUTORIAL");
    ui::Element* marker = Find("carousel/page0/lastMode");
    ui::Element* tutorial = Find("carousel/page0/playTutorialButton");
    ui::Element* endless = Find("carousel/page0/playEndlessButton");
    // With nothing stored the tutorial counts as the last mode. A stored text that is neither name
    // gives null, and the marker stays where the layout put it.
    ui::Element* chosen = last == "ENDLESS" ? endless : (last == "TUTORIAL" ? tutorial : nullptr);
    // Both elements sit under page0, so their positions can be compared directly. A button at x
    // 100 with width 60 puts the marker at 100 - 30 - 8 = 62.
    if (marker && chosen) {
        // Beside the left end of the chosen button.
        marker->position = {chosen->position.x - chosen->size.x / 2 - 8, chosen->position.y};
        marker->MarkLayoutDirty();
    }
    // PlayTutorial stores 2 here, so the exclamation mark goes after the first press of the
    // tutorial button; a stored 0 or 1 keeps it.
    if (SavedProgress::Int(keys::kNewLevels, 0) > 1) {
        if (ui::Element* e = Find("carousel/page0/playTutorialButton/exclamation")) e->SetActive(false);
    }
    // The highest page index, not the number of pages: there are pages 0 and 1.
    carousel.maxPage = 1;
    if (ui::Element* holder = Find("carousel")) carousel.Attach(holder->node());
    if (root) quit.Build(root->node(), atlas);
    if (canvas) {
        // Back undoes one step at a time: an open quit panel closes first, then page 1 returns to
        // page 0, and only from there does the quit panel open.
        canvas->onBack = [this] {
            if (quit.shown()) {
                quit.Hide();
            } else if (carousel.page > 0) {
                carousel.Prev();
            } else {
                GameServices::inst().ShowExitConfirm();
                quit.Show();
            }
        };
    }
}

void ModeSelectUI::Update() {
    carousel.Update();
    leaderboardButton.Update();
    achievementsButton.Update();
}

void ModeSelectUI::PlayTutorial() {
    Map::firstPlay = true;
    GameController::SetMode(GameController::Mode::TUTORIAL);
    SavedProgress::SetInt(keys::kNewLevels, 2);
    // Until the first level is completed the tutorial starts there, whatever checkpoint is stored.
    if (!LevelSelectUI::Completed(LevelSelectUI::LEVELS[0], "TUTORIAL")) {
        LevelSelectUI::SegueLevel(0, false);
        return;
    }
    if (!SavedProgress::Text(keys::kCheckpointStart).empty()) {
        // The level the app was left in, when the stored checkpoint still names one.
        const std::optional<int32_t> level = SavedProgress::CheckpointLevel();
        // The order matters: the level is tested before it is dereferenced, and the cell before
        // the level is started. If one of them is missing or SegueLevel refuses, control falls
        // through to the level select.
        if (level && SavedProgress::CheckpointStart() && LevelSelectUI::SegueLevel(*level, true)) return;
        platform::Log::Line("the stored checkpoint names no level and cell: the level select opens");
    }
    TransitionCanvas::ToScene("LevelSelect", nullptr, Transition::SLIDE);
}

void ModeSelectUI::PlayEndless() {
    Map::firstPlay = true;
    // Set before the transition, so that the main scene finds the mode already chosen.
    GameController::SetMode(GameController::Mode::ENDLESS);
    TransitionCanvas::ToScene("Main", nullptr, Transition::SLIDE);
}

// --- LevelSelectScreen ---

LevelSelectScreen::LevelSelectScreen(platform::Stage& stage_, const platform::Atlas& atlas_)
    : ScreenBase(stage_, atlas_, "levelSelect") {
    SoundManager::PlayMusic(SoundManager::TITLE_MUSIC, 0, true);
    CameraControl::SetCameraOrthographic(stage.camera);
    Wire("cogButton", [] { OpenSettings(); });
    Wire("backButton", [] { OnPressBack(); }, false);
    Wire("prevButton", [this] { carousel.Prev(); }, false);
    Wire("nextButton", [this] { carousel.Next(); });
    InitGoogleServicesButton(Find("googleServicesButton"));
    levels.resize(size_t(LevelSelectUI::LEVEL_COUNT));
    for (int32_t i = 0; i < LevelSelectUI::LEVEL_COUNT; ++i) Setup(levels[size_t(i)], i);
    // If there were 50 levels in packs of 25, this would be 50 / 25 - 1 = 1, for pages 0 and 1.
    // The division drops a part-filled pack, so LEVEL_COUNT has to be a multiple of
    // LEVELS_PER_PACK for the last levels to be reachable.
    carousel.maxPage = LevelSelectUI::LEVEL_COUNT / LevelSelectUI::LEVELS_PER_PACK - 1;
    if (ui::Element* holder = Find("carousel")) carousel.Attach(holder->node());
    const int32_t last = SavedProgress::LastPlayed();
    // Opens at the pack of the last level played; with packs of 25, level index 30 gives page 1.
    // Index 0 needs no move.
    if (last > 0) carousel.GotoPage(last / LevelSelectUI::LEVELS_PER_PACK, false);
    if (canvas) canvas->onBack = [] { OnPressBack(); };
    ShowPageDots();
}

void LevelSelectScreen::OnPressBack() {
    // The back key comes here without passing through Wire, so the transition check has to be made
    // here too.
    if (!TransitionCanvas::Running()) TransitionCanvas::ToScene("ModeSelect", nullptr, Transition::SLIDE);
}

void LevelSelectScreen::Setup(LevelButton& b, int32_t index) {
    // With packs of 25, index 27 would give the path carousel/page1/level2.
    const int32_t page = index / LevelSelectUI::LEVELS_PER_PACK;
    const std::string path =
        "carousel/page" + std::to_string(page) + "/level" + std::to_string(index % LevelSelectUI::LEVELS_PER_PACK);
    b.n = index;
    // Read once, when the screen is built; a later change of progress shows after the screen is
    // made again.
    b.state = LevelSelectUI::ButtonState(index);
    b.button = ButtonAt(path);
    b.digits = {Find(path + "/num/digit0"), Find(path + "/num/digit1")};
    b.done = Find(path + "/done");
    if (!b.button) return;
    ui::Image* img = b.button->image();
    // A locked level shows neither number nor done mark, and it returns before a listener is
    // added, so pressing it starts nothing.
    if (b.state == LevelSelectUI::LOCKED) {
        for (ui::Element* d : b.digits)
            if (d) d->SetActive(false);
        if (b.done) b.done->SetActive(false);
        b.button->interactable = false;
        const platform::Sprite* locked = AtlasSprite(atlas, "levelButtonLocked");
        b.button->disabledSprite = locked;
        if (img) img->SetSprite(locked);
        return;
    }
    const platform::SpriteSheet* up = atlas.Find("levelButtonUp");
    // At most three looks are used, however many frames the sheet has, and one when there is no
    // sheet.
    const size_t looks = up ? std::min<size_t>(3, up->frames.size()) : 1;
    // Picks 0 to 2, then wraps to the looks there are: with two frames, 0, 1 and 2 become 0, 1 and
    // 0.
    const size_t k = std::min<size_t>(size_t(std::max(0, Rng::GetInt(3))), 2) % std::max<size_t>(1, looks);
    // The pressed sprite uses the same k as the normal one below, so the two looks match. If that
    // frame is missing, the lookup without an index is used.
    b.button->pressedSprite = AtlasSprite(atlas, "levelButtonOver", k) ? AtlasSprite(atlas, "levelButtonOver", k)
                                                                       : AtlasSprite(atlas, "levelButtonOver");
    b.button->highlightedSprite = nullptr;
    if (img) img->SetSprite(AtlasSprite(atlas, "levelButtonUp", k) ? AtlasSprite(atlas, "levelButtonUp", k)
                                                                   : AtlasSprite(atlas, "levelButtonUp"));
    if (b.done) b.done->SetActive(b.state == LevelSelectUI::COMPLETE);
    const int32_t n = index;
    // Captures the number by value, not the LevelButton, so the listener does not depend on the
    // vector's storage. It bypasses Wire and so makes its own transition check and sound.
    b.button->AddListener([n] {
        if (TransitionCanvas::Running()) return;
        SoundManager::UIButtonSound();
        LevelSelectUI::PlayLevel(n, false);
    });
    ShowNumber(b);
}

void LevelSelectScreen::ShowNumber(LevelButton& b) {
    if (b.state == LevelSelectUI::LOCKED) return;
    const std::string text = std::to_string(std::max(0, b.n + 1));
    const platform::Vec2 offset = b.over ? numOffsetRollover : numOffset;
    constexpr float kAdvance = 6;
    // Centres the number at 6 units per digit: "12" starts at -3 and puts its digits at -3 and 3,
    // while "7" sits at 0.
    const float left = -kAdvance * float(text.size() - 1) / 2;
    for (size_t i = 0; i < b.digits.size(); ++i) {
        ui::Element* d = b.digits[i];
        if (!d) continue;
        // There are two digit elements; a one-digit number hides the second.
        d->SetActive(i < text.size());
        if (i >= text.size()) continue;
        if (ui::Image* img = d->Get<ui::Image>()) img->SetSprite(AtlasSprite(atlas, "digitsSmall", size_t(text[i] - '0')));
        d->position = {left + kAdvance * float(i) + offset.x, offset.y};
        d->MarkLayoutDirty();
    }
}

void LevelSelectScreen::ShowPageDots() {
    // Frame 0 marks the current page and frame 1 the others. A dot the layout lacks is skipped.
    for (int p = 0; p <= carousel.maxPage; ++p) {
        ui::Element* dot = Find("dots/dot" + std::to_string(p));
        if (ui::Image* img = dot ? dot->Get<ui::Image>() : nullptr)
            img->SetSprite(AtlasSprite(atlas, "pageDots", p == carousel.page ? 0 : 1));
    }
}

void LevelSelectScreen::Update() {
    carousel.Update();
    ShowPageDots();
    for (LevelButton& b : levels) {
        if (!b.button) continue;
        // A pressed look counts as rollover too, so the number moves with the button even without
        // a pointer over it.
        const bool over = b.button->pointerOver() || b.button->look() == ui::Button::Look::Pressed;
        // Digits are laid out again only when the state changes, not on every frame.
        if (over == b.over) continue;
        b.over = over;
        ShowNumber(b);
    }
}

}  // namespace tc
