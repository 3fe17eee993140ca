#pragma once
// The spawner: it never moves. Every `delay` turns (4 unless the level or the room says
// otherwise) it makes its kind on the free neighbour nearest the player, which then sits out its
// first enemy turn. The turn before, a sign and the kind's icon rise over it. A spawner with no
// kind only cycles its sign; one whose kind has no icon shows the sign alone. Any hit kills it,
// and a dying spawner releases nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "actors/actor.h"

namespace tc {

class Spawner : public Actor {
  public:
    // Turns between spawns, and to the first, unless set.
    static constexpr int32_t DEFAULT_DELAY = 4;

    Spawner(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;

    // The turns between spawns, and to the next; at least 1.
    void SetDelay(int32_t value);
    // What it makes: the full name ("Slime2"); the kind names the icon.
    void SetSpawned(std::string_view name) override;

    // The free neighbour (floor, walk distance, no claim, nobody on it) nearest the player.
    void Chase() override;
    void BeginTurn() override;
    void EndTurn() override;
    void SetDanger() override {}
    void Hit(Tile* source, bool fatal) override;
    // The kind is not released; the sign and icon go with it.
    void Kill(bool pool) override;

    // Turns until the next spawn, and between spawns.
    int32_t count = DEFAULT_DELAY;
    int32_t delay = DEFAULT_DELAY;
    // The value last asked of SetDelay, before it was kept at 1 or more: the level checker
    // reports a delay below 1.
    std::optional<int32_t> askedDelay;

  private:
    // Plays scene on the icon, or once logs that the kind has none.
    void ShowIcon();

    std::string iconStr_;
    bool iconShown_ = false;
    bool iconMissingLogged_ = false;
    platform::SpriteRenderer* iconRender_ = nullptr;
    DepthSorter* iconDepthSorter_ = nullptr;
    Anim* iconAnim_ = nullptr;
    platform::SpriteRenderer* signRender_ = nullptr;
    DepthSorter* signDepthSorter_ = nullptr;
    Anim* signAnim_ = nullptr;
};

}  // namespace tc
