#pragma once
// The tile catalogue: the one place where a level-file name ("Wall12", "Skeleton", "Oil6")
// becomes a board object. Every row of the catalogue calls the factory of its kind; kinds whose
// classes are not built yet make a plain tile with the kind's id and looks, and say so through
// KindBuilt.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

class Tile;

// Makes the tile named name on cell (x, y) of the current map for the given layer, through the
// catalogue (installed as Tile::CreateTile). Null when the catalogue does not know the id (the
// caller skips it).
Tile* CreateTile(std::string_view name, int32_t x, int32_t y, std::string_view layerKey);

// Whether the catalogue knows the kind id ("Wall", "Skeleton"), and whether that kind's own class
// is built yet (false: it is made as a plain tile for now).
bool KnownId(std::string_view id);
bool KindBuilt(std::string_view id);

// A kind's class registers its factory here; the catalogue row then uses it.
using KindFactory = Tile* (*)(std::string_view name, int32_t x, int32_t y, std::string_view layerKey);
void RegisterKind(std::string_view id, KindFactory factory);

// Every id the catalogue knows, sorted.
std::vector<std::string> KnownIds();

}  // namespace tc
