#pragma once
// The tile catalogue: the one place where a level-file name ("Wall12", "Skeleton", "Oil6")
// becomes a board object. Each row names a kind's id, the class it is made as, the factory that
// makes it, how its name is read and how it looks. The board's own rows (walls, floors, markers,
// switches, and the kinds without a class of their own) are in board/kinds.cpp; every folder that
// builds kinds lists its rows in one file of its own (actors/kinds.cpp, ...) and adds them when
// the game's wiring is installed. A row without a factory makes a plain tile with the kind's
// name and looks, and KindBuilt says so.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/looks.h"
#include "board/map.h"
#include "board/tile.h"

namespace tc {

// How a row treats a name and its number.
enum class Naming {
    KEEP,           // as written
    VARIANT2,       // no digits: a look or phase 1 or 2 is drawn and appended
    VARIANT3,       // no digits: 1 to 3 drawn and appended
    FACING,         // faces by n; without digits n is 1, facing up
    RANDOM_FACING,  // faces by n; without digits a facing is drawn and the name stays as it is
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
    // "Surprise": the entity it takes the place of (name is that entity's name).
    Tile* target = nullptr;
};

// Makes the tile on the current map (Tile::map, which is there whenever a factory is called).
// A kind's own arguments (a skull's race, a gold statue's flag) are bound into its factory.
using KindFactory = Tile* (*)(const KindRequest& request);

struct KindRow {
    std::string_view id;
    // The class the kind is made as; empty for plain tiles (walls, floors, markers).
    std::string_view cls;
    // Null while the class is not built: a plain tile with the kind's looks stands in.
    KindFactory make = nullptr;
    Naming naming = Naming::KEEP;
    Looks looks{};
};

// The usual factories: T(name, x, y), or T(name, x, y, facing), made on the current map.
template <typename T>
Tile* MakeKind(const KindRequest& r) {
    return Tile::map->Make<T>(r.name, r.x, r.y);
}
template <typename T>
Tile* MakeFacingKind(const KindRequest& r) {
    return Tile::map->Make<T>(r.name, r.x, r.y, r.facing);
}

// Adds rows; a row whose id is in the catalogue already replaces it.
void AddKinds(std::span<const KindRow> rows);
// The row of a kind id, or null.
const KindRow* FindKind(std::string_view id);
// Every row, in the order they were added.
std::vector<KindRow> KindRows();
// Puts back rows taken with KindRows (the wiring's save and restore).
void SetKindRows(std::vector<KindRow> rows);
// Every row of class cls makes its tiles with factory from now on (null: plain tiles). For
// tools and tests that stand in for a class; the wiring guard puts the rows back.
void SetClassFactory(std::string_view cls, KindFactory factory);
// The factory of the first row of class cls, or null.
KindFactory ClassFactory(std::string_view cls);

// Makes the tile named name on cell (x, y) of the current map for the given layer (installed as
// Tile::CreateTile). Null when the id only marks or changes something that exists (level
// control, surface and area ids), or when there is no map. A kind the catalogue does not know
// makes a plain tile.
Tile* CreateTile(std::string_view name, int32_t x, int32_t y, std::optional<std::string_view> layerKey);

// Whether the game knows the kind id ("Wall", "Skeleton", "Oil"): a catalogue row, or a mark or
// surface id.
bool KnownId(std::string_view id);
// Whether the kind is made as its own class; false for a row whose class has no factory yet
// (and for unknown ids).
bool KindBuilt(std::string_view id);
// The class a catalogue row makes its kind as ("Monster" for "SkeletonGold"); empty for ids
// that make plain tiles or none.
std::string_view KindClass(std::string_view id);

// Every id KnownId accepts, sorted.
std::vector<std::string> KnownIds();

// The board's own rows (board/kinds.cpp): walls, floors, markers, switches, and every kind
// without a class of its own. The catalogue starts with them.
std::span<const KindRow> BoardKinds();

}  // namespace tc
