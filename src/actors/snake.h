#pragma once
// The snake: an enemy made of a chain of solid segments. Only its head thinks: it chases the
// player like a marching monster, and every segment steps into the cell the member ahead of it
// has just left. Each segment can be hit on its own: a hit kills that segment and cuts the
// chain there, the part behind the cut becoming a snake of its own whose first segment is
// promoted to head (it sits out its next enemy turn); a killed head hands its place to its neck.
//
// Only heads are in the map's enemyActors; the turn engine drives segments through their head.
// A head shows its facing ("up", "right", ...; with "Change" while being promoted), a segment
// the scene "none", and the body undulates in a wave from neck to tail.
#include <cstdint>
#include <string_view>
#include <vector>

#include "actors/actor.h"

namespace tc {

class Snake : public Actor {
  public:
    // A head when head is null (as the catalogue makes it), else a segment of that head.
    Snake(std::string_view name, int32_t x, int32_t y, Snake* head = nullptr);
    void OnMade() override;

    // A level's path, "[x,y]>[x,y]>...": the first point is the head's own cell, and the body is
    // laid cell by cell along the straight runs to each later point. The build stops at a point
    // out of line with the last cell laid, or at a cell with no floor, a body or a claim on it.
    void ParsePath(std::string_view pts);
    // Appends a segment on cell p at the tail end of the chain (a head only); null when p has no
    // floor or already holds a body or a claim. The body is shown with FinishBody once grown.
    Snake* AddSegment(Pos p);
    // Once the body is laid: every member shows its scene, and the ripple starts.
    void FinishBody();
    // In a generated room: draws a length of 2 to 7 members, then grows the body one segment at
    // a time from the tail end, each into the first free neighbour (no body, no claim, no other
    // entity, not a cell the plan keeps open, walkable floor that is no wall) in a rotation
    // drawn for it, until the length is reached or no neighbour is free. New segments spawn in.
    void RoomInit(const RoomPlan& plan) override;

    // Sets the scene: "none" on a segment; on a head its facing (with init, the facing away
    // from its neck, or down when it has none), followed by "Change" when promote.
    void UpdateGfx(bool init, bool promote);
    // The body's wave: from the neck on, each segment two frames behind the one before.
    void InitBodyRipple();

    void BeginTurn() override;
    void Main() override;
    void EndTurn() override;
    // A head threatens its four neighbours; a segment nothing.
    void SetDanger() override;
    // Kills the segment hit and cuts the chain there.
    void Hit(Tile* source, bool fatal) override;
    // A fading kill of any member takes the whole snake with it, each member once.
    void Kill(bool pool) override;
    // A gone segment leaves the body; a gone head leaves the segment on its own.
    void ForgetTiles(const TileSet& gone) override;
    // Makes this segment the head of the chain newBody (itself first).
    void Promote(std::vector<Snake*> newBody);

    // On a head: the whole chain, the head first, then the segments from neck to tail. Empty on
    // a segment.
    std::vector<Snake*> body;
    // On a segment: the head it belongs to. Null on a head.
    Snake* head = nullptr;

  private:
    // Has passed on a fading kill already (stops it bouncing between head and segments).
    bool fadeKillTapped_ = false;
};

}  // namespace tc
