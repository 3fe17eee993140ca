/*
 * Ties the game controller to the transitions, picks a screen's controller by scene name and draws
 * the transition overlay. InstallScreenSeams fills the controller's static seam table with
 * forwarding lambdas, so the controller can start transitions without knowing the canvas.
 * OverlayTemplate hands out a factory for OverlayView, whose Show copies the canvas's current
 * state onto the layout's images. ResetScreenState clears the static state behind all this and is
 * registered with the process reset at static initialisation.
 */
#include "ui/screens.h"

#include <utility>

#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "platform/atlas.h"
#include "platform/ui/layout.h"
#include "ui/end_screens.h"
#include "ui/front_screens.h"
#include "ui/image_text.h"
#include "ui/game_ui.h"
#include "ui/init_game.h"
#include "ui/level_table.h"
#include "ui/small_widgets.h"
#include "ui/pop_up.h"
#include "ui/service_overlays.h"
#include "ui/transition_canvas.h"

namespace tc {

namespace ui = platform::ui;

// The seams take the transition kind first while TransitionCanvas takes it last, so each lambda
// swaps the order. The callbacks arrive by value and are moved on.
void InstallScreenSeams() {
    ControllerSeams& s = GameController::seams;
    s.transitionRunning = [] { return TransitionCanvas::Running(); };
    s.transition = [](Transition kind, std::function<void()> action) {
        TransitionCanvas::ToMethod(std::move(action), kind);
    };
    s.toScene = [](Transition kind, const std::string& scene, std::function<void()> fallback) {
        TransitionCanvas::ToScene(scene, std::move(fallback), kind);
    };
    s.tutorialLevelWon = [](GameController& gc) { LevelSelectUI::TutorialLevelWon(gc); };
    InstallPopUpSeams();
    InstallHudSeams();
}

// Names are compared by content. One that matches none of the four front screens goes to
// MakeEndScreen, which has the last word, null included.
std::unique_ptr<Screen> MakeScreen(std::string_view name, platform::Stage& stage, const platform::Atlas& atlas,
                                   const platform::Assets&) {
    if (name == kIntroScene) return std::make_unique<IntroUI>(stage, atlas);
    if (name == kTitleScene) return std::make_unique<TitleUI>(stage, atlas);
    if (name == kModeSelectScene) return std::make_unique<ModeSelectUI>(stage, atlas);
    if (name == kLevelSelectScene) return std::make_unique<LevelSelectScreen>(stage, atlas);
    return MakeEndScreen(name, stage, atlas);
}

namespace {

// The overlay's look: the "transition" template's panel (or white fill) and loading rune.
class OverlayView : public TransitionView {
  public:
    // Without a library or a "transition" layout the element pointers stay null, and Show then
    // does nothing.
    OverlayView(platform::Node& parent, const platform::Atlas& atlas) : atlas_(atlas) {
        if (const ui::LayoutLibrary* lib = ui::LayoutLibrary::current)
            root_ = lib->Instantiate("transition", parent, {&atlas, nullptr, nullptr});
        if (!root_) return;
        background_ = ui::Element::Find(root_->node(), "background");
        loading_ = ui::Element::Find(root_->node(), "loading");
        // The layout's own sprite is remembered because a flash replaces it on the same image.
        if (background_) panel_ = background_->Get<ui::Image>() ? background_->Get<ui::Image>()->sprite() : nullptr;
    }

    void Show(const TransitionCanvas& t) override {
        if (background_) {
            ui::Image* img = background_->Get<ui::Image>();
            const platform::Vec2 size = t.PanelSize();
            // The size is written only when it differs, so a panel of steady size costs no SetSize
            // call per frame.
            if (background_->size.x != size.x || background_->size.y != size.y) background_->SetSize(size);
            background_->position = {t.offset, 0};
            // The offset goes to the node as well as to the element, so the two agree without a
            // layout pass here.
            background_->node().localPosition.x = t.offset;
            if (img) {
                img->SetEnabled(t.backgroundShown);
                // Both branches set sprite and colour: after a flash that ended at alpha 0, a
                // sliding panel would otherwise stay invisible and white-filled.
                if (t.mode == Transition::FLASH) {
                    img->SetSprite(AtlasSprite(atlas_, "whiteFill"));
                    img->SetColor({1, 1, 1, t.alpha});
                } else {
                    img->SetSprite(panel_);
                    img->SetColor(platform::Color::White());
                }
            }
        }
        if (ui::Image* img = loading_ ? loading_->Get<ui::Image>() : nullptr) {
            img->SetEnabled(t.loadingShown);
            if (t.loadingShown) {
                // The rune turns one frame every two game frames.
                ++frame_;
                // frame_ is raised first, so counts 2 and 3 show frame 1, and with four frames
                // counts 8 and 9 are back at frame 0. It is not reset while the rune is hidden,
                // which then resumes where it stopped. The empty test also keeps the modulo from
                // dividing by zero.
                const platform::SpriteSheet* s = atlas_.Find("transitionLoading");
                if (s && !s->frames.empty()) img->SetSprite(s->frames[size_t(frame_ / 2) % s->frames.size()]);
            }
        }
    }

  private:
    // Held by reference, so the atlas must outlive the view.
    const platform::Atlas& atlas_;
    ui::Element* root_ = nullptr;
    ui::Element* background_ = nullptr;
    ui::Element* loading_ = nullptr;
    const platform::Sprite* panel_ = nullptr;
    int frame_ = 0;
};

}  // namespace

// The factory keeps only the atlas's address and may run much later, so the atlas must outlive the
// factory too.
TransitionCanvas::Template OverlayTemplate(const platform::Atlas& atlas) {
    const platform::Atlas* a = &atlas;
    return [a](platform::Node& overlay) -> std::unique_ptr<TransitionView> {
        return std::make_unique<OverlayView>(overlay, *a);
    };
}

void StepTransitions() {
    TransitionCanvas::UpdateAll();
}

// A screen class that gains static state needs its reset added here, or that state carries over
// into the next run.
void ResetScreenState() {
    TransitionCanvas::ResetClassState();
    InitGame::ResetClassState();
    LevelSelectUI::ResetClassState();
    ImageText::ResetClassState();
    FPS::value = 0;
    FrameSkip::yes = false;
    PopUp::ResetClassState();
    ServiceOverlay::ResetClassState();
    SettingsUI::backButtonScene.clear();
    GameUI::ResetClassState();
}

namespace {
// ResetProcessState resets the screens too.
[[maybe_unused]] const bool kScreenStateReset = AddStateReset(&ResetScreenState);
}  // namespace

}  // namespace tc
