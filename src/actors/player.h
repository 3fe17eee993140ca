#pragma once
// The actor the user steers. Each frame it reads one direction from the keyboard, the pad or
// the swipe plate, refuses a held key that would walk it into danger, and when the turn engine
// takes the input it resolves it into one of: pushing a crate, swapping with a friendly actor,
// attacking in the held weapon's shape, or stepping one cell (a bump when blocked). It keeps a
// short trail of its last cells for the enemies' walk-distance field, shows the danger crosses
// around itself while the game waits, and handles its death, the continue revival and leaving
// the level on a balloon.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "actors/actor.h"
#include "actors/weapon_shapes.h"
#include "board/catalogue.h"
#include "core/dirs.h"

namespace platform {
class Input;
struct SpriteRenderer;
}  // namespace platform

namespace tc {

class Anim;
struct DepthSorter;

// What the player tells the HUD and effects built elsewhere. Each part installs its own; a
// request with nothing installed is skipped. Wiring, not run state.
struct PlayerSeams {
    // The weapon panel: the weapon held and its charges, a new charge count, a flash.
    void (*selectWeapon)(WeaponType type, int32_t charges, bool flash) = nullptr;
    void (*setWeaponCharge)(int32_t charges, bool flash) = nullptr;
    void (*weaponPanelFlash)() = nullptr;
};

class Player : public Actor {
  public:
    // Idle frames before the danger crosses start to show, and the opacity they gain per frame.
    static constexpr int32_t DANGER_DELAY = 15;
    static constexpr float DANGER_FADE_STEP = 0.1f;

    // The frame's input and the swipe plate's drag direction, set by the controller and the HUD.
    // With none, nothing is read from them.
    static inline const platform::Input* inputSource = nullptr;
    static inline const Dir* swipeSource = nullptr;
    static inline PlayerSeams hud;

    // Facing dir, or DOWN when dir is NONE.
    Player(std::string_view name, int32_t x, int32_t y, Dir dir);

    // Reads `input` for this frame: sliding carries on without a key, a trapped player dies,
    // otherwise the keys, the pad and the swipe plate, with the held-key bookkeeping.
    void LoadInput();
    // Forgets the direction the keys, the pad and the swipe plate gave, for a frame that reads
    // none of them; a slide on oil is no key's and goes on.
    void DropKeys();
    // The keyboard and pad directions of the frame, or-ed into `input`.
    void LoadKeyboard();
    // The held-key guard: true refuses the move in `input`.
    bool Stupid();

    void BeginTurn() override;
    void Main() override;
    void EndTurn() override;
    void ForgetTiles(const TileSet& gone) override;

    // The tile at cell p the player may hit, or none. hitProp lists the flags among CRATE, PUSH
    // and PLAYER_IGNORE a target may carry.
    Tile* GetAttackable(Pos p, Prop hitProp) const;
    // Any hit kills the player.
    void Hit(Tile* source, bool fatal) override;
    // The player's slash for the held weapon and a punch sound.
    void AttackAnim(Tile* target) override;
    // Takes the player off the board; with hide the body bursts when the death pause ends.
    void Death(bool hide);
    // The burst (when hidden) and the death shake, when the death pause ends.
    void DeathAnim();
    // The respawn marker shown under the continue prompt.
    void CreateRespawnAnim();
    // Brings the player back on its cell after a continue.
    void Revive();
    void Equip(WeaponType type, int32_t charges, bool flash, WeaponType breakType);
    // Fades the danger crosses in and out; every frame.
    void UpdateDangerMap();
    // Floats away on a balloon at an exit.
    void ExitLevel();

    // --- Tile and Actor operations ---
    void OnMade() override;

    // --- fields ---
    Dir input = NONE;
    Dir lastDir = NONE;
    State lastState = State::IDLE;
    bool keyDown = false;
    // A switch went off during the current key hold; set by the switches.
    bool justTriggeredSwitch = false;
    // Frames the current direction has been held, 0 on the first.
    int32_t keyRepeat = 0;
    // The direction accepted in the previous frame.
    Dir dirRepeat = NONE;
    // The last cells, oldest first, at most Map::AI_TRAIL_PLAYER.
    std::deque<Pos> trail;
    bool deathHide = false;
    Dir deathDir = NONE;
    int32_t stepSound = 0;
    WeaponType weaponType = WeaponType::NONE;
    WeaponType weaponBreakType = WeaponType::NONE;
    int32_t weaponCharges = 0;
    // The axe's targets of the current turn.
    std::vector<Tile*> targets;
    // The five danger crosses: one per direction and one under the player (NONE).
    DirTable<Anim*> danger{};
    DirTable<Anim*> dangerOutline{};
    DirTable<float> dangerFade{};
    int32_t dangerCount = DANGER_DELAY;
    Anim* respawnAnim = nullptr;
    std::string slashString = "player";

  private:
    // The follower walks with the player when it walked, slid or swapped.
    bool FollowerMoves() const;
    // Carries out the weapon's attack on `target` (bump, hit, blast, charge).
    void Attack(Tile* hitTarget, bool charge, bool blast);
    // Steps (or bumps) in `dir`; WALK with the new cell on the trail, or NOPE.
    void Walk();
    // Sounds, dust, fog and the follower after the turn's action.
    void WrapUp(Tile* startFloor);
    // The five key directions of the crosses, in order.
    static constexpr Dir kCrossKeys[5] = {UP, RIGHT, DOWN, LEFT, NONE};
};

}  // namespace tc
