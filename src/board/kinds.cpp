// The board's own rows of the tile catalogue: walls, floors, markers and switches, which the
// board makes itself, and the kinds that have no class of their own. A row here without a
// factory makes a plain tile with its kind's name, looks and facing; a kind with a class has its
// row in the kinds file of the class's folder, with the factory filled in.
#include "board/catalogue.h"
#include "board/map.h"
#include "board/switch.h"

namespace tc {

namespace {

using L = Looks;
constexpr float OBJ = DrawConsts::OBJ_Z;
constexpr float FLAT = DrawConsts::FLAT_Z;

Tile* MakeSwitch(const KindRequest& r) {
    return Tile::map->Make<Switch>(r.name, r.x, r.y);
}

const KindRow kBoardKinds[] = {
    // --- switches ---
    {"SoftSwitch", "Switch", &MakeSwitch, Naming::KEEP, L::First(&Lib::softSwitch, FLAT, false)},
    {"HardSwitch", "Switch", &MakeSwitch, Naming::KEEP, L::First(&Lib::hardSwitch, FLAT, false)},
    {"SecretSwitch", "Switch", &MakeSwitch, Naming::KEEP, L::Blank(0)},

    // --- plain tiles: built into the walls, no shadow of their own ---
    {"Wall", "", nullptr, Naming::KEEP, {L::Pick::WALL, OBJ}},
    {"WallProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procWall, OBJ, false)},
    {"WallAProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procWallGroup1, OBJ, false)},
    {"WallBProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procWallGroup2, OBJ, false)},
    {"WallCProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procWallGroup3, OBJ, false)},
    {"WallDProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procWallGroup4, OBJ, false)},
    {"WallEProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procWallGroup5, OBJ, false)},
    {"WallFProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procWallGroup6, OBJ, false)},
    {"WallShortProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procWallShort, OBJ, false)},
    {"WallBorder", "", nullptr, Naming::KEEP, L::Nth(&Lib::procBorder, OBJ, false)},

    // --- floors ---
    {"Floor", "", nullptr, Naming::KEEP, {L::Pick::FLOOR, 0}},
    {"FloorShop", "", nullptr, Naming::KEEP, L::Nth(&Lib::shopFloor, 0, false)},
    {"FloorProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procFloor, 0, false)},
    {"FloorAProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procFloorGroup1, 0, false)},
    {"FloorBProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procFloorGroup2, 0, false)},
    {"FloorCProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procFloorGroup3, 0, false)},
    {"FloorDProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procFloorGroup4, 0, false)},
    {"FloorEProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procFloorGroup5, 0, false)},
    {"FloorFProc", "", nullptr, Naming::KEEP, L::Nth(&Lib::procFloorGroup6, 0, false)},

    // --- markers, placeholders and hidden switches: never seen ---
    {"", "", nullptr, Naming::KEEP, L::Blank(0)},
    {"-", "", nullptr, Naming::KEEP, L::Nothing()},
    {"KillSwitch", "", nullptr, Naming::KEEP, L::Nothing()},
    {"AreaSwitch", "", nullptr, Naming::KEEP, L::Nothing()},
    {"PauseSpawn", "", nullptr, Naming::KEEP, L::Nothing()},
    {"Explosion", "", nullptr, Naming::KEEP, L::Nothing()},
    {"BombSource", "", nullptr, Naming::KEEP, L::Nothing()},
};

}  // namespace

std::span<const KindRow> BoardKinds() {
    return kBoardKinds;
}

}  // namespace tc
