/*
 * Keeps the tables that tell which tile belongs to which cell, answers questions about them, and
 * looks after the animations and the storage of the tiles. A map makes itself the current one
 * while it is being constructed, since tile factories reach it through Tile::map; it is then
 * filled by the endless start or by the level loader. The tables hold bare pointers to tiles that
 * tileStore_ owns. For that reason FreeTiles first takes the dead tiles out of every table and
 * list it knows, and only then destroys them.
 */
#include "board/map.h"

#include "board/controller.h"
#include "board/switch.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

// The initializer of tiles reads layers, so layers must be declared before it in the class; the
// order written here does not decide that.
Map::Map(int32_t width_, int32_t height_)
    : width(width_),
      height(height_),
      pixelHeight(static_cast<float>(height_) * SCALE),
      layers{{"background", {}}, {"tile", {}}, {"entity", {}}, {"levelControl", {}}},
      tiles(layers.at("tile")) {
    SetCurrent(this);
    if (Controller* gc = Tile::gc) {
        gc->width = width;
        gc->height = height;
        gc->player = nullptr;
    }
    DepthSorter::ResetList();
    ReserveBoard();
}

// Tile and Ground each keep their own pointer to the current map, and both must change together.
// Null clears them.
void Map::SetCurrent(Map* map) {
    Tile::map = map;
    Ground::current = map;
}

bool Map::Solid(Pos cell) const {
    const Tile* t = TileAt(cell);
    return (t && t->HasProp(Tile::Prop::WALL)) || occupied.contains(cell);
}

// Not the opposite of Solid: a cell with no tile and no occupant is neither solid nor open floor.
bool Map::OpenFloor(Pos cell) const {
    const Tile* t = TileAt(cell);
    return t && t->HasProp(Tile::Prop::WALKABLE) && !occupied.contains(cell);
}

void Map::ReserveBoard() {
    // Boards without an area or above 65536 cells get no reservation; 256 x 256 is the largest
    // square that does.
    if (width <= 0 || height <= 0 || int64_t(width) * height > (int64_t(1) << 16)) return;
    tiles.Reserve(Oblong(0, 0, width, height));
}

Map::Map(const platform::TextAsset* level, bool procedural_, const platform::Assets* assets,
         LevelReport* report)
    : layers{{"background", {}}, {"tile", {}}, {"entity", {}}, {"levelControl", {}}},
      tiles(layers.at("tile")),
      report_(report) {
    // Must come before anything makes a tile, as factories such as MakeSwitch call
    // Tile::map->Make.
    Begin(procedural_);
    if (procedural_) {
        BuildEndless();
    } else {
        LoadLevel(level, assets);
    }
    dangerMap.clear();
    if (seams.setDanger) {
        // By index: a danger mark never changes the list, but a stale end iterator would be
        // the first thing to break if it ever did.
        for (size_t i = 0; i < enemyActors.size(); ++i) seams.setDanger(*enemyActors[i]);
    }
    walkDist.clear();
    // The report belongs to the caller and may be gone later, so problems found after construction
    // go to the log alone.
    report_ = nullptr;
}

Map::~Map() {
    // A newer map may already have taken over, and its pointers must not be cleared by the old
    // one's end.
    if (Tile::map == this) SetCurrent(nullptr);
}

void Map::Begin(bool procedural_) {
    DepthSorter::lighting = procedural_;
    procedural = procedural_;
    if (procedural_) awakeRect = std::make_unique<Oblong>(-AWAKE_RADIUS, -AWAKE_RADIUS, 9, 9);
    SetCurrent(this);
    // The controller's width and height are left alone here, because the size is not known yet;
    // BuildEndless and ReadBoardSize set them.
    if (Controller* gc = Tile::gc) gc->player = nullptr;
    DepthSorter::ResetList();
    roomCount = 0;
}

void Map::ResetClassState() {
    firstPlay = true;
    playerStart = {};
    camStart = {};
    startDir = Tile::DOWN;
    loadCheckpoint = false;
    name.clear();
    collected.clear();
    procedural = false;
}

void Map::GetCollected() {
    collected.clear();
}

void Map::BuildEndless() {
    GetCollected();
    name = "Endless";
    SetBackground(int32_t(Back::DUNGEON), /*level=*/false);
    width = 1;
    height = 1;
    pixelHeight = SCALE;
    if (Controller* gc = Tile::gc) {
        gc->width = width;
        gc->height = height;
    }
    if (seams.createFirstRoom) seams.createFirstRoom(*this);
    Tile* made = Tile::CreateTile ? Tile::CreateTile("Player", 0, 0, "entity") : nullptr;
    Controller* gc = Tile::gc;
    // The controller's player is preferred, with the tile just made as the fallback. If there is
    // neither, camStart keeps its value.
    const Tile* player = gc && gc->player ? gc->player : made;
    if (player) camStart = player->ToCam();
}

