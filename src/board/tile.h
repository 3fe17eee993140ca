#pragma once
// The record every board object is built on: floors and walls, actors, furniture, pickups and
// invisible markers such as kill switches. It holds the tile's cell, kind, flags and sprites,
// the kill and spawn rules every kind shares, and the conversions between cells and world
// positions that every sprite placement uses.
//
// A tile is made through its map (Map::Make), which owns it: the constructor fills the record,
// then the map has it choose its looks (GetSprite, which kinds override), places its sprite,
// lists it in allTiles and lets the kind register itself (OnMade). A tile is never freed before
// its map, so lists may keep a killed tile until they next walk it; the one exception is a
// removed room's tiles, which the map frees (Map::FreeTiles) once everything that held one has let
// go of it (ForgetTiles).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "board/room_plan.h"
#include "core/dirs.h"
#include "core/pos.h"
#include "gfx/depth_sorter.h"
#include "gfx/draw_consts.h"
#include "gfx/look_target.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/sprite.h"

namespace tc {

class Anim;
class Controller;
class Gfx;
class Map;
class SpawnGfx;
class Switch;

class Tile;

// The tile catalogue (board/catalogue.h): every name made during play goes through it.
Tile* CreateTile(std::string_view name, int32_t x, int32_t y, std::optional<std::string_view> layerKey);

class Tile : public TileDirs, public DrawConsts, public LookTarget {
  public:
    // Property flags that the rules of movement, attack, walk distance and generation test.
    enum class Prop : uint32_t {
        NONE = 0,
        WALL = 1,
        WALKABLE = 2,
        OIL = 4,
        MONSTER = 8,
        HEAVY = 16,
        FIRE_PROOF = 32,
        BREAKABLE = 64,
        COLLECTIBLE = 128,
        SWAPPABLE = 256,
        NO_SHADOW = 512,
        FOLLOWER = 1024,
        FRIEND = 2048,
        PLAYER_IGNORE = 4096,
        ENEMY_IGNORE = 8192,
        PUSH = 16384,
        SURVIVE_ROOM = 32768,
        GATE = 65536,
        GOLD = 131072,
        PROC = 262144,
        CRATE = 524288,
        FIRE = 1048576,
        STEALTH = 2097152,
        FOG = 4194304,
        NO_AI_FLOOD = 8388608,
        BOMB = 16777216,
        PUDDLE = 33554432,
    };
    // The cover flags: a floor with either hides the player from the walk-distance flood.
    static constexpr Prop HIDE_PLAYER = Prop(uint32_t(Prop::STEALTH) | uint32_t(Prop::FOG));

    enum class Team { ENEMY = 0, PLAYER = 1 };

    // The depth offsets, PIX_FIX, HIDE_COL and SHOW_COL come from DrawConsts.

    // From a cell's top-left corner in map pixels to its sprite anchor.
    static constexpr platform::Vec3 tileFoot{8, -16, 0};
    static constexpr Rect SQUARE{0, 0, 16, 16};
    // Per-name placement offsets for PutAtTile; no name has one.
    static inline const std::unordered_map<std::string, platform::Vec3> specialCasePosition;

    // The one controller and the current map; every tile operation reaches the board through them.
    static inline Controller* gc = nullptr;
    static inline Map* map = nullptr;
    // Next serial number; only grows while the process runs.
    static inline int32_t itemCount = 0;
    // The rounded map-pixel position SetPos used last, for its caller.
    static inline platform::Vec3 objPos{};

    // Turns a name and a cell into a tile of the right kind: the tile catalogue; null when the
    // name only marks or changes something. Wiring, not run state: a process reset leaves it as
    // it is. A tool may swap in MakePlainTile, which makes every name a plain tile.
    using Factory = Tile* (*)(std::string_view name, int32_t x, int32_t y,
                              std::optional<std::string_view> layerKey);
    static Tile* MakePlainTile(std::string_view name, int32_t x, int32_t y,
                               std::optional<std::string_view> layerKey);
    static inline Factory CreateTile = &tc::CreateTile;

    using Sprites = std::vector<const platform::Sprite*>;
    // Cells of a generated room and their plan entries.
    using RoomPlan = tc::RoomPlan;

    // An empty record for kinds that set everything themselves: no serial, no looks, not listed.
    Tile();
    // layerKey is the layer the tile is made for; with none it is not listed in allTiles.
    Tile(std::string_view name, int32_t x, int32_t y, std::optional<std::string_view> layerKey);
    virtual ~Tile() = default;
    Tile(const Tile&) = delete;
    Tile& operator=(const Tile&) = delete;

    // Runs once the whole object exists (Map::Make): kinds join the map's tables and lists here.
    virtual void OnMade() {}

    // --- the operations every kind may override, with the base behaviour ---
    // A kind overriding one ToPoint form brings the others back with `using Tile::ToPoint;`.

