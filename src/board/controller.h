#pragma once
// What board objects see of the game controller: the state of the turn they act in, the board's
// size and player, the sprite objects they draw with, and the few requests a rule makes of the
// game (the player died, an exit was reached, a pickup pays coins, a kill counts for the
// achievements, a hard switch went down under the player). The game controller (src/engine) implements it; tiles reach it
// through Tile::gc.
#include <cstdint>
#include <memory>

#include "gfx/camera_control.h"
#include "gfx/sprite_objects.h"
#include "platform/node.h"

namespace tc {

class Tile;

class Controller : public SpriteObjects {
  public:
    enum class State : int32_t {
        IDLE = 0,             // waiting for input (or, with the player dead, for the end)
        PLAYER_TURN = 1,      // the player and its friends move
        CHANGE_OVER = 2,      // enemies are about to begin (held while the camera looks away)
        ENEMY_TURN = 3,       // the enemies move
        DEATH_PAUSE = 4,      // the player was killed; the board holds still
        WIN = 5,              // an exit was reached; counting down to leaving the level
        CHECKPOINT = 6,       // a checkpoint was reached; the level reloads from it
        DESTROY = 7,          // reserved
        LOOK_AT = 8,          // reserved
        CONTINUE_PROMPT = 9,  // endless: the continue offer is up
    };

    // Half the camera's visible area is taken from the stage's camera.
    explicit Controller(platform::Stage& stage);
    ~Controller() override = default;

    // An exit was entered: counts down to leaving the level (once).
    virtual void Win() = 0;
    // The player died: counts down (from the end of the death pause) to the end.
    virtual void GameOver() = 0;
    // Told of every tile killed by a hit; the kill achievements count them.
    virtual void AchievementKill(Tile* target) = 0;
    // A pickup pays n coins into the run (the score texts follow).
    virtual void AddCoins(int32_t n) = 0;
    // A shop ware takes cost coins from the banked purse: false, and nothing changes, when the
    // purse holds too little.
    virtual bool SpendGold(int32_t cost) = 0;
    // A hard switch went down under the player: a held direction does not walk on over it.
    virtual void PlayerTriggeredSwitch() = 0;

    // A copy of t's sprite that falls away (a hopper landing where there is no floor).
    void CreateFallDebris(Tile* t);
    using SpriteObjects::CreateFallDebris;

    // The board size in cells, copied from the map; the world conversions use the height.
    int32_t width = 0;
    int32_t height = 0;
    // The player's tile, null while there is none.
    Tile* player = nullptr;
    // The camera of the board, made by each new game for the level's lock flags; switches send
    // it to look at what they change.
    std::unique_ptr<CameraControl> camControl;

    State state = State::IDLE;
    // Frames left in the current move phase or pause.
    int32_t moveCount = 0;
    // Completed player turns.
    int32_t turnCount = 0;
    // 1 at a new game; grows at the end of every player turn and of every enemy turn. An actor
    // that acts in a phase records it in its actionTaken.
    int32_t actionCount = 1;

    // Debug switch: a left click sets off a bomb blast under the pointer.
    bool godHand = false;

    // Half the camera's visible area in world units, taken from the stage's camera when the
    // controller is made and from the camera control's screen constants when the scene starts.
    float camHalfWidth = 0;
    float camHalfHeight = 0;
};

}  // namespace tc
