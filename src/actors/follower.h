#pragma once
// A key or a shield, of metal or of wood. It stands on a cell like a small actor of the player's
// side; an actor takes it by swapping places with it, and from then on it trails one cell behind
// its leader: keys open the locks they are carried up to, shields wall off the cell behind the
// player with their body. Enemies neither target nor attack it, but cannot walk through it. It
// belongs to no actor list: it acts only when its leader drives it.
//
// It is set down where it stands when its leader swaps with something else, is pushed, dies,
// leaves the level, is carried off (a teleport pad), or takes another follower. Metal survives
// every hit but a fatal one; wood also burns in fire.
#include <cstdint>
#include <string_view>

#include "actors/actor.h"
#include "gfx/anim.h"

namespace tc {

class Follower : public Actor {
  public:
    enum class Type : int32_t { NONE = 0, KEY = 1, KEY_WOOD = 2, SHIELD = 3, SHIELD_WOOD = 4 };

    // The type by id: "KeyItem", "KeyItemWood", "Shield", "ShieldWood" (NONE for another id).
    static Type TypeOf(std::string_view id);

    Follower(std::string_view name, int32_t x, int32_t y, Type type);
    // Its animation, lying down.
    void OnMade() override;

    // Attaches to a leader (dropping the leader's former follower and its own former leader).
    void BeginFollowing(Actor* newLeader) override;
    // Set down where it stands.
    void EndFollowing() override;
    bool IsFollower() const override { return true; }

    // Run by the leader right after the leader committed its move: the follower steps into the
    // cell the leader left, waits when the leader stayed, and is dropped when the leader swapped
    // with something else or was carried more than one cell.
    void BeginTurn() override;
    void EndTurn() override;
    void ForgetTiles(const TileSet& gone) override;
    // Used up (a lock, a fatal hit) or burnt (wood in fire); metal shrugs off the rest.
    void Hit(Tile* source, bool fatal) override;

    bool IsKey() const { return type == Type::KEY || type == Type::KEY_WOOD; }

    Type type = Type::NONE;
    Actor* leader = nullptr;
    // Spent: it is dropped without the drop sound.
    bool used = false;

  private:
    const SceneSet* Scenes() const;
};

}  // namespace tc