    // Despite its name it creates: chooses the kind's sprite, depth offset, animation and shadow
    // from the looks of its catalogue row and makes or re-skins the main sprite. Kinds without a
    // sprite get none; ids the catalogue does not know show the library's test sprite.
    virtual void GetSprite();
    // Despite its name it creates: a soft shadow under the tile, hidden where there is no floor of
    // its own to fall on.
    virtual void GetShadow();
    virtual void SetSpawned(std::string_view name) { spawned = std::string(name); }
    // Puts the main sprite on the tile's cell with its rotation and mirror.
    virtual void SetGfxToTile();
    // Places the main sprite for v, the top-left corner of its cell box in map pixels (y down),
    // possibly between cells while the tile moves.
    virtual void SetPos(platform::Vec3 v);
    virtual void SetSpriteDir(Dir /*oldDir*/, Dir /*newDir*/) {}
    virtual void RoomInit(const RoomPlan& /*plan*/) {}
    // Takes the tile out of play: sprites go back to the pool (or fade), its kill switch is
    // pressed and its `spawned` tile takes its cell.
    virtual void Kill(bool pool);
    // Makes the tile `name` on this cell with the spawn-in effect; null when the name makes none.
    virtual Tile* Spawn(std::string_view name);
    // Starts this tile's spawn-in hop, puff and sounds; returns the hop.
    virtual std::shared_ptr<SpawnGfx> SetSpawn();
    // A burst of debris from the tile; no list means the library's particle sprite.
    virtual void CreateDebris(const Sprites* list = nullptr, const Sprites& setPieces = {});
    virtual void ApplyPower(bool /*power*/) {}
    virtual void CheckCovered() {}
    virtual void Hit(Tile* /*source*/, bool /*fatal*/) {}
    virtual std::string IdString() const { return id; }
    // A fixed set of tiles by address (compared, never read): sorted once, looked up without
    // hashing or allocating, as freeing a room's tiles asks it thousands of times.
    class TileSet {
      public:
        TileSet() = default;
        explicit TileSet(std::vector<const Tile*> tiles);
        size_t count(const Tile* t) const { return std::binary_search(tiles_.begin(), tiles_.end(), t) ? 1 : 0; }
        bool empty() const { return tiles_.empty(); }
        size_t size() const { return tiles_.size(); }
        auto begin() const { return tiles_.begin(); }
        auto end() const { return tiles_.end(); }

      private:
        std::vector<const Tile*> tiles_;
    };
    // The tiles in gone are about to be freed: drop every pointer this tile keeps to one of them.
    // The base drops its kill switch; kinds that keep more pointers drop theirs and call this.
    virtual void ForgetTiles(const TileSet& gone);
    // The hidden switch that this tile's death presses; despite its name it makes one on first use.
    virtual Switch* GetKillSwitch();
    // The camera target: the centre of the tile's cell. d is not used.
    virtual platform::Vec3 ToCam(Dir d = NONE) const;
    // The world anchor of the neighbouring cell in direction d; NONE is the tile's own cell.
    virtual platform::Vec3 ToPoint(Dir d) const;
    virtual platform::Vec3 ToPoint(BishopDirs::BDir d) const;
    virtual platform::Vec3 ToPoint(KingDirs::KDir d) const;
    // The same anchor in map pixels (y down).
    virtual platform::Vec3 ToMapPoint(Dir d) const;
    // Manhattan distance between the two cells.
    virtual int32_t DistTo(const Tile* t) const;

    // "(x,y) id: " and the id, for log lines.
    std::string ToString() const;
    // As a camera target: the cell's anchor and ToString.
    platform::Vec3 LookPoint() const override { return ToPoint(NONE); }
    std::string LookName() const override { return ToString(); }
    bool HasProp(Prop p) const;
    // Kill has run.
    bool Killed() const { return killed; }

    static std::string PrefixAndNumber(std::string_view name, int32_t& idN);

    // --- dressing of walls and floors ---

    // Despite its name it creates: gives a floor tile the soft shadow its walls cast, from the
    // walls up-left, above and to the left. With fadeDelay > 0 the shadow fades in after that
    // many frames.
    void GetWallShadow(int32_t fadeDelay);
    // After this tile changed, refreshes the wall shadows of the floors right, down-right and
    // below it.
    void CheckWallShadows();
    // Turns the tile into the wall `name` and re-skins it, keeping its sprite object.
    void SetAsWall(std::string_view name);
    // Overlays laid over a floor tile, each an extra sprite named after the overlay.
    void SetFog();
    // Clears fog the player or a friend stepped on; nothing when there is none.
    void RemoveFog();
    void SetOil(int32_t n);
    // Stealth cover; a wall under it opens into a passage. newSprite, when given, replaces the
    // tile's own sprite.
    void SetStealth(const platform::Sprite* newSprite);
    void SetPuddle();
    // A wall object: the cell becomes a plain wall (number 0) under the object's sprite.
    void SetWallObject(int32_t n);
    // Takes the first extra sprite whose object name begins with name off the tile: with
    // depthSorter it goes back to the pool, with anim its animation stops.
    void RemoveExtraGfx(std::string_view name, bool depthSorter, bool anim);
    // Gives the two floor-layer tiles beside cell p, across direction d, the sprite s: left and
    // right of it for UP and DOWN, above and below for RIGHT and LEFT.
    static void FlankPassage(Pos p, Dir d, const platform::Sprite* s);

