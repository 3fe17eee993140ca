#pragma once
// The board of one game: its size, its layers of tiles keyed by cell, the occupancy tables that
// movement rules consult, the lists of actors and targets the turn engine walks, and the
// per-cell tables of step triggers, area switches, danger and walk distance. The map owns its
// tiles and animations; its lists hold plain pointers into them. Tiles live as long as the map,
// except those it is told to free (FreeTiles: a removed room's), which every list lets go of
// first.
//
// Every cell-keyed table is a CellMap (cell_map.h).
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "board/cell_map.h"
#include "board/tile.h"
#include "core/oblong.h"
#include "core/pos.h"
#include "gfx/anim.h"
#include "gfx/ground.h"
#include "gfx/lib.h"
#include "platform/assets.h"
#include "platform/math.h"
#include "platform/node.h"

namespace pugi {
class xml_node;
}

namespace tc {

class Actor;
class Gfx;
class Map;
class Switch;
struct LevelReport;

// A callback bound to one object and one handler. Two are equal when they are bound to the same
// object and the same handler, so whoever registered one removes it by making it again:
//   map.RemoveStepTrigger(pos, Map::StepTrigger::Of<&Coin::StepTrigger>(this));
template <typename... Args>
class BoundCall {
  public:
    using Handler = void (*)(void* self, Args... args);

    constexpr BoundCall() = default;
    constexpr BoundCall(void* self, Handler handler) : self_(self), handler_(handler) {}
    template <auto Member, typename C>
    static BoundCall Of(C* obj) {
        return BoundCall(static_cast<void*>(obj), &Thunk<Member, C>);
    }

    void operator()(Args... args) const {
        if (handler_) handler_(self_, args...);
    }
    explicit operator bool() const { return handler_ != nullptr; }
    void* self() const { return self_; }
    friend bool operator==(const BoundCall&, const BoundCall&) = default;

  private:
    template <auto Member, typename C>
    static void Thunk(void* self, Args... args) {
        (static_cast<C*>(self)->*Member)(args...);
    }

    void* self_ = nullptr;
    Handler handler_ = nullptr;
};

// The rules of other parts of the game that building a map and flooding it call. The part that
// owns a rule installs it (engine/wiring.h); a rule that is not installed is skipped. Wiring, not
// run state: a process reset leaves it as it is.
struct MapSeams {
    // An actor's `stealthed` count; 0 for a tile that is no actor (the actor base).
    int32_t (*stealthed)(const Tile& t) = nullptr;
    // Marks the cells an enemy actor threatens next turn; the rule skips inactive actors.
    void (*setDanger)(Actor& a) = nullptr;
    // The endless generator takes the map and makes the first room around cell (0, 0).
    void (*createFirstRoom)(Map& map) = nullptr;
    // What a kind does with the points of its "path" element, by kind id ("Snake": its path).
    std::unordered_map<std::string, void (*)(Tile& t, std::string_view pts)> pathUses;
    // A teleport pad's target.
    void (*setTeleTarget)(Tile& pad, Tile& target) = nullptr;
    // The endless generator's lists of the fades that bring the newest room in (wall shadows)
    // and take the oldest out (tiles killed fading); it finishes them when it builds a room.
    void (*roomFadeIn)(const std::shared_ptr<Gfx>& fade) = nullptr;
    void (*roomFadeOut)(const std::shared_ptr<Gfx>& fade) = nullptr;
    // The tiles in gone are about to be freed: the parts above the board drop them from what
    // they keep of the map (the actor lists).
    void (*forgetTiles)(Map& map, const Tile::TileSet& gone) = nullptr;
};

class Map : public Ground {
  public:
    // The background kind of a level; it picks the camera colour, the shadows and the overlay.
    using Back = tc::Back;

    // SCALE (world units per cell) comes from Ground.
    static constexpr float INV_SCALE = 0.0625f;
    // Added per ring of the walk-distance flood; trail cells only reorder cells within a ring.
    static constexpr int32_t AI_TRAIL_MAX = 10;
    static constexpr int32_t AI_TRAIL_PLAYER = 4;
    static constexpr int32_t AWAKE_RADIUS = 4;
    static constexpr int32_t AWAKE_OUTER_RADIUS = 5;
    // The largest side of a level board, in cells.
    static constexpr int32_t MAX_SIDE = 4096;
    // The largest level board, in cells (a 512 x 512 board; the tutorial levels are far smaller).
    static constexpr int64_t MAX_CELLS = 512 * 512;

