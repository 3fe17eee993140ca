#include "board/catalogue.h"

#include <algorithm>
#include <set>

#include "board/controller.h"
#include "board/id_tables.h"
#include "board/map.h"
#include "board/prefix.h"
#include "board/switch.h"
#include "core/rng.h"

namespace tc {

namespace {

using Prop = Tile::Prop;

// How a row treats a name and its number.
enum class Naming {
    KEEP,           // as written
    VARIANT2,       // no digits: a look or phase 1 or 2 is drawn and appended
    VARIANT3,       // no digits: 1 to 3 drawn and appended
    FACING,         // faces by n; without digits n is 1, facing up
    RANDOM_FACING,  // faces by n; without digits a facing is drawn and the name stays as it is
};

struct Row {
    std::string_view id;
    std::string_view cls;
    Naming naming = Naming::KEEP;
    KindArgs args{};
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows{
        {"Player", "Player"},
        {"Skeleton", "Monster", Naming::KEEP, {.race = Race::SKULL}},
        {"SkeletonPush", "Monster", Naming::KEEP, {.extra = Prop::PUSH, .race = Race::SKULL}},
        {"SkeletonBomb", "Monster", Naming::KEEP, {.extra = Prop::BOMB, .race = Race::SKULL}},
        {"SkeletonGold", "Monster", Naming::KEEP, {.extra = Prop::GOLD, .race = Race::SKULL}},
        {"Slime", "Monster", Naming::VARIANT2, {.race = Race::SLIME}},
        {"Turner", "Turner", Naming::RANDOM_FACING},
        {"TurnerTough", "Turner", Naming::RANDOM_FACING},
        {"TurnerTougher", "Turner", Naming::RANDOM_FACING},
        {"TurnerGold", "Turner", Naming::RANDOM_FACING},
        {"TurnerPush", "Turner", Naming::RANDOM_FACING},
        {"TurnerCharge", "TurnerCharge", Naming::RANDOM_FACING},
        {"Hopper", "Hopper"},
        {"Bishop", "Bishop"},
        {"King", "King"},
        {"Snake", "Snake"},  // made as a head
        {"Ghost", "Ghost"},
        {"Mimic", "Mimic"},
        {"Mokujin", "Mokujin"},
        {"Puddler", "Puddler"},
        {"Shroomer", "Shroomer"},
        {"Spawner", "Spawner"},
        {"Turret", "Turret", Naming::FACING},
        {"FireBall", "FireBall", Naming::FACING},
        {"Flame", "Flame", Naming::VARIANT3},
        {"Splitter", "Splitter", Naming::VARIANT2},
        {"SplitterGold", "Splitter", Naming::VARIANT2, {.extra = Prop::GOLD}},
        {"Walker", "Walker", Naming::VARIANT2},
        {"Villager", "Friend", Naming::VARIANT2, {.friendType = FriendType::STILL}},
        {"VillagerKey", "Friend", Naming::VARIANT2, {.friendType = FriendType::STILL, .key = true}},
        {"Runner", "Friend", Naming::VARIANT2, {.friendType = FriendType::RUNNER}},
        {"RunnerKey", "Friend", Naming::VARIANT2, {.friendType = FriendType::RUNNER, .key = true}},
        {"Fighter", "Friend", Naming::KEEP, {.friendType = FriendType::FIGHTER}},
        {"PlayerPush", "PlayerPush"},
        {"Crate", "Crate"},
        {"CrateWood", "Crate", Naming::KEEP, {.wood = true}},
        {"KeyItem", "Follower", Naming::KEEP, {.followerType = FollowerType::KEY}},
        {"KeyItemWood", "Follower", Naming::KEEP, {.followerType = FollowerType::KEY_WOOD}},
        {"Shield", "Follower", Naming::KEEP, {.followerType = FollowerType::SHIELD}},
        {"ShieldWood", "Follower", Naming::KEEP, {.followerType = FollowerType::SHIELD_WOOD}},
        {"Sword", "Weapon"},
        {"SwordFire", "Weapon"},
        {"Axe", "Weapon"},
        {"Spear", "Weapon"},
        {"Daggers", "Weapon"},
        {"Hammer", "Weapon"},
        {"Bow", "Weapon"},
        {"BowBomb", "Weapon"},
        {"ShieldShop", "Purchasable"},
        {"ShieldWoodShop", "Purchasable"},
        {"Breakable", "Breakable", Naming::VARIANT2},
        {"BreakableLoot", "Breakable", Naming::VARIANT2},
        {"BreakableTrap", "Breakable", Naming::VARIANT2},
        {"BreakWall", "Breakable"},
        {"PotHit", "Breakable"},
        {"Shroom", "Breakable"},
        {"ShroomSpawn", "Breakable"},
        {"ShopKeeper", "Brick", Naming::KEEP, {.solid = true}},
        {"Bomb", "Bomb", Naming::KEEP, {.solid = true}},
        {"Chest", "Chest"},
        {"Coin", "Coin"},
        {"Door", "Door"},
        {"Lock", "Lock"},
        {"Exit", "Exit"},
        {"Checkpoint", "Checkpoint"},
        {"TelePad", "TelePad"},
        {"SoftSwitch", "Switch"},
        {"HardSwitch", "Switch"},
        {"SecretSwitch", "Switch"},
    };
    return rows;
}

const Row* FindRow(std::string_view id) {
    static const std::unordered_map<std::string_view, const Row*> index = [] {
        std::unordered_map<std::string_view, const Row*> m;
        for (const Row& r : Rows()) m.emplace(r.id, &r);
        return m;
    }();
    auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

// Ids laid over the floor tile already on the cell.
constexpr std::string_view kSurfaceIds[] = {"Fog", "Oil", "Puddle", "Stealth", "Object"};
// Ids that mark a cell or the entity on it.
constexpr std::string_view kMarkIds[] = {"AreaSwitch", "LookAt", "Surprise"};
// Wall and floor ids: plain tiles with their own flags.
constexpr std::string_view kWallFloorIds[] = {
    "Wall",       "WallProc",      "WallAProc",  "WallBProc",  "WallCProc", "WallDProc",  "WallEProc",
    "WallFProc",  "WallShortProc", "WallBorder", "Floor",      "FloorProc", "FloorAProc", "FloorBProc",
    "FloorCProc", "FloorDProc",    "FloorEProc", "FloorFProc", "FloorShop"};

template <size_t N>
bool OneOf(std::string_view id, const std::string_view (&ids)[N]) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

Tile* MakeSwitch(const KindRequest& r) {
    return Tile::map ? Tile::map->Make<Switch>(r.name, r.x, r.y) : nullptr;
}

std::unordered_map<std::string, KindFactory>& Factories() {
    static std::unordered_map<std::string, KindFactory> factories{{"Switch", &MakeSwitch}};
    return factories;
}

KindFactory FactoryOf(std::string_view cls) {
    auto& f = Factories();
    auto it = f.find(std::string(cls));
    return it == f.end() ? nullptr : it->second;
}

// Until a class has its factory, its kind is a plain tile with the kind's name, looks and facing.
Tile* Build(std::string_view cls, const KindRequest& r) {
    if (KindFactory f = FactoryOf(cls)) return f(r);
    if (!Tile::map) return nullptr;
    Tile* t = Tile::map->Make<Tile>(r.name, r.x, r.y, r.layerKey);
    t->dir = r.facing;
    return t;
}

bool HasDigits(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Tile::Dir FacingOf(int32_t n) {
    return Tile::INT_TO_DIR[n - 1];
}

KindRequest Request(std::string_view name, std::string_view id, int32_t n, Pos p,
                    std::optional<std::string_view> layerKey) {
    KindRequest r;
    r.name = std::string(name);
    r.id = std::string(id);
    r.n = n;
    r.x = p.x;
    r.y = p.y;
    r.layerKey = layerKey;
    return r;
}

Tile* MakeRow(const Row& row, std::string_view name, std::string_view id, int32_t n, Pos p,
              std::optional<std::string_view> layerKey) {
    KindRequest r = Request(name, id, n, p, layerKey);
    r.args = row.args;
    const bool digits = HasDigits(name);
    switch (row.naming) {
        case Naming::KEEP:
            break;
        case Naming::VARIANT2:
        case Naming::VARIANT3:
            if (!digits) {
                r.name += std::to_string(Rng::GetInt1(row.naming == Naming::VARIANT2 ? 2 : 3));
                PrefixAndNumber(r.name, r.n);
            }
            break;
        case Naming::RANDOM_FACING:
            if (!digits) r.n = Rng::GetInt1(4);
            r.facing = FacingOf(r.n);
            break;
        case Naming::FACING:
            r.facing = FacingOf(r.n);
            break;
    }
    return Build(row.cls, r);
}

Tile* EntityAt(const Map& map, Pos p) {
    auto layer = map.layers.find("entity");
    if (layer == map.layers.end()) return nullptr;
    auto it = layer->second.find(p);
    return it == layer->second.end() ? nullptr : it->second;
}

void DressFloor(Tile& floor, std::string_view id, int32_t n) {
    if (id == "Fog") {
        floor.SetFog();
    } else if (id == "Oil") {
        floor.SetOil(n);
    } else if (id == "Puddle") {
        floor.SetPuddle();
    } else if (id == "Stealth") {
        floor.SetStealth(nullptr);
    } else if (id == "Object") {
        floor.SetWallObject(n);
    }
}

// The player, and on a level map the checkpoint under its start: a retry starts at the current
// checkpoint, a resumed save where it was stored unless that cell is no floor any more.
Tile* MakePlayer(std::string_view name, int32_t n, Pos cell, std::optional<std::string_view> layerKey) {
    Map& map = *Tile::map;
    Pos start = cell;
    Tile* checkpoint = nullptr;
    if (!Map::procedural) {
        checkpoint = Build("Checkpoint", Request("Checkpoint", "Checkpoint", 1, cell, layerKey));
        if (Map::firstPlay) {
            start = cell;
        } else if (Map::loadCheckpoint) {
            Map::loadCheckpoint = false;
            Map::camStart = Tile::CamAtTile(Map::playerStart);
            Tile* floor = map.TileAt(Map::playerStart);
            if (floor && floor->HasProp(Prop::WALKABLE)) {
                start = Map::playerStart;
            } else {
                Map::playerStart = cell;
                Map::camStart = Tile::CamAtTile(Map::playerStart);
                start = cell;
            }
        } else {
            start = Map::playerStart;
        }
    }
    KindRequest r = Request(name, "Player", n, start, layerKey);
    r.facing = Map::startDir;
    Tile* player = Build("Player", r);
    if (Tile::gc) Tile::gc->player = player;
    if (!Map::procedural && Map::firstPlay && player) {
        // The level's own start becomes the current checkpoint.
        if (checkpoint) Map::playerStart = checkpoint->pos;
        Map::camStart = player->ToCam();
    }
    return player;
}

}  // namespace

void RegisterKind(std::string_view className, KindFactory factory) {
    Factories()[std::string(className)] = factory;
}

KindFactory RegisteredKind(std::string_view className) {
    auto it = Factories().find(std::string(className));
    return it == Factories().end() ? nullptr : it->second;
}

Tile* CreateTile(std::string_view name, int32_t x, int32_t y, std::optional<std::string_view> layerKey) {
    Map* map = Tile::map;
    if (!map) return nullptr;
    int32_t n = 1;
    const std::string id = PrefixAndNumber(name, n);
    const Pos cell(x, y);

    if (layerKey && *layerKey == "levelControl") {
        if (id == "Surprise" || id == "LookAt") return CreateTile(name, x, y, std::string_view{});
        // Any other name is what the entity on the cell leaves behind when it dies.
        if (Tile* e = EntityAt(*map, cell)) e->SetSpawned(name);
        return nullptr;
    }
    if (OneOf(id, kSurfaceIds)) {
        if (Tile* floor = map->TileAt(cell)) DressFloor(*floor, id, n);
        return nullptr;
    }
    if (id == "AreaSwitch") {
        map->areaSwitches[cell] = n;
        return nullptr;
    }
    if (id == "LookAt") {
        if (Tile* e = EntityAt(*map, cell)) e->lookAt = true;
        return nullptr;
    }
    if (id == "Surprise") {
        // The surprise takes the entity's place in the layer and hides it until powered.
        Tile* e = EntityAt(*map, cell);
        KindFactory f = FactoryOf("Surprise");
        if (e && f) {
            KindRequest r = Request(e->name, "Surprise", e->idN, cell, "entity");
            r.target = e;
            if (Tile* s = f(r)) map->layers["entity"][cell] = s;
        }
        return nullptr;
    }
    if (id == "Player") return MakePlayer(name, n, cell, layerKey);
    if (const Row* row = FindRow(id)) return MakeRow(*row, name, id, n, cell, layerKey);
    return map->Make<Tile>(name, x, y, layerKey);
}

std::string_view KindClass(std::string_view id) {
    if (const Row* row = FindRow(id)) return row->cls;
    if (id == "Surprise") return "Surprise";
    return {};
}

bool KnownId(std::string_view id) {
    return FindRow(id) || OneOf(id, kSurfaceIds) || OneOf(id, kMarkIds) || OneOf(id, kWallFloorIds) ||
           Tile::HasLooks(id);
}

bool KindBuilt(std::string_view id) {
    if (!KnownId(id)) return false;
    const std::string_view cls = KindClass(id);
    return cls.empty() || FactoryOf(cls) != nullptr;
}

std::vector<std::string> KnownIds() {
    std::set<std::string> ids;
    for (const Row& r : Rows()) ids.emplace(r.id);
    for (std::string_view s : kSurfaceIds) ids.emplace(s);
    for (std::string_view s : kMarkIds) ids.emplace(s);
    for (std::string_view s : kWallFloorIds) ids.emplace(s);
    for (std::string& s : Tile::LookIds()) ids.insert(std::move(s));
    return {ids.begin(), ids.end()};
}

}  // namespace tc
