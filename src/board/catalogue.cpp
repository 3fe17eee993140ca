/*
 * Holds the one table of tile kinds and turns a level-file name into a new tile or a change to
 * something already on the map. CreateTile splits the name into id and number, deals with the ids
 * that need special handling, and leaves the rest to the kind's row, or to a plain tile when there
 * is no row. Surface and mark ids act on what the cell already holds, so floors and entities have
 * to be created before them. Player creation also reads and updates the start, checkpoint and
 * camera state kept in Map's statics.
 */
#include "board/catalogue.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "board/controller.h"
#include "board/id_tables.h"
#include "board/map.h"
#include "board/prefix.h"
#include "core/rng.h"
#include "gfx/camera_control.h"
#include "platform/log.h"

namespace tc {

namespace {

using Prop = Tile::Prop;

// The rows, in the order they were added, and an index by id.
struct Table {
    std::vector<KindRow> rows;
    // The keys are views of the rows' id text, which has to outlive the table, as string literals
    // do.
    std::unordered_map<std::string_view, size_t> index;

    // A replaced row keeps its position, so the order of KindRows stays put and pointers from
    // FindKind see the new content.
    void Add(const KindRow& row) {
        auto [it, fresh] = index.emplace(row.id, rows.size());
        if (fresh) {
            rows.push_back(row);
        } else {
            rows[it->second] = row;
        }
    }
    // Needed whenever rows is replaced as a whole, since the index holds positions. With duplicate
    // ids the first row wins here, whereas in Add the last one does.
    void Reindex() {
        index.clear();
        for (size_t i = 0; i < rows.size(); ++i) index.emplace(rows[i].id, i);
    }
};

// Filled from BoardKinds on the first call, so code that runs during static initialisation can add
// rows without finding the table unbuilt.
Table& Catalogue() {
    static Table table = [] {
        Table t;
        for (const KindRow& r : BoardKinds()) t.Add(r);
        return t;
    }();
    return table;
}

// Ids laid over the floor tile already on the cell.
constexpr std::string_view kSurfaceIds[] = {"Fog", "Oil", "Puddle", "Stealth", "Object"};
// Ids that mark a cell or the entity on it.
constexpr std::string_view kMarkIds[] = {"AreaSwitch", "LookAt", "Surprise"};

template <size_t N>
bool OneOf(std::string_view id, const std::string_view (&ids)[N]) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// A row's tile: its factory's, or, for a row without a factory, a plain tile with the kind's
// name, looks and facing.
Tile* Build(const KindRow* row, const KindRequest& r) {
    // A null row, from a FindKind that found nothing, also ends in the plain tile below.
    if (row && row->make) return row->make(r);
    if (!Tile::map) return nullptr;
    Tile* t = Tile::map->Make<Tile>(r.name, r.x, r.y, r.layerKey);
    t->dir = r.facing;
    return t;
}

// Tells a bare name from one numbered 1, which the parsed number can't: it is 1 for both.
bool HasDigits(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers count from 1 and the table from 0, so n must be at least 1: n = 1 reads entry 0, UP.
Tile::Dir FacingOf(int32_t n) {
    return Tile::INT_TO_DIR[n - 1];
}

// Name and id are copied, but layerKey stays a view of the caller's text, so a request should not
// be kept beyond the call. Facing stays NONE and target null until the caller sets them.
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

Tile* MakeRow(const KindRow& row, std::string_view name, std::string_view id, int32_t n, Pos p,
              std::optional<std::string_view> layerKey) {
    KindRequest r = Request(name, id, n, p, layerKey);
    const bool digits = HasDigits(name);
    switch (row.naming) {
        case Naming::KEEP:
            break;
        case Naming::VARIANT2:
        case Naming::VARIANT3:
            if (!digits) {
                r.name += std::to_string(Rng::GetInt1(row.naming == Naming::VARIANT2 ? 2 : 3));
                // Parses the extended name again so that n agrees with it: a drawn 3 gives a name
                // ending in 3 and n = 3. The returned id is not needed.
                PrefixAndNumber(r.name, r.n);
            }
            break;
        case Naming::RANDOM_FACING:
            // Only n takes the drawn facing; a name with digits keeps its own number.
            if (!digits) r.n = Rng::GetInt1(4);
            r.facing = FacingOf(r.n);
            break;
        case Naming::FACING:
            r.facing = FacingOf(r.n);
            break;
    }
    return Build(&row, r);
}

// Looks up with find at both levels, so asking about an empty cell adds neither a layer nor an
// entry.
Tile* EntityAt(const Map& map, Pos p) {
    auto layer = map.layers.find("entity");
    if (layer == map.layers.end()) return nullptr;
    auto it = layer->second.find(p);
    return it == layer->second.end() ? nullptr : it->second;
}

// Has to cover every id in kSurfaceIds: CreateTile returns null for all of them, so one without a
// branch here would vanish without a trace. The number matters to Oil and Object only.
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
        // A level started afresh shows its look-at events again, and its own start is the
        // current checkpoint: made there, that checkpoint starts lit.
        if (Map::firstPlay) {
            CameraControl::lookAtRegister.clear();
            Map::playerStart = cell;
        }
        // The checkpoint is made at the level's start cell even when the player starts elsewhere.
        // Build is called directly, so the row's naming rule is not applied.
        checkpoint = Build(FindKind("Checkpoint"), Request("Checkpoint", "Checkpoint", 1, cell, layerKey));
        if (Map::firstPlay) {
            start = cell;
        } else if (Map::loadCheckpoint) {
            // The request to resume is used up here, so a later retry takes the plain branch
            // below.
            Map::loadCheckpoint = false;
            Map::camStart = Tile::CamAtTile(Map::playerStart);
            Tile* floor = map.TileAt(Map::playerStart);
            // A cell without a tile counts as no floor too, so the board's floors must be in place
            // before the player is made.
            if (floor && floor->HasProp(Prop::WALKABLE)) {
                start = Map::playerStart;
            } else {
                platform::Log::Line("the stored checkpoint " + Map::playerStart.ToString() +
                                    " is no floor of the board: the level starts at its start");
                // Start and camera are both put back, or the next retry would start at the
                // unusable cell again.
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
    Tile* player = Build(FindKind("Player"), r);
    if (Tile::gc) Tile::gc->player = player;
    // Start and camera are stored for later retries, which read playerStart instead of taking the
    // cell.
    if (!Map::procedural && Map::firstPlay && player) {
        // The level's own start becomes the current checkpoint.
        if (checkpoint) Map::playerStart = checkpoint->pos;
        Map::camStart = player->ToCam();
    }
    return player;
}

}  // namespace

void AddKinds(std::span<const KindRow> rows) {
    Table& t = Catalogue();
    for (const KindRow& r : rows) t.Add(r);
}

// The pointer leads into the rows vector: adding new rows or SetKindRows can leave it dangling, so
// use it at once.
const KindRow* FindKind(std::string_view id) {
    const Table& t = Catalogue();
    auto it = t.index.find(id);
    return it == t.index.end() ? nullptr : &t.rows[it->second];
}

std::vector<KindRow> KindRows() {
    return Catalogue().rows;
}

// Positions in the old index mean nothing for the new rows, hence the rebuild.
void SetKindRows(std::vector<KindRow> rows) {
    Table& t = Catalogue();
    t.rows = std::move(rows);
    t.Reindex();
}

// Rows of one class may have different factories with their own arguments bound in. This
// overwrites them all with one, so take KindRows first if they are to come back.
void SetClassFactory(std::string_view cls, KindFactory factory) {
    for (KindRow& r : Catalogue().rows) {
        if (r.cls == cls) r.make = factory;
    }
}

// Null can mean either that no row has the class or that its first row has no factory; later rows
// are not tried.
KindFactory ClassFactory(std::string_view cls) {
    for (const KindRow& r : Catalogue().rows) {
        if (r.cls == cls) return r.make;
    }
    return nullptr;
}

Tile* CreateTile(std::string_view name, int32_t x, int32_t y, std::optional<std::string_view> layerKey) {
    Map* map = Tile::map;
    if (!map) return nullptr;
    int32_t n = 1;
    const std::string id = PrefixAndNumber(name, n);
    const Pos cell(x, y);

    if (layerKey && *layerKey == "levelControl") {
        // The empty layer key differs from "levelControl", so this second call skips the branch
        // and goes on to the mark handling below.
        if (id == "Surprise" || id == "LookAt") return CreateTile(name, x, y, std::string_view{});
        // Any other name is what the entity on the cell leaves behind when it dies.
        if (Tile* e = EntityAt(*map, cell)) e->SetSpawned(name);
        return nullptr;
    }
    // On a cell without a floor the surface is dropped.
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
        const KindRow* row = FindKind("Surprise");
        KindFactory f = row ? row->make : nullptr;
        // Without an entity or a factory nothing changes, and the entity stays in plain view.
        if (e && f) {
            KindRequest r = Request(e->name, "Surprise", e->idN, cell, "entity");
            r.target = e;
            // The slot is overwritten only once the surprise exists; the entity it displaces was
            // handed over as target. The caller gets null, as the new tile is already in its
            // layer.
            if (Tile* s = f(r)) map->layers["entity"][cell] = s;
        }
        return nullptr;
    }
    // Player has a catalogue row as well, so this must come before FindKind, or the checkpoint and
    // start handling would be skipped.
    if (id == "Player") return MakePlayer(name, n, cell, layerKey);
    if (const KindRow* row = FindKind(id)) return MakeRow(*row, name, id, n, cell, layerKey);
    return map->Make<Tile>(name, x, y, layerKey);
}

std::string_view KindClass(std::string_view id) {
    const KindRow* row = FindKind(id);
    return row ? row->cls : std::string_view{};
}

bool KnownId(std::string_view id) {
    return FindKind(id) || OneOf(id, kSurfaceIds) || OneOf(id, kMarkIds);
}

// Ids without a row, such as a surface or mark, count as built because no class is waited for; so
// do rows with an empty class.
bool KindBuilt(std::string_view id) {
    if (!KnownId(id)) return false;
    const KindRow* row = FindKind(id);
    return !row || row->cls.empty() || row->make != nullptr;
}

// The set sorts the ids and merges those found both as a row and in a list, as "Surprise" can be.
std::vector<std::string> KnownIds() {
    std::set<std::string> ids;
    for (const KindRow& r : Catalogue().rows) ids.emplace(r.id);
    for (std::string_view s : kSurfaceIds) ids.emplace(s);
    for (std::string_view s : kMarkIds) ids.emplace(s);
    return {ids.begin(), ids.end()};
}

}  // namespace tc
