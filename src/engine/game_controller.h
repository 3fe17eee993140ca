#pragma once
// The one game controller. Once per frame it runs the turn state machine that turns the
// player's one-cell move into a turn: the player and its friends act over 3 frames, then walk
// distances are computed and every enemy chooses and plays its move over 3 frames, then every
// enemy marks the cells it threatens, and the board waits for the next input. Deaths, the win at
// an exit and checkpoint reloads are states of the same machine. After the machine it advances
// the effects, the animations, the camera and the depth order, and plays the frame's sounds.
//
// It also owns the board of one game (map, effects, camera, and the sprite objects of
// gfx/sprite_objects.h, through the board's view of it in board/controller.h) and starts and
// restarts games.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "board/controller.h"
#include "core/hide_int.h"
#include "core/pos.h"
#include "platform/assets.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/sprite.h"

namespace platform {
class Input;
}

namespace tc {

class Actor;
class CameraControl;
class GameController;
class Gfx;
class Map;
class Player;
class SpawnGfx;
class Tile;
struct DepthSorter;

// How a screen change looks; the transition overlay plays it.
enum class Transition { SLIDE, FLASH };

// What the controller asks of parts of the game above it: the background effect, the HUD,
// pop-ups, transitions and the level table. The part that owns a hook installs it
// (engine/wiring.h). A query with nothing installed answers "none"
// (no pop-up up, no transition running), a request with nothing installed is skipped, and a
// transition with nothing installed runs its action at once. Wiring, not run state: a process
// reset leaves it as it is.
struct ControllerSeams {
    // The background effect of a new board (its Main runs last every frame).
    std::function<std::shared_ptr<Gfx>(GameController& gc)> makeBackGfx;

    // HUD: the room and coin counters show the run's counters; a new game sets the HUD up for
    // the mode (the room score or the level number, the first level's hint); whether the
    // tutorial hints are on; the hint goes when a turn starts.
    std::function<void(GameController& gc)> updateScoreText;
    std::function<void(GameController& gc)> newGameHud;
    std::function<bool()> tutorialHintsOn;
    std::function<void()> removeTutorialHint;

    // Pop-ups: one is up; it is fully open; the one up is closing; close it; open the pause
    // pop-up (endless or tutorial) or the continue offer.
    std::function<bool()> popUpUp;
    std::function<bool()> popUpOpen;
    std::function<bool()> popUpClosing;
    std::function<void()> closePopUp;
    std::function<void(bool endless)> openPausePopUp;
    std::function<void()> openContinuePopUp;

    // Transitions: one runs; play one and run action behind it; leave for a scene.
    std::function<bool()> transitionRunning;
    std::function<void(Transition kind, std::function<void()> action)> transition;
    std::function<void(Transition kind, const std::string& scene, std::function<void()> fallback)> toScene;

    // The level table: a won tutorial level is marked complete and the next one (or, after the
    // tenth of a pack, the "Congrats" scene) follows. Without it the same level starts again.
    std::function<void(GameController& gc)> tutorialLevelWon;

    // A shift key is held (a restart then starts the level from its own start).
    std::function<bool()> shiftHeld;
};

class GameController : public Controller {
  public:
    enum class Mode : int32_t { TUTORIAL = 0, ENDLESS = 1 };

    // Frame counts of the pauses and delays.
    static constexpr int32_t DEATH_PAUSE_DELAY = 25;
    static constexpr int32_t DEATH_DELAY = 45;
    static constexpr int32_t WIN_DELAY = 50;
    static constexpr int32_t FADE_LEVEL_NUMBER_DELAY = 35;
    static constexpr int32_t TURN_DELAY = 6;
    // Frames a direction must have been held before each move phase takes 2 frames, not 3.
    static constexpr int32_t HELD_KEY_FAST_REPEAT = 7;
    static constexpr int32_t CONTINUE_COST = 5;
    static constexpr int32_t CONTINUE_COST_MAX = 20;
    static constexpr int32_t VERSION_UPDATE_COUNT = 6;

    // The enumerator names ("IDLE", "PLAYER_TURN", ...); "?" outside the enumeration.
    static std::string_view StateName(State s);
    static std::string_view ModeName(Mode m);

    // Makes the board anchors under the stage's scene root and becomes the controller every
    // class sees. The stage must outlive the controller.
    explicit GameController(platform::Stage& stage);
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Makes target the controller seen by tiles, effects and animations (null: none) and
    // forgets the tiles' map.
    static void AssignInst(GameController* target);

    // --- the game scene ---

    // The scene has started (the asset library and the one-time initialisation are done): the
    // camera is sized for the screen, this becomes the controller every class sees and a new
    // game starts.
    void StartScene();
    // The scene ends: no controller and no map for anyone.
    void EndScene();

    // --- the frame ---

    // The frame entry, once per frame while the game scene runs: R restarts, P or Escape
    // pauses or resumes, otherwise one Loop (two in one frame while a direction is held).
    void Update();
    // One step of the state machine and the frame's presentation.
    void Loop();
    // Effects, animations, camera, danger display, light, depth order, background, in that order.
    void UpdateGfx();
    // Counts the level number's time on screen down, then fades it out.
    void UpdateFadeLevelNumber();
    void PauseGame();
    void UnPauseGame();
    // An exit was entered: counts WIN_DELAY frames down to leaving the level (once).
    void Win() override;
    // The player died: counts DEATH_DELAY frames (from the end of the death pause) to the end.
    void GameOver() override;

    // --- game runs ---

