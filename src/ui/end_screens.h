#pragma once
// The screens that end a stretch of play and the settings screen: the congratulations screen
// after the last level of a tutorial pack ("Congrats"), the fail screen after an endless run
// ("FailEndless"), and the settings ("Settings"), which switch the music and the effects and go
// back where they were opened from. The games-service buttons show their disabled look while
// nobody is signed in and then only click.
#include <string>

#include "platform/ui/widgets.h"
#include "ui/front_screens.h"

namespace tc {

class ScoreUI;

inline constexpr const char* kFailScene = kFailEndlessScene;
inline constexpr const char* kSettingsScene = kSettingsScreenScene;

class CongratsUI : public ScreenBase {
  public:
    CongratsUI(platform::Stage& stage, const platform::Atlas& atlas);
    // "Title" after the last level, else the first level of the next pack.
    static void OnPressNext();
    static void OnPressShare();
    static std::string ShareMessage();

    platform::ui::Element* backPanel = nullptr;
    const platform::Sprite* altPanelSprite = nullptr;
    platform::ui::Button* nextButton = nullptr;
};

class FailUI : public ScreenBase {
  public:
    FailUI(platform::Stage& stage, const platform::Atlas& atlas);
    void Update() override;

    static void OnPressRetry();
    static void OnPressBack();
    static void OnPressCog();
    static void OnPressLevelSelect();
    static void OnPressShare();
    // The run's message: the room reached in the endless mode, the level stuck on in the tutorial.
    static std::string ShareMessage();

    ScoreUI* roomScore = nullptr;
    ScoreUI* roomBest = nullptr;
    ScoreUI* coinScore = nullptr;
    ScoreUI* coinBest = nullptr;
    ScoreUI* totalCoins = nullptr;
    RequireLoginButton leaderboardButton;
};

class SettingsUI : public ScreenBase {
  public:
    SettingsUI(platform::Stage& stage, const platform::Atlas& atlas);
    void Update() override;

    // Back to backButtonScene (the title when nobody set it).
    static void OnPressBack();
    void OnPressMusicToggle();
    void OnPressSfxToggle();
    // The two buttons show the mute switches as they are.
    void ShowToggles();

    // The scene the back button returns to, set by whoever opens the screen.
    static inline std::string backButtonScene;

    platform::ui::Button* musicButton = nullptr;
    platform::ui::Button* sfxButton = nullptr;
    RequireLoginButton achievementsButton;
};

// Opens the settings from the screen that is up; its back button comes back here.
void OpenSettings();
// Opens the more-games pop-up over the screen (not while a pop-up is up or a transition runs).
void OpenMoreGames(platform::Stage& stage);

// Makes the end screens and the settings for those scene names; null for any other.
std::unique_ptr<Screen> MakeEndScreen(std::string_view name, platform::Stage& stage, const platform::Atlas& atlas);

}  // namespace tc
