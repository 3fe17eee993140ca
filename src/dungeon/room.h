#pragma once
// The endless dungeon's room generator. A room is a rectangle of floor ringed by a border wall,
// carved when the player breaks a gate (the first one when the endless map is made): random
// inner walls and pits, guaranteed paths from the entrance through a junction to every exit,
// then loot, threats, utilities and breakable walls on the cells still reachable, each kind
// drawn from weighted tables that shift room by room. Every fourth room one exit opens onto a
// shop (dungeon/closet.h). At most two generated rooms live at once: building a third fades the
// oldest out. Every random choice comes from Rng in a fixed order, so a seed and a sequence of
// moves always give the same rooms.
//
// The run's difficulty is class-level state of Room: Create starts it on a new run and sizes
// each room, IncrementRoom raises it when the advancing gate is broken.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/map.h"
#include "board/room_plan.h"
#include "board/tile.h"
#include "core/oblong.h"
#include "core/pos.h"

namespace tc {

class Closet;
class Gate;
class Gfx;

// What a room asks of the parts above it.
struct RoomSeams {
    // A room was counted: the run's room score goes up by one and the score texts refresh.
    void (*roomScored)() = nullptr;
    // The room count reached a number that unlocks an achievement (3, 6, 9, 12).
    void (*roomAchievement)(int32_t roomCount) = nullptr;
    // Gives a spawner its delay between spawns (the spawner's own rule).
    void (*spawnDelay)(Tile& spawner, int32_t delay) = nullptr;
};

class Room : public TileDirs {
  public:
    static constexpr int32_t INIT_WIDTH = 9;
    static constexpr int32_t INIT_HEIGHT = 11;
    static constexpr int32_t MAX_WIDTH = 16;
    static constexpr int32_t MAX_HEIGHT = 18;
    static constexpr int32_t SHOP_WIDTH = 7;
    static constexpr int32_t SHOP_HEIGHT = 7;
    static constexpr int32_t SHOP_INTERVAL = 4;
    static constexpr float BREAK_WALL_RATIO = 0.1f;
    static constexpr int32_t RANGE_MASK = 7;
    static constexpr std::string_view RESERVED = "X";
    // The two path loops stop after this many steps whatever happens.
    static constexpr int32_t PATH_STEPS = 202;
    // A spawner or trap pot gives up looking for a kind it may hold after this many draws.
    static constexpr int32_t ROLL_SPAWN_TRIES = 102;

    static constexpr std::array<std::string_view, 6> GROUP_NAMES{"A", "B", "C", "D", "E", "F"};
    // Weights of the floor and inner-wall sprite numbers 0, 1, 2, ... by group.
    static const std::array<std::vector<float>, 6> FLOOR_WEIGHTS;
    static const std::array<std::vector<float>, 6> WALL_WEIGHTS;

    static constexpr size_t THREAT_COUNT = 22;
    static constexpr std::array<std::string_view, THREAT_COUNT> THREATS{
        "Slime",   "Turner",  "Skeleton",     "Flame",         "TurnerTough", "TurnerPush",
        "Hopper",  "Bishop",  "Spawner",      "Turret",        "Ghost",       "Snake",
        "SkeletonPush", "BreakableTrap", "Splitter", "Mokujin", "King",        "TurnerTougher",
        "Walker",  "Puddler", "Shroomer",     "SkeletonBomb"};
    static constexpr std::array<float, THREAT_COUNT> THREAT_WEIGHT_INIT{
        2, 1, 0, 0, -1, -2, -3, -4, -5, -5, -6, -7, -8, -11, -4, -10, -9, -12, 0, -13, -8, -10};
    static constexpr std::array<float, THREAT_COUNT> THREAT_WEIGHT_DECAY{
        0, 0, 0, 0, 0, 1, 0, 0, 1.5f, 1.5f, 1.5f, 1, 1, 1.5f, 1, 1, 1, 1, 0, 1, 1, 1};
    // How many of a kind one room may hold; 0 for no limit.
    static constexpr std::array<int32_t, THREAT_COUNT> THREAT_MAX{
        0, 0, 0, 0, 0, 4, 0, 0, 2, 2, 2, 2, 2, 0, 0, 3, 4, 4, 0, 4, 2, 3};
    // The kinds a spawner or a trap pot may hold.
    static constexpr std::array<std::string_view, 9> SPAWNER_LEGAL{
        "Slime", "Turner", "Skeleton", "TurnerTough", "TurnerPush", "Hopper", "Bishop", "Ghost", "SkeletonPush"};
    // The kinds placed where an inner wall was planned.
    static constexpr std::array<std::string_view, 2> WALL_ENTITY{"Chest", "Turret"};