    // A fresh board: anchors, pool, effects, the run's counters, the map of the selected level
    // (or the endless first room), the camera, the HUD.
    void NewGame();
    // Reloads the run behind a flash transition (the player comes back at the checkpoint).
    // Ignored while a transition runs, and unless a pop-up is up exactly when fromPopUp says so.
    void TryAgain(bool fromPopUp);
    // Restarts the level (from its own start when shift is held), then TryAgain. Both are
    // ignored during the win countdown, so a won level is always stored as won.
    void Reset(bool fromPopUp);
    // Leaves for the mode select behind a slide (ignored while a transition runs).
    void QuitGame();
    // Ends the endless run on the fail screen.
    void AcceptFail();
    // Revives the player after the continue offer: one more revival, a paid run from now on.
    void Continue();

    // --- scores and coins (class-level: they outlive the game scene) ---

    // At start-up, after the generator is seeded: the run's counters at 0 and the bests and
    // the purse from the store (a negative purse is taken as 0).
    static void InitScores();
    // The run's coins: a rise grows the purse by as much (stored); more than 9 unlocks RICH; a
    // new most-in-one-run is stored. A fall never takes coins out of the purse.
    static void SetCoins(int32_t v);
    // Rooms reached in this endless run; a new best is stored under the paid best when the
    // run has had paid help, else under the plain one.
    static void SetRoomScore(int32_t v);
    // Pays cost from the purse: false (and nothing changes) when it holds too little; else the
    // run becomes paid, the purse is stored and flushed at once.
    static bool BuyWithGold(int32_t cost);
    // After a continue paid with coins: a price below CONTINUE_COST_MAX doubles (5, 10, 20, 20).
    static void RaiseContinueCost();
    // The mode, stored as the last chosen ("TUTORIAL" or "ENDLESS").
    static void SetMode(Mode m);
    // Reports a scene about to load to the games service as a screen view (usage tracking).
    static void TrackGameEvents(std::string_view scene);
    // The screen view TrackGameEvents reports for scene; empty for none.
    static std::string TrackingReport(std::string_view scene);
    // The value of a counter that may not exist yet (0 then).
    static int32_t Value(const std::optional<HideInt>& counter) { return counter ? counter->n() : 0; }

    // Refreshes the HUD's score texts.
    void UpdateScoreText();

    // The player, when the player tile is one (null otherwise, and while there is none).
    Player* PlayerActor() const;

    // Told of every tile killed by a hit; the kill achievements count them.
    void AchievementKill(Tile* target) override;
    void PlayerTriggeredSwitch() override;
    void AddCoins(int32_t n) override;
    bool SpendGold(int32_t cost) override { return BuyWithGold(cost); }

    // --- fields ---

    // The frame's input (the engine's); none reads no keys.
    const platform::Input* input = nullptr;
    // Where "Levels/test" is read from when no level is selected.
    const platform::Assets* assets = nullptr;

    std::unique_ptr<Map> map;
    std::shared_ptr<Gfx> backGfx;

    // Frames since the new game.
    int32_t frameCount = 0;
    // The pause pop-up or a retry holds the game.
    bool paused = false;
    // Countdown of the death and win delays.
    int32_t endCount = 0;
    int32_t fadeLevelNumberCount = 0;

    // The HUD's level number: shown at the start of a first play, then faded out. The number is
    // the tutorial level's (1-based); 0 shows the endless picture.
    bool levelNumberVisible = false;
    float levelNumberAlpha = 1;
    int32_t levelNumber = 0;

    // The last new game made no player; the board holds until a restart.
    bool boardWithoutPlayer = false;

    // Debug switch: every map is endless.
    bool testEndlessMode = false;

    // --- class-level run state ---
    static inline GameController* inst = nullptr;
    static inline Mode mode = Mode::TUTORIAL;
    // The tutorial level being played and its index in the level table (-1 before any); with
    // no level selected the map reads "Levels/test".
    static inline std::optional<platform::TextAsset> selectedLevel;
    static inline int32_t selectedLevelN = -1;
    // The run's counters, held masked: every write draws from the generator. Made by the first
    // new game (or by the scores' start-up).
    static inline std::optional<HideInt> coins;
    static inline std::optional<HideInt> roomScore;
    static inline std::optional<HideInt> continueCost;
    static inline std::optional<HideInt> revivalCount;
    // The stored bests and the purse that persists across runs.
    static inline std::optional<HideInt> coinsBest;
    static inline std::optional<HideInt> roomBest;
    static inline std::optional<HideInt> roomPaidBest;
    static inline std::optional<HideInt> totalCoins;
    // The number of levels in the level table (the usage reports' ranges); 40.
    static inline int32_t levelCount = 40;
    // An endless run played on the selected level's board instead of generated rooms (the
    // --endless-level switch): the continue offer, the endless pause panel and the fail screen
    // on a board made by hand.
    static inline bool endlessOnLevel = false;
    static inline bool paidGame = false;
    static inline bool watchedIncentivizedAd = false;
    static inline ControllerSeams seams;

    // Puts the class-level run state (not the seams) back to how a fresh process has it.
    static void ResetClassState();

  private:
    // One step of the state machine; false when the transition ends the frame at once.
    bool StepStateMachine();
    void Idle(Player& p);
    bool PlayerTurn(Player& p);
    void ChangeOver(Player& p);
    void EnemyTurn(Player& p);
    void DeathPause(Player& p);
    void WinCountdown(Player& p);
    // Sorts an actor list for a phase: the player's cell is the reference.
    void SortActors(std::vector<Actor*>& list) const;
    bool PopUpUp() const;
    // A pop-up is up and not yet closing: the player's keys and swipes are the pop-up's.
    bool PopUpTakesInput() const;
    bool TransitionRunning() const;
    void RunTransition(Transition kind, std::function<void()> action);
    // The background and overlay anchors hang from the camera: they move with it.
    void KeepAnchorsOnCamera();
};

}  // namespace tc