    // Puts a sprite on a cell: at the cell's anchor plus the name's special offset, with the
    // rotation, mirrored when flippedX (the offset mirrored with it).
    static void PutAtTile(std::string_view name, platform::Node* placement, int32_t x, int32_t y,
                          platform::Rotation rotation, bool flippedX);

    // Conversions between cells and world points on a board as high as the controller's height.
    static platform::Vec3 PointAtTile(int32_t x, int32_t y);
    static platform::Vec3 PointAtTile(Pos p) { return PointAtTile(p.x, p.y); }
    static platform::Vec3 CamAtTile(Pos p);
    // A point given in cell fractions from the cell's centre; oy grows downward.
    static platform::Vec3 PointTileOffset(Pos p, float ox, float oy);
    // The cell under a map-pixel point (y down).
    static Pos TileAtPoint(platform::Vec3 v);
    // The mean anchor of the tiles; the list must not be empty.
    static platform::Vec3 AveragePosition(const std::vector<Tile*>& list);

    // --- fields ---
    int32_t itemNum = 0;
    bool active = true;
    std::string id;
    int32_t idN = 1;
    std::string name;
    Pos pos;
    Pos initPos;
    Prop prop = Prop::NONE;
    Dir dir = NONE;
    platform::Rotation rotation;
    bool flippedX = false;
    float zPos = 0;
    float yPos = 0;
    Team team = Team::ENEMY;
    Switch* killSwitch = nullptr;
    bool lookAt = false;
    // The tile left on this cell when this one is killed; empty for none.
    std::string spawned;
    std::shared_ptr<SpawnGfx> spawnGfx;
    int32_t roomId = 0;
    bool fadeKill = false;
    bool hitKill = false;
    // An effect driving the main sprite (an ease), run by the tile's owner.
    std::shared_ptr<Gfx> gfx;
    // The main sprite: its object (which is also its placement) and its drawable; none for
    // invisible tiles.
    platform::Node* spriteObj = nullptr;
    platform::SpriteRenderer* spriteRender = nullptr;
    Anim* anim = nullptr;
    std::vector<Anim*> extraAnims;
    std::vector<platform::SpriteRenderer*> extraRenderers;
    DepthSorter* depthSorter = nullptr;
    // Index for index with extraRenderers.
    std::vector<DepthSorter*> extraDepthSorters;
    platform::SpriteRenderer* shadowRender = nullptr;
    DepthSorter* shadowDepthSorter = nullptr;
    std::optional<std::string> layerKey;

  protected:
    // Shows sprite as the main sprite: makes the sprite object (named id + itemNum, depth sorted,
    // on layer "tile") or, when the tile has one, re-skins it and renames it keeping its "-sc"
    // serial; then gives the depth entry the tile's zPos.
    void PutMainSprite(const platform::Sprite* sprite);
    // The board height in cells that the conversions use.
    static int32_t BoardHeight();

  private:
    // Wall and floor ids get their flags; wide walls cover the cells to their right.
    void SetWallAndFloorProps();
    // Makes count wall cells to the right that behave as this wall and show nothing.
    void Expand(int32_t count);

    friend class Map;
    // The construction steps that need the whole object: looks, placement, allTiles, OnMade.
    void FinishConstruction(Map& owner);

    bool killed = false;
    bool named_ = false;     // made from a name, not the empty record
    bool wallAnim_ = false;  // `anim` is the one GetSprite made for an animated wall
    // The wall-shadow piece `shadowRender` shows, when GetWallShadow made it; -1 otherwise.
    int32_t wallShadowPiece_ = -1;
    std::string killedSpriteName_;
};

constexpr Tile::Prop operator|(Tile::Prop a, Tile::Prop b) {
    return Tile::Prop(uint32_t(a) | uint32_t(b));
}
constexpr Tile::Prop operator&(Tile::Prop a, Tile::Prop b) {
    return Tile::Prop(uint32_t(a) & uint32_t(b));
}
constexpr Tile::Prop operator^(Tile::Prop a, Tile::Prop b) {
    return Tile::Prop(uint32_t(a) ^ uint32_t(b));
}
constexpr Tile::Prop operator~(Tile::Prop a) {
    return Tile::Prop(~uint32_t(a));
}
constexpr Tile::Prop& operator|=(Tile::Prop& a, Tile::Prop b) {
    return a = a | b;
}
constexpr Tile::Prop& operator&=(Tile::Prop& a, Tile::Prop b) {
    return a = a & b;
}

inline bool Tile::HasProp(Prop p) const {
    return (prop & p) != Prop::NONE;
}

}  // namespace tc