// back must be a valid index of backCol. With level false the work ends after the entity shadow:
// no air shadow is chosen and no overlay is made.
void Map::SetBackground(int32_t back, bool level) {
    background = Back(back);
    Controller* gc = Tile::gc;
    if (gc) gc->stage.camera.background = backCol[size_t(back)];
    Lib* lib = Lib::inst;
    if (!lib) return;
    const size_t i = size_t(back);
    if (i < lib->entityShadows.size()) lib->shadow = lib->entityShadows[i];
    if (!level) return;
    if (i < lib->airShadows.size()) lib->airShadow = lib->airShadows[i];
    if (!gc || i >= lib->overlays.size()) return;
    const platform::Sprite* sprite = lib->overlays[i];
    overlay = gc->CreateSpriteObj(sprite, {0, 0, 1}, "overlay", "overlay", gc->overlayAnchor, false);
    // Stretched over the camera's whole view, so the tint covers the screen wherever it looks.
    if (overlay && overlay->node && sprite && sprite->w > 0 && sprite->h > 0) {
        // The scale is the view's size over the sprite's. A half width of 8 and a sprite 4 wide
        // give 2 * 8 / 4 = 4.
        overlay->node->localScale = {2 * gc->camHalfWidth / float(sprite->w),
                                     2 * gc->camHalfHeight / float(sprite->h), 0};
    }
}

Tile* Map::TileAt(Pos p) const {
    Tile* const* t = tiles.Get(p);
    return t ? *t : nullptr;
}

// Takes the tile out of the table but does not destroy it; that is left to FreeTiles.
void Map::RemoveTile(Tile* t, bool replaceWithBlank) {
    if (!t) return;
    const Pos p = t->pos;
    // Only the tile itself leaves: a spawned object killed on a cell must not take the floor
    // under it along.
    if (tiles.GetOr(p, nullptr) != t) return;
    tiles.erase(p);
    if (replaceWithBlank && Tile::CreateTile) {
        if (Tile* blank = Tile::CreateTile("-", p.x, p.y, "tile")) tiles[p] = blank;
    }
}

Tile* Map::GetEntity(Pos p) const {
    // An entry holding no tile counts as no entry, here and in every occupancy rule.
    if (Tile* const* o = occupied.Get(p); o && *o) return *o;
    // A reservation counts only when the tile holding it has this cell as its own pos; one made by
    // a tile whose pos is elsewhere does not.
    if (Tile* const* r = reserved.Get(p); r && *r && (*r)->pos == p) return *r;
    return nullptr;
}

bool Map::Hidden(Pos p) const {
    if (Tile* const* o = occupied.Get(p); o && *o) return true;
    const Tile* floor = TileAt(p);
    return floor && floor->HasProp(Tile::Prop::WALL);
}

// Turns y over within the board's height: with pixelHeight 160, a y of 16 becomes 144. Applying it
// twice gives the first value back.
platform::Vec3 Map::ScreenVec(platform::Vec3 v) const {
    return {v.x, pixelHeight - v.y, v.z};
}

Anim* Map::AddAnim(platform::SpriteRenderer* renderer, DepthSorter* depthSorter, const SceneSet* scenes,
                   std::optional<std::string_view> sceneSet, bool destroyOnFinish, int32_t delayScene) {
    if (!renderer || !renderer->node) return nullptr;
    auto owned = std::make_unique<Anim>(renderer->node, depthSorter, scenes, sceneSet);
    Anim* a = owned.get();
    a->destroyOnFinish = destroyOnFinish;
    if (delayScene > 0) {
        renderer->sprite = Lib::inst ? Lib::inst->blank : nullptr;
        a->sceneDelay = delayScene;
    }
    // animStore_ owns the animation and anims lists it. The object itself does not move when its
    // unique_ptr does, so a stays valid.
    animStore_.emplace(a, std::move(owned));
    anims.push_back(a);
    return a;
}

void Map::ReleaseAnim(Anim* a) {
    if (!a) return;
    auto it = std::find(anims.begin(), anims.end(), a);
    // Leaves the list before the store, as the erase below destroys the animation and makes a
    // dangle.
    if (it != anims.end()) anims.erase(it);
    animStore_.erase(a);
}