    // The camera background of each background kind.
    static constexpr std::array<platform::Color, 6> backCol{{
        {82 / 255.f, 43 / 255.f, 93 / 255.f, 1},
        {13 / 255.f, 52 / 255.f, 13 / 255.f, 1},
        {21 / 255.f, 29 / 255.f, 135 / 255.f, 1},
        {103 / 255.f, 0 / 255.f, 3 / 255.f, 1},
        {46 / 255.f, 0 / 255.f, 102 / 255.f, 1},
        {60 / 255.f, 63 / 255.f, 23 / 255.f, 1},
    }};

    using Layer = CellMap<Tile*>;
    // Called with the tile that enters or leaves a cell.
    using StepTrigger = BoundCall<Tile*, bool>;
    // Whether a flood may spread into a tile, told the ring it arrives on.
    using FloodQualify = std::function<bool(Tile* t, int32_t dist)>;
    using PurchaseListener = BoundCall<>;

    // A blank board of the given size: no level, no tiles. It becomes the tiles' map and gives
    // the controller its size.
    Map(int32_t width, int32_t height);
    // Builds a game's board: from the level file in the tutorial mode (no level: the test level
    // under assets), or from the generator's first room when procedural. Problems with the
    // level file are logged, one line each, and also put in report when one is given.
    Map(const platform::TextAsset* level, bool procedural, const platform::Assets* assets = nullptr,
        LevelReport* report = nullptr);
    virtual ~Map();
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Makes map the board every tile and effect sees (null: none).
    static void SetCurrent(Map* map);

    // --- what falling debris asks of the board ---
    float PixelHeight() const override { return pixelHeight; }
    bool Solid(Pos cell) const override;
    bool OpenFloor(Pos cell) const override;
    bool HasFloor(Pos cell) const override { return TileAt(cell) != nullptr; }

    // Makes a tile of kind T owned by this map and finishes its construction (looks, placement,
    // allTiles, the kind's own registration). Every tile of the board is made this way.
    template <typename T, typename... Args>
    T* Make(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* t = owned.get();
        tileStore_.push_back(std::move(owned));
        t->FinishConstruction(*this);
        return t;
    }

    // --- layers and occupancy ---

    // Reads one run-length layer ("-:3,Floor:2,Wall5%") into the layer of that key.
    void ReadLayerXml(std::string_view layerXml, std::string_view layerKey);
    // Despite its name it clears: forgets which coins of the level were collected.
    static void GetCollected();
    // Removes t from the floor layer when it is the tile there (anything else on its cell stays);
    // with replaceWithBlank a new "-" tile takes its place.
    void RemoveTile(Tile* t, bool replaceWithBlank);
    // The floor-layer tile at p, or null.
    Tile* TileAt(Pos p) const;
    // The solid object on p, or the one moving into p this turn.
    Tile* GetEntity(Pos p) const;
    // A tile of id "Player" stands on the entity layer.
    bool HasPlayer() const;
    // Something stands on p, or p is a wall.
    bool Hidden(Pos p) const;
    // Between world and map-pixel space (y flipped over the board's height).
    platform::Vec3 ScreenVec(platform::Vec3 v) const;

