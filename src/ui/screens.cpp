#include "ui/screens.h"

#include <utility>

#include "engine/game_controller.h"
#include "ui/init_game.h"
#include "ui/level_table.h"
#include "ui/transition_canvas.h"

namespace tc {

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
}

std::unique_ptr<Screen> MakeScreen(std::string_view, platform::Stage&, const platform::Atlas&,
                                   const platform::Assets&) {
    return std::make_unique<Screen>();
}

TransitionCanvas::Template OverlayTemplate(const platform::Atlas&) {
    return nullptr;
}

void StepTransitions() {
    TransitionCanvas::UpdateAll();
}

void ResetScreenState() {
    TransitionCanvas::ResetClassState();
    InitGame::ResetClassState();
    LevelSelectUI::ResetClassState();
}

}  // namespace tc