    static constexpr std::array<std::string_view, 3> UTILS{"Breakable", "Bomb", "Fighter"};
    static constexpr std::array<float, 3> UTIL_WEIGHT_INIT{2, -2, -3};
    static constexpr std::array<float, 3> UTIL_WEIGHT_DECAY{0, 0.5f, 1};

    static constexpr std::array<std::string_view, 9> LOOT{"Coin",     "BreakableLoot", "Runner",
                                                          "Villager", "Chest",         "Mimic",
                                                          "SplitterGold", "TurnerGold", "SkeletonGold"};
    static constexpr std::array<float, 9> LOOT_WEIGHT_INIT{1, 0, -2, -2, -3, -4, -5, -6, -7};

    // The ramp: start, step per counted room and cap of each ratio (threatTotal falls).
    static constexpr float WALL_RATIO_INIT = 0.2f, WALL_RATIO_INC = 0.005f, WALL_RATIO_MAX = 0.3f;
    static constexpr float THREAT_RATIO_INIT = 0.18f, THREAT_RATIO_INC = 0.005f, THREAT_RATIO_MAX = 0.3f;
    static constexpr float UTIL_RATIO_INIT = 0.12f, UTIL_RATIO_INC = 0.005f, UTIL_RATIO_MAX = 0.15f;
    static constexpr float THREAT_TOTAL_INIT = 0.8f, THREAT_TOTAL_DEC = 0.02f, THREAT_TOTAL_MIN = 0.6f;
    static constexpr float WEAPON_DROP_INIT = 0, WEAPON_DROP_INC = 0.1f, WEAPON_DROP_MAX = 1.0f;

    // Builds a room (see room.cpp for its steps). player: the player's cell; entrance: the broken
    // gate's cell ((0, 0) for the first room); tiles: the map's floor layer, changed in place;
    // dir: the broken gate's facing, NONE for the first room; current: the gate's room.
    Room(Pos player, Pos entrance, int32_t width, int32_t height, Map::Layer& tiles, Dir dir, Room* current);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // Sizes and builds the next room and appends it to `rooms`; with dir NONE a new run starts.
    static Room* Create(Pos player, Pos entrance, Map::Layer& tiles, Dir dir, Room* current);
    // Counts a room and raises the difficulty (the advancing gate, before Create).
    static void IncrementRoom();

    // A plan holding "" for every interior cell, row by row from the top.
    RoomPlan InitStringMap() const;
    // The cells reachable from junction over the plan that are free to plant on, and in walls
    // the planned wall cells next to the reachable area.
    std::vector<Pos> GetFree(Pos junction, const RoomPlan& plan, std::vector<Pos>& walls) const;
    // One step of a path from p toward dest, staying strictly inside the border.
    Pos WalkTo(Pos p, Pos dest, int32_t stepCount, Dir& currentDir) const;
    // Plants item on a random cell of spaces, which leaves the list; nothing for an empty list.
    static void PlantItem(std::vector<Pos>& spaces, std::string_view item, RoomPlan& plan);
    // A weighted draw of a name; the caller's weights decay, and reach 0 at a kind's limit.
    static std::string_view GetItem(std::span<const std::string_view> names, std::span<float> weights,
                                    std::span<const float> decay = {}, std::span<int32_t> counts = {},
                                    std::span<const int32_t> limits = {});
    // The monster a spawner or trap pot holds.
    static std::string RollSpawn(std::span<float> threatWeights);
    static std::vector<float> PositiveArrayCopy(std::span<const float> source);
    // The flood callback that raises a new tile 2 frames per step from the entrance.
    static bool AddToSpawns(Tile* t, int32_t dist);
    // A spawner holding a slow kind waits delay turns between spawns.
    static void SpawnDelay(Tile& spawner, int32_t delay);
    // Puts a plan's entry on its cell p: a wall kind turns floor into that wall; any other kind
    // is made on the entity layer, a spawner or trap pot drawing what it holds from
    // threatWeights. The new entity, or null for a wall or a kind that made nothing.
    static Tile* MakeEntity(Tile& floor, Pos p, const std::string& entry, std::span<float> threatWeights);
    bool Contains(Pos p) const;
    Oblong Rect() const { return Oblong(x, y, width, height); }

    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::unordered_map<Pos, Tile*> roomTiles;
    std::unique_ptr<Closet> closet;