    // An animation of a sprite drawable over scenes, starting with the scene sceneSet; with
    // delayScene > 0 the sprite shows the blank sprite for that many frames first. It joins
    // `anims`.
    Anim* AddAnim(platform::SpriteRenderer* renderer, DepthSorter* depthSorter, const SceneSet* scenes,
                  std::optional<std::string_view> sceneSet, bool destroyOnFinish, int32_t delayScene);
    // A one-shot animation on a new sprite at world point v that gives its sprite back when done.
    Anim* TempAnim(platform::Vec3 v, std::string_view name, const SceneSet* scenes,
                   std::optional<std::string_view> sceneSet, int32_t delayScene, bool depthSorted, float zPos,
                   std::string_view layer);
    // Frees an animation that nothing plays any more: it leaves `anims` and is destroyed.
    void ReleaseAnim(Anim* a);
    // How many animations the map holds (played or not).
    size_t AnimCount() const { return animStore_.size(); }
    // Frees killed tiles that are out of play for good (a removed room's). First every list and
    // cell table of the map drops them, every tile the map still holds forgets them
    // (Tile::ForgetTiles) and so do the parts above the board (seams.forgetTiles). A tile that is
    // not killed, or not this map's, stays. Returns how many tiles were freed.
    size_t FreeTiles(std::span<Tile* const> dead);
    // How many tiles the map holds (live or killed).
    size_t TileCount() const { return tileStore_.size(); }
    // Calls f with every tile the map holds, live or killed, in creation order.
    template <typename F>
    void ForEachTile(F&& f) const {
        for (const auto& t : tileStore_) f(*t);
    }
    // Tells every purchase listener, last first; a listener may remove itself.
    void Purchase();

    // --- walk distances, floods and step triggers ---

    // Rebuilds walkDist: a breadth-first flood from the cells of the tiles in list over open
    // floor, 10 per ring, through occupants that carry a flag of ignore, limited to the awake
    // window in the endless mode; then the trail (oldest first) makes the cells behind the
    // player slightly cheaper.
    void FillWalkDist(std::span<Tile* const> list, Tile::Prop ignore, std::span<const Pos> trail = {});
    // A ring-by-ring flood over table (the floor layer when null) from the cells of list,
    // spreading where qualified agrees; returns the number of rings.
    int32_t FloodTiles(std::span<Tile* const> list, const FloodQualify& qualified,
                       const Layer* table = nullptr);
    void AddStepTrigger(Pos p, StepTrigger call);
    // Removes the first trigger equal to call from p's list; with no call, or when the list
    // holds one entry, the whole list goes.
    void RemoveStepTrigger(Pos p, StepTrigger call = {});
    // Calls every trigger of p's list in order with (t, entering). The list is read before the
    // first call, so a trigger may remove itself.
    void FireStepTriggers(Pos p, Tile* t, bool entering);
    // Turns the area numbers of the "area" layer into one switch per connected region.
    void CreateAreaSwitchList();
    // The last cell reached stepping from p in dir over floors with a flag of walkable that no
    // one stands on or is moving into; p itself when the first step fails.
    Pos TravelTo(Pos p, Tile::Dir dir, Tile::Prop walkable) const;

    // --- fields ---
    int32_t width = 0;
    int32_t height = 0;
    float pixelHeight = 0;
    float pixelWidth = 0;
    // Only in the endless mode: the 9 x 9 window around the player outside which enemies get
    // no walk distance. Actors hold it by pointer; it moves with the player.
    std::unique_ptr<Oblong> awakeRect;
    // The level file the map was read from.
    std::optional<platform::TextAsset> data;
    Back background = Back::DUNGEON;
    platform::SpriteRenderer* overlay = nullptr;
    // "background", "tile", "entity", "levelControl": cell -> tile.
    std::map<std::string, Layer> layers;
    // The "tile" layer, the floor layer: floors and walls.
    Layer& tiles;
    CellMap<int32_t> walkDist;
    Layer occupied;
    Layer airOccupied;
    Layer reserved;
    std::vector<Actor*> enemyActors;
    std::vector<Actor*> playerActors;
    std::vector<Tile*> playerTargets;
    std::vector<Tile*> enemyTargets;
    // Every frame animation of the board; the frame loop drops inactive ones.
    std::vector<Anim*> anims;
    std::vector<Tile*> coverable;
    CellMap<std::vector<StepTrigger>> stepTriggers;
    // Every live tile made for a layer, in creation order.
    std::vector<Tile*> allTiles;
    // While loading, the area number of each area cell; afterwards the index of its switch in
    // areaSwitchList.
    CellMap<int32_t> areaSwitches;
    std::vector<Switch*> areaSwitchList;
    CellMap<bool> dangerMap;
    std::vector<PurchaseListener> purchaseListeners;
    // Orders actor lists; the actor base sets it.
    std::function<bool(const Actor*, const Actor*)> actorSort;
    bool lockX = false;
    bool lockY = false;
    int32_t roomCount = 0;
    // Cells of the level's checkpoints; actors avoid them.
    std::unordered_set<Pos> checkpoints;