// Returns how many tiles were freed. Null, foreign or still living tiles in dead are passed over.
size_t Map::FreeTiles(std::span<Tile* const> dead) {
    // Only killed tiles of this map's store are freed; the others are compared as addresses
    // only, so a pointer to a tile another map freed is never read.
    Tile::TileSet gone;
    {
        const Tile::TileSet asked(std::vector<const Tile*>(dead.begin(), dead.end()));
        std::vector<const Tile*> owned;
        for (const auto& t : tileStore_)
            if (asked.count(t.get()) && t->Killed()) owned.push_back(t.get());
        if (owned.empty()) return 0;
        gone = Tile::TileSet(std::move(owned));
    }
    auto isGone = [&](const Tile* t) { return t && gone.count(t) > 0; };

    for (std::vector<Tile*>* list : {&playerTargets, &enemyTargets, &coverable, &allTiles})
        std::erase_if(*list, isGone);
    std::erase_if(areaSwitchList, [&](const Switch* s) { return isGone(s); });
    // A bound call's object may be registered as the kind (a Coin*), whose address is the most
    // derived object's.
    if (!purchaseListeners.empty() || !stepTriggers.empty()) {
        std::vector<const void*> objects;
        for (const Tile* t : gone) {
            objects.push_back(t);
            objects.push_back(dynamic_cast<const void*>(t));
        }
        // binary_search below needs the addresses in order.
        std::sort(objects.begin(), objects.end());
        auto boundToGone = [&](const auto& call) {
            return std::binary_search(objects.begin(), objects.end(), static_cast<const void*>(call.self()));
        };
        std::erase_if(purchaseListeners, boundToGone);
        std::vector<Pos> cells;
        for (auto& [p, calls] : stepTriggers) {
            std::erase_if(calls, boundToGone);
            // Emptied cells are noted and erased after the loop, so the table is not changed while
            // it is walked. purge works the same way.
            if (calls.empty()) cells.push_back(p);
        }
        for (const Pos& p : cells) stepTriggers.erase(p);
    }
    std::vector<Pos> cells;
    auto purge = [&](Layer& table) {
        cells.clear();
        for (const auto& [p, t] : table)
            if (isGone(t)) cells.push_back(p);
        for (const Pos& p : cells) table.erase(p);
    };
    for (auto& [key, layer] : layers) purge(layer);
    purge(occupied);
    purge(airOccupied);
    purge(reserved);
    // The hook and ForgetTiles run while the dead tiles still exist, so holders can drop their
    // pointers before the memory goes.
    if (seams.forgetTiles) seams.forgetTiles(*this, gone);
    for (const auto& t : tileStore_)
        if (!gone.count(t.get())) t->ForgetTiles(gone);

    const size_t before = tileStore_.size();
    std::erase_if(tileStore_, [&](const std::unique_ptr<Tile>& t) { return gone.count(t.get()) > 0; });
    return before - tileStore_.size();
}

Anim* Map::TempAnim(platform::Vec3 v, std::string_view name_, const SceneSet* scenes,
                    std::optional<std::string_view> sceneSet, int32_t delayScene, bool depthSorted,
                    float zPos, std::string_view layer) {
    Controller* gc = Tile::gc;
    if (!gc) return nullptr;
    platform::SpriteRenderer* r =
        gc->CreateSpriteObj(Lib::inst ? Lib::inst->blank : nullptr, v, layer, name_, nullptr, depthSorted);
    DepthSorter* ds = nullptr;
    if (depthSorted) {
        // Relies on CreateSpriteObj having just left the new sprite's sorter in last, so nothing
        // that makes another sorter may come between.
        ds = DepthSorter::last;
        ds->zPos = zPos;
        ds->y = v.y - zPos;
    }
    return AddAnim(r, ds, scenes, sceneSet, true, delayScene);
}

void Map::Purchase() {
    // Last to first, reading the list again at every step: a listener may take itself (or
    // others) off the list while it runs.
    size_t i = purchaseListeners.size();
    while (i > 0) {
        --i;
        // The list has shrunk below this index. If five listeners become two while the last one
        // runs, i goes from 3 back to 2 and the next call is for index 1.
        if (i >= purchaseListeners.size()) {
            i = purchaseListeners.size();
            continue;
        }
        // A copy, because a listener that takes itself off the list would otherwise destroy the
        // call while it runs.
        const PurchaseListener call = purchaseListeners[i];
        call();
    }
}

}  // namespace tc