    // What the build left, for tests and the harness: the exits in order, the farthest exit's
    // index, the shop exit's index (-1 for none), the junction, the gates made, the plan.
    std::vector<Pos> exits;
    int32_t farthest = -1;
    int32_t shopExit = -1;
    Pos junction;
    std::vector<Gate*> gates;
    RoomPlan plan;

    // --- class-level run state ---
    static inline int32_t roomCount = 0;
    static inline int32_t idsUsed = 0;
    static inline bool bling = false;
    static inline bool shoppingTime = false;
    static inline std::vector<float> threatWeights;
    static inline std::vector<float> utilWeights;
    static inline std::vector<float> lootWeights;
    static inline float wallRatio = WALL_RATIO_INIT;
    static inline float threatRatio = THREAT_RATIO_INIT;
    static inline float threatTotal = THREAT_TOTAL_INIT;
    static inline float utilRatio = UTIL_RATIO_INIT;
    // The live rooms, oldest first.
    static inline std::vector<Room*> rooms;
    static inline std::vector<std::shared_ptr<Gfx>> fadeIns;
    static inline std::vector<std::shared_ptr<Gfx>> fadeOuts;
    // Every room of the run still needed: a gate may outlive the room list's entry for its room.
    // A removed room is freed once no tile of the map is a gate of it.
    static inline std::vector<std::unique_ptr<Room>> roomStore;
    // The tiles the last removal killed (every killed tile on the removed cells). The next
    // removal frees them: by then their fades have ended.
    static inline std::vector<Tile*> removedTiles;
    static inline RoomSeams seams;

    // The weapon-drop chance chests read (it lives with the chests).
    static float& WeaponDrop();
    // Puts the class-level state (not the seams) back to how a fresh process has it.
    static void ResetClassState();

  private:
    bool Inside(Pos p) const { return p.x > x && p.x < x + width - 1 && p.y > y && p.y < y + height - 1; }
    static std::vector<Tile*> LayerTilesOf(const std::vector<Room*>& list);
    void FinishFades();
    void RemoveOldest(int32_t r, Room* current);
    // Frees the tiles of the last removal and the rooms that no tile refers to any more.
    static void FreeRemoved(Map& map);
    void LayTiles(Map::Layer& tiles, int32_t group, Map::Layer& newTiles);
    void LayExits(Map::Layer& tiles, int32_t group, Dir dir, Pos entrance);
    void CutPaths(Pos entrance, int32_t m);
    void PlantLoot(std::vector<Pos>& free, std::vector<Pos>& walls);
    std::vector<float> PlantThreats(std::vector<Pos>& free, std::vector<Pos>& walls);
    void PlantUtilities(std::vector<Pos>& free, std::vector<Pos>& walls);
    void MakeEntities(Map::Layer& tiles, Map::Layer& newTiles, std::vector<float>& threatWeightsLeft,
                      bool first);
    void Rise(Map::Layer& tiles, Map::Layer& newTiles, Pos entrance, Dir dir);
};

}  // namespace tc