    // --- class-level ---
    static inline bool firstPlay = true;
    // Where the player starts a retry: the current checkpoint.
    static inline Pos playerStart{};
    static inline platform::Vec3 camStart{};
    static inline Tile::Dir startDir = Tile::DOWN;
    static inline bool loadCheckpoint = false;
    static inline std::string name;
    static inline std::unordered_map<Pos, bool> collected;
    static inline bool procedural = false;
    // Installed by the other parts of the game; see MapSeams.
    static inline MapSeams seams;

    // Puts the class-level fields (not the seams) back to how a fresh process has them.
    static void ResetClassState();

  private:
    // Construction steps shared by both constructors: a fresh board that the tiles see.
    void Begin(bool procedural);
    void LoadLevel(const platform::TextAsset* level, const platform::Assets* assets);
    // The steps of LoadLevel (level_loader.cpp), in the order it takes them.
    // The level's text (the test level under assets when there is none); false when it is missing.
    bool TakeLevelText(const platform::TextAsset* level, const platform::Assets* assets);
    // The "level" element's attributes: name, background, board size, locks; then the report.
    void ReadLevelAttributes(const pugi::xml_node& lv);
    int32_t ReadBackgroundAttribute(const pugi::xml_node& lv);
    // Sets width and height and sizes the board (and the controller) to them.
    void ReadBoardSize(const pugi::xml_node& lv);
    int32_t ReadBoardSide(const pugi::xml_node& lv, const char* attr);
    bool ReadFlagAttribute(const pugi::xml_node& lv, const char* attr);
    // "path" and "conn" children are remembered as they are read, and applied once every layer
    // is in.
    using RememberedPaths = std::vector<std::pair<Tile*, std::string>>;  // in the order first remembered
    using RememberedConns = std::vector<std::pair<Tile*, Tile*>>;        // (slave, master)
    void ReadLevelChildren(const pugi::xml_node& lv, RememberedPaths& paths, RememberedConns& conns);
    void RememberPath(const pugi::xml_node& child, RememberedPaths& paths);
    void RememberConnection(const pugi::xml_node& child, RememberedConns& conns);
    void ApplyRememberedPaths(const RememberedPaths& paths);
    void ApplyRememberedConnections(const RememberedConns& conns);
    void CastWallShadows();
    void BuildEndless();
    void SetBackground(int32_t back, bool withOverlay);
    // Sizes the floor layer's array to the board, so the flood runs over exactly its cells. A
    // board larger than any level is left to grow as tiles arrive.
    void ReserveBoard();
    // One line naming the level file and the problem: logged, and put in the report.
    void Problem(const std::string& what);
    // The tile a "path" or "conn" names at (x, y): the floor tile, or the entity over a plain
    // floor or no floor.
    Tile* LookupTile(Pos p) const;

    std::vector<std::unique_ptr<Tile>> tileStore_;
    std::unordered_map<const Anim*, std::unique_ptr<Anim>> animStore_;

    // Loading state.
    LevelReport* report_ = nullptr;
    std::string source_;  // the level file's path, for problem lines
    bool areaListBuilt_ = false;
    std::unordered_set<std::string> reportedUnknown_;  // unknown ids already reported

    // The walk-distance flood over the floor layer's array, and the same flood cell by cell for
    // a floor layer that has cells outside its array.
    void FloodDense(Tile::Prop ignore, const Oblong* window);
    void FloodSparse(Tile::Prop ignore, const Oblong* window);

    // Flood scratch, kept between turns so the floods do not allocate.
    std::vector<Pos> seeds_;
    std::vector<Pos> queue_;
    struct FloodCell {
        int32_t open;   // index into open_, which has a closed border one cell wide
        int32_t field;  // index into walkDist's array
    };
    std::vector<FloodCell> cellQueue_;
    std::vector<uint8_t> open_;
    CellMap<uint8_t> closed_;
};

}  // namespace tc
