#pragma once
// The puddler: it lives in puddles. It chases over a ranked list of its neighbours but takes only
// a step onto a puddle, or an attack on the player's side next to it. A hit that is not fatal
// (and no blast) makes it dive for four enemy turns: it leaves its cell, which others may then
// stand on, shows its bubbles in the third turn and resurfaces in the fourth once nothing stands
// there. A fatal hit or a blast kills it. In endless rooms it lays its own puddles.
#include <cstdint>
#include <string_view>
#include <vector>

#include "actors/monster.h"

namespace tc {

class Puddler : public Monster {
  public:
    // Enemy turns a diving puddler stays under.
    static constexpr int32_t SLEEP = 4;
    // The depths of its body above water and under it.
    static constexpr float SURFACE_DEPTH = OBJ_Z;
    static constexpr float UNDER_DEPTH = 2.6f;

    Puddler(std::string_view name, int32_t x, int32_t y);
    void OnMade() override;

    // Turns its own floor and 8 to 15 floors spreading from it into puddles.
    void RoomInit(const RoomPlan& plan) override;
    // Ranks the neighbours by walk distance into `backup` (best first); `dir` is the best.
    void Chase() override;
    void BeginTurn() override;
    void EndTurn() override;
    // Only while above water.
    void SetDanger() override;
    // Under water nothing reaches it.
    void Hit(Tile* source, bool fatal) override;
    void Kill(bool pool) override;

    // Enemy turns left under water.
    int32_t asleep = 0;
    // Its moves, best first, with their walk distances.
    std::vector<Dir> backup;
    std::vector<int32_t> backupValues;
    Anim* bubbleAnim = nullptr;
    platform::SpriteRenderer* bubbleRender = nullptr;
    DepthSorter* bubbleDepthSorter = nullptr;

  private:
    void SetDepth(float z);
};

}  // namespace tc
