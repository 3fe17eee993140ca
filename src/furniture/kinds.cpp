// The furniture kinds of the tile catalogue: one row per level-file id, naming the class, the
// factory, how the name is read and the looks.
#include "furniture/kinds.h"

#include "board/catalogue.h"
#include "board/map.h"
#include "furniture/checkpoint.h"
#include "furniture/door.h"
#include "furniture/exit.h"
#include "furniture/gate.h"
#include "furniture/lock.h"
#include "furniture/surprise.h"
#include "furniture/telepad.h"

namespace tc {

namespace {

using L = Looks;
constexpr float OBJ = DrawConsts::OBJ_Z;
constexpr float FLAT = DrawConsts::FLAT_Z;

// A surprise takes the place of the entity the level marked.
Tile* MakeSurprise(const KindRequest& r) {
    return Tile::map->Make<Surprise>(r.name, r.x, r.y, r.target);
}

const KindRow kFurnitureKinds[] = {
    {"Door", "Door", &MakeKind<Door>, Naming::KEEP, L::OneByN(&Lib::doorUp, &Lib::doorDown, FLAT)},
    {"Lock", "Lock", &MakeKind<Lock>, Naming::KEEP, L::One(&Lib::lockUp, OBJ, false)},
    {"Exit", "Exit", &MakeKind<Exit>, Naming::KEEP, L::One(&Lib::exit, FLAT, false)},
    {"Checkpoint", "Checkpoint", &MakeKind<Checkpoint>, Naming::KEEP, L::First(&Lib::checkpoint, FLAT, false)},
    // Made by the room generator (Gate::Create); one read from a level file faces as it is.
    {"Gate", "Gate", &MakeKind<Gate>, Naming::KEEP, L::One(&Lib::gateSide, OBJ, false)},
    {"TelePad", "TelePad", &MakeKind<TelePad>, Naming::KEEP, L::First(&Lib::telepad, 1, false)},
    // Takes the place of the entity under its mark (see CreateTile); never seen itself.
    {"Surprise", "Surprise", &MakeSurprise, Naming::KEEP, L::Nothing()},
};

}  // namespace

void RegisterFurnitureKinds() {
    AddKinds(kFurnitureKinds);
    Map::seams.setTeleTarget = [](Tile& pad, Tile& target) {
        if (auto* p = dynamic_cast<TelePad*>(&pad)) p->SetTarget(&target);
    };
    Map::seams.pathUses["Surprise"] = [](Tile& t, std::string_view pts) {
        if (auto* s = dynamic_cast<Surprise*>(&t)) s->pathData = std::string(pts);
    };
}

}  // namespace tc
