#pragma once
// The screens before the game: the intro sting, the title, the mode select and the level
// select (the end screens and the settings are in end_screens.h). Each builds its layout (assets/Layouts) into the
// scene's fresh tree, wires its controls by name, and runs once per frame while it is up. Every
// press is ignored while a transition runs, so no press changes state twice.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "ui/screens.h"
#include "ui/widgets.h"

namespace tc {

// The controls of a built layout, found by name.
class ScreenBase : public Screen {
  public:
    ScreenBase(platform::Stage& stage, const platform::Atlas& atlas, const std::string& layout);
    platform::ui::Element* Find(const std::string& path) const;
    platform::ui::Button* ButtonAt(const std::string& path) const;
    // Adds a press action that does nothing while a transition runs; click is the button's
    // sound (true: the click, false: the back sound).
    platform::ui::Button* Wire(const std::string& path, std::function<void()> action, bool click = true) const;

    platform::Stage& stage;
    const platform::Atlas& atlas;
    platform::ui::Element* root = nullptr;
    platform::ui::Canvas* canvas = nullptr;
};

class IntroUI : public ScreenBase {
  public:
    static constexpr float SECONDS_AFTER_FINISH = 0.25f;
    IntroUI(platform::Stage& stage, const platform::Atlas& atlas);
    void Update() override;
    static void EndOfIntro();

    SpriteMovie movie;
    float secondsAfterFinish = SECONDS_AFTER_FINISH;
};

class TitleUI : public ScreenBase {
  public:
    TitleUI(platform::Stage& stage, const platform::Atlas& atlas);
    void Update() override;
    // First launch: straight into tutorial level 1; later: the mode select.
    static void ClickThru();

    SpriteMovie movie;
    platform::ui::Element* flashWhite = nullptr;
    AndroidQuit quit;
};

// A button of the games service: its own look while the player is signed in, its disabled look
// otherwise; a press always clicks, and acts only for a signed-in player.
class RequireLoginButton {
  public:
    enum class Kind { ACHIEVEMENTS, HIGHSCORE_HARDCORE, HIGHSCORE_PAID, HIGHSCORE_MULTI };
    // Takes over the button (none: nothing happens).
    void Attach(platform::ui::Button* b, Kind kind);
    // Once per frame: the look that goes with the sign-in state.
    void Update();
    // What the button opens (when signed in).
    void Pressed() const;

    platform::ui::Button* button = nullptr;
    const platform::Sprite* up = nullptr;
    const platform::Sprite* disabled = nullptr;
    Kind kind = Kind::ACHIEVEMENTS;
};

class ModeSelectUI : public ScreenBase {
  public:
    ModeSelectUI(platform::Stage& stage, const platform::Atlas& atlas);
    void Update() override;
    static void PlayTutorial();
    static void PlayEndless();

    Carousel carousel;
    AndroidQuit quit;
    RequireLoginButton leaderboardButton;
    RequireLoginButton achievementsButton;
};

// The level select's screen (its tables and operations are LevelSelectUI's).
class LevelSelectScreen : public ScreenBase {
  public:
    struct LevelButton {
        int32_t state = 0;
        int32_t n = 0;
        platform::ui::Button* button = nullptr;
        std::array<platform::ui::Element*, 2> digits{};
        platform::ui::Element* done = nullptr;
        bool over = false;
    };
    static constexpr platform::Vec2 numOffset{0, 1};
    static constexpr platform::Vec2 numOffsetRollover{0, 0};

    LevelSelectScreen(platform::Stage& stage, const platform::Atlas& atlas);
    void Update() override;
    static void OnPressBack();

    Carousel carousel;
    std::vector<LevelButton> levels;

  private:
    void Setup(LevelButton& b, int32_t index);
    void ShowNumber(LevelButton& b);
    void ShowPageDots();
};

}  // namespace tc
