#pragma once
// The tile catalogue: the one place where a level-file name ("Wall12", "Skeleton", "Oil6")
// becomes a board object. Each row of the catalogue names the class its kind is made as and the
// arguments that class gets; the class registers its factory under its own name. A row whose
// class has no factory yet makes a plain tile with the kind's name and looks, and KindBuilt
// says so.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/tile.h"

namespace tc {

// Constructor arguments that catalogue rows hand to their classes.
enum class Race { SKULL, SLIME };
enum class FriendType { STILL, RUNNER, FIGHTER };
enum class FollowerType { KEY, KEY_WOOD, SHIELD, SHIELD_WOOD };

struct KindArgs {
    Tile::Prop extra = Tile::Prop::NONE;            // Monster, Splitter: flags on top of the kind's own
    Race race = Race::SKULL;                        // Monster
    FriendType friendType = FriendType::STILL;      // Friend
    FollowerType followerType = FollowerType::KEY;  // Follower
    bool key = false;                               // Friend, PlayerPush: carries a key
    bool wood = false;                              // Crate
    bool solid = false;                             // Brick, Bomb
};

// What a class factory is asked to make.
struct KindRequest {
    // The tile's name; a random variant ("Slime" -> "Slime2") is already appended.
    std::string name;
    std::string id;  // the kind id
    // The number: the name's, or for a random facing the one drawn (the name keeps no digits).
    int32_t n = 1;
    int32_t x = 0;
    int32_t y = 0;
    std::optional<std::string_view> layerKey;
    // Rows that face a way: from n (1 UP, 2 RIGHT, 3 DOWN, 4 LEFT; NONE above 4); the player
    // gets the map's start facing.
    Tile::Dir facing = Tile::NONE;
    KindArgs args;
    // "Surprise": the entity it takes the place of (name is that entity's name).
    Tile* target = nullptr;
};

using KindFactory = Tile* (*)(const KindRequest& request);

// A class registers the factory of its kind under its class name ("Monster", "Player",
// "Surprise"); the rows naming that class then use it. Registering again replaces it, and
// null takes it away. The "Switch" class is registered from the start.
void RegisterKind(std::string_view className, KindFactory factory);
// The factory a class registered, or null.
KindFactory RegisteredKind(std::string_view className);

// Makes the tile named name on cell (x, y) of the current map for the given layer (installed as
// Tile::CreateTile). Null when the id only marks or changes something that exists (level
// control, surface and area ids), or when there is no map. A kind the catalogue does not know
// makes a plain tile.
Tile* CreateTile(std::string_view name, int32_t x, int32_t y, std::optional<std::string_view> layerKey);

// Whether the game knows the kind id ("Wall", "Skeleton", "Oil"): a catalogue row, a mark or
// surface id, a wall or floor id, or an id the looks table dresses.
bool KnownId(std::string_view id);
// Whether the kind is made as its own class; false for a row whose class has no factory yet
// (and for unknown ids).
bool KindBuilt(std::string_view id);
// The class a catalogue row makes its kind as ("Monster" for "SkeletonGold"); empty for ids
// that make plain tiles or none.
std::string_view KindClass(std::string_view id);

// Every id KnownId accepts, sorted.
std::vector<std::string> KnownIds();

}  // namespace tc
