/*
 * Carries a board tile from construction to death and maps its cell to world and map-pixel
 * positions. The constructor turns a name into kind, number and flags; FinishConstruction then
 * gives it looks, a place and a listing. Kill undoes this in a fixed order: effects and
 * animations, sprites, the floor layer, the kill switch, the replacement tile, then the allTiles
 * entry. The static gc and map are the shared way to the board, so most steps test them and do
 * less when one is null. World y grows upward while cell y grows downward, hence the flips through
 * BoardHeight.
 */
#include "board/tile.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/sound_manager.h"
#include "board/controller.h"
#include "board/id_tables.h"
#include "board/map.h"
#include "board/prefix.h"
#include "board/switch.h"
#include "gfx/anim.h"
#include "gfx/gfx.h"
#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {

namespace {

float Cell(int32_t n) {
    return static_cast<float>(n);
}

}  // namespace

Tile* Tile::MakePlainTile(std::string_view name, int32_t x, int32_t y,
                          std::optional<std::string_view> layerKey) {
    return map ? map->Make<Tile>(name, x, y, layerKey) : nullptr;
}

std::string Tile::PrefixAndNumber(std::string_view name, int32_t& idN) {
    return tc::PrefixAndNumber(name, idN);
}

Tile::Tile() = default;

Tile::Tile(std::string_view name_, int32_t x, int32_t y, std::optional<std::string_view> layerKey_)
    : itemNum(itemCount++), active(true), name(name_), pos(x, y), initPos(x, y), named_(true) {
    // Must precede SetWallAndFloorProps, which picks the flags from id and looks up the extra
    // width by idN.
    id = PrefixAndNumber(name, idN);
    if (layerKey_) layerKey = std::string(*layerKey_);
    prop = Prop::NONE;
    SetWallAndFloorProps();
}

void Tile::SetWallAndFloorProps() {
    if (IsLevelWallId(id) || IsProcWallId(id)) {
        // Walls assign prop and floors add to it; an id that passes a wall test is never tested as
        // a floor.
        prop = IsLevelWallId(id) ? Prop::WALL : Prop::WALL | Prop::PROC;
        if (auto it = expanded.find(idN); it != expanded.end()) Expand(it->second);
    } else if (IsLevelFloorId(id)) {
        prop |= Prop::WALKABLE;
    } else if (IsProcFloorId(id)) {
        prop |= Prop::WALKABLE | Prop::PROC;
    }
}

void Tile::Expand(int32_t count) {
    if (!map) return;
    // The wide sprite is drawn from this cell; the cells it covers are blank walls of the same
    // variant, so they block and cast shadows like the wall itself.
    for (int32_t k = 1; k <= count; ++k) {
        // A wall at x 5 with count 2 fills x 6 and 7 of the same row. The copies receive id only
        // after their own constructor has run, so they do not look up this wall's width and expand
        // in turn.
        Tile* t = map->Make<Tile>("", pos.x + k, pos.y, "tile");
        t->id = id;
        t->idN = idN;
        t->prop = prop;
        map->tiles[t->pos] = t;
    }
}

void Tile::FinishConstruction(Map& owner) {
    if (named_) {
        GetSprite();
        if (spriteObj) SetGfxToTile();
        if (layerKey) owner.allTiles.push_back(this);
    }
    OnMade();
}

int32_t Tile::BoardHeight() {
    return gc ? gc->height : 0;
}

// --- looks (the looks table and the dressing are in dressing.cpp) ---

void Tile::PutMainSprite(const platform::Sprite* sprite) {
    // Re-skinning rebuilds the name from the current id but keeps the old serial: "Coin42-sc7"
    // becomes "KeyItem42-sc7" once id is KeyItem. A name without "-sc" ends in "?" instead.
    const std::string base = id + std::to_string(itemNum);
    if (!spriteRender) {
        if (!gc) return;
        spriteRender = gc->CreateSpriteObj(sprite, {}, "tile", base, nullptr, true);
        // DepthSorter::last is a shared static, so it has to be read before another sprite is
        // created. GetShadow relies on the same order.
        depthSorter = DepthSorter::last;
        spriteObj = spriteRender->node;
    } else {
        spriteRender->sprite = sprite;
        if (spriteObj) {
            const std::string& old = spriteObj->name();
            const size_t sc = old.find("-sc");
            spriteObj->SetName(base + (sc == std::string::npos ? std::string("?") : old.substr(sc)));
        }
    }
    if (depthSorter) depthSorter->zPos = zPos;
}

void Tile::GetShadow() {
    if (!gc) return;
    const platform::Sprite* sprite = Lib::inst ? Lib::inst->shadow : nullptr;
    shadowRender = gc->CreateSpriteObj(sprite, PointAtTile(pos), "tile",
                                       id + "Shadow" + std::to_string(itemNum), nullptr, true);
    wallShadowPiece_ = -1;
    shadowDepthSorter = DepthSorter::last;
    if (shadowDepthSorter) shadowDepthSorter->zPos = SHADOW_Z;
    // A tile that is itself the floor-layer tile keeps its shadow visible. For others the shadow
    // object still exists but takes HIDE_COL when the cell has no floor, a wall or a NO_SHADOW
    // tile.
    Tile* floor = map ? map->TileAt(pos) : nullptr;
    if (floor != this && (!floor || floor->HasProp(Prop::WALL) || floor->HasProp(Prop::NO_SHADOW)))
        shadowRender->color = HIDE_COL;
}

void Tile::SetGfxToTile() {
    PutAtTile(id + std::to_string(idN), spriteObj, pos.x, pos.y, rotation, flippedX);
}

void Tile::SetPos(platform::Vec3 v) {
    const float px = std::nearbyint(v.x);
    // Flips y. With SCALE 16 and height 10, the corner of cell (2,3) is v = (32,48), giving px 32
    // and py 112; tileFoot then makes (40,96), the same anchor PointAtTile returns. objPos is set
    // even without a sprite and leaves out tileFoot and PIX_FIX.
    const float py = std::nearbyint(Cell(BoardHeight()) * Map::SCALE - v.y);
    objPos = {px, py, 0};
    if (spriteObj) spriteObj->localPosition = {px + PIX_FIX.x + tileFoot.x, py + PIX_FIX.y + tileFoot.y, 0};
}

void Tile::PutAtTile(std::string_view name, platform::Node* placement, int32_t x, int32_t y,
                     platform::Rotation rotation, bool flippedX) {
    if (!placement) return;
    platform::Vec3 p = PointAtTile(x, y);
    platform::Vec3 offset{};
    if (auto it = specialCasePosition.find(std::string(name)); it != specialCasePosition.end())
        offset = it->second;
    p += offset;
    if (flippedX) {
        rotation = rotation * FLIPPEDX;
        // The offset is already added, so taking it off twice mirrors it: an x offset of 3 ends as
        // -3.
        p.x -= 2 * offset.x;
    }
    placement->localPosition = p;
    placement->localRotation = rotation;
}

// --- kill and spawn ---

void Tile::Kill(bool pool) {
    if (killed) {
        // Its sprites may already serve someone else (or be gone), and a second spawn or switch
        // press would change the board: the repeat only reports itself, under the name its
        // sprite had when the tile died.
        platform::Log::Line("killed already:" + killedSpriteName_, platform::LogLevel::Warning);
        return;
    }
    if (spriteObj) killedSpriteName_ = spriteObj->name();
    active = false;
    // The effects that drive the tile's own sprite end with it, before the sprite goes back to
    // the pool (where something else may take it over).
    if (spawnGfx) {
        spawnGfx->Release();
        spawnGfx.reset();
    }
    if (gfx) {
        gfx->active = false;
        gfx.reset();
    }
    // The animations stop for good and the frame loop frees them: the tile lets go of them.
    if (anim) anim->active = false;
    for (Anim* a : extraAnims)
        if (a) a->active = false;
    anim = nullptr;
    extraAnims.clear();

    // Runs while id still holds the real kind; further down it becomes "dead".
    if (hitKill && gc) gc->AchievementKill(this);

    // With fadeKill the sprite goes to a fade from its present alpha to zero, and pool is not
    // consulted. Extra renderers below skip this choice and are given up at once.
    auto release = [&](platform::SpriteRenderer* r, DepthSorter* ds) {
        if (!r || !gc) return;
        if (fadeKill) {
            auto fade = std::make_shared<FadeGfx>(r, ds, r->color.a, 0.f, 3, 0, true);
            gc->gfxs.push_back(fade);
            if (Map::seams.roomFadeOut) Map::seams.roomFadeOut(fade);
        } else {
            gc->DestroySpriteObj(r, ds, pool);
        }
    };
    release(spriteRender, depthSorter);
    release(shadowRender, shadowDepthSorter);
    if (gc) {
        for (size_t i = 0; i < extraRenderers.size(); ++i) {
            DepthSorter* ds = i < extraDepthSorters.size() ? extraDepthSorters[i] : nullptr;
            gc->DestroySpriteObj(extraRenderers[i], ds, pool);
        }
    }

    id = "dead";
    // Comes before the kill switch and Spawn, so the cell is given up before the replacement is
    // made on the same cell and layer.
    if (layerKey && *layerKey == "tile" && map) map->RemoveTile(this, false);

    if (killSwitch) {
        killSwitch->covered = true;
        killSwitch->CheckCovered();
    }
    if (!spawned.empty()) Spawn(spawned);

    if (map) {
        // A tile is listed once. A removed room's tiles die one after another in the order
        // they were made (or its reverse), each where the last one was found or just before;
        // otherwise the list is searched from both ends at once (a tile killed in play is
        // usually near the end).
        static size_t lastFound = 0;
        // Example: after erasing index 40, the next tile in making order has moved into 40, while
        // the one made before sits at 39. When lastFound is 0, lastFound - 1 wraps to a huge value
        // and the size test rejects it.
        auto& all = map->allTiles;
        size_t at = all.size();
        for (const size_t c : {lastFound, lastFound - 1})
            if (c < all.size() && all[c] == this) {
                at = c;
                break;
            }
        // Five entries are tried in the order 4, 0, 3, 1, 2. A tile that was never listed leaves
        // at equal to the size, and nothing is erased.
        for (size_t lo = 0, hi = all.size(); at == all.size() && lo < hi; ++lo) {
            if (all[--hi] == this) at = hi;
            else if (lo < hi && all[lo] == this) at = lo;
        }
        if (at < all.size()) {
            all.erase(all.begin() + std::ptrdiff_t(at));
            lastFound = at;
        }
    }
    killed = true;
}

Tile* Tile::Spawn(std::string_view name_) {
    Tile* t = CreateTile ? CreateTile(name_, pos.x, pos.y, "tile") : nullptr;
    if (!t) return nullptr;
    t->SetSpawn();
    // The new tile inherits the starting cell of the one it replaces, which differs from pos if
    // that tile has moved.
    t->initPos = initPos;
    return t;
}

std::shared_ptr<SpawnGfx> Tile::SetSpawn() {
    // Without a controller or main sprite no hop is made, and the function returns whatever
    // spawnGfx already held.
    if (gc && spriteRender) spawnGfx = gc->CreateSpawnGfx(spriteRender, depthSorter);
    if (map) {
        map->TempAnim(ToPoint(NONE), "spawnPuff" + std::to_string(itemNum),
                      Lib::inst ? &Lib::inst->spawnPuffScenes : nullptr, "idle", 0, true, FX_Z, "tile");
    }
    if (gc && gc->player) {
        const int32_t dist = DistTo(gc->player);
        const char* sound = id == "Coin" ? "coin_release" : id == "KeyItem" ? "key_drop" : "spawn";
        SoundManager::QueueDistSound(sound, dist);
        SoundManager::QueueDistSound("puff", dist);
    }
    return spawnGfx;
}

void Tile::CreateDebris(const Sprites* list, const Sprites& setPieces) {
    if (!gc) return;
    Sprites particle{Lib::inst ? Lib::inst->particle : nullptr};
    gc->CreateDebris(ToMapPoint(NONE), list ? *list : particle, 1.5f, {4, 2, 0}, 5, 8, setPieces);
}

Tile::TileSet::TileSet(std::vector<const Tile*> tiles) : tiles_(std::move(tiles)) {
    // count uses a binary search, which needs sorted order; unique removes only adjacent
    // duplicates, so it has to follow the sort.
    std::sort(tiles_.begin(), tiles_.end());
    tiles_.erase(std::unique(tiles_.begin(), tiles_.end()), tiles_.end());
}

void Tile::ForgetTiles(const TileSet& gone) {
    if (killSwitch && gone.count(killSwitch)) killSwitch = nullptr;
}

Switch* Tile::GetKillSwitch() {
    if (!killSwitch && map) {
        killSwitch = map->Make<Switch>("KillSwitch", pos.x, pos.y);
        // lookAt and the cell are taken once, on first use; later changes to this tile do not
        // reach the switch. Kill reads the killSwitch field directly, so a tile without one
        // presses nothing. The result is null when there is no map.
        killSwitch->lookAt = lookAt;
    }
    return killSwitch;
}

// --- positions ---

platform::Vec3 Tile::ToCam(Dir) const {
    return {(Cell(pos.x) + 0.5f) * Map::SCALE, (Cell(BoardHeight()) - (Cell(pos.y) + 0.5f)) * Map::SCALE, 0};
}

platform::Vec3 Tile::ToPoint(Dir d) const {
    return PointAtTile(pos.Dir(d));
}
platform::Vec3 Tile::ToPoint(BishopDirs::BDir d) const {
    return PointAtTile(pos.BDir(d));
}
platform::Vec3 Tile::ToPoint(KingDirs::KDir d) const {
    return PointAtTile(pos.KDir(d));
}

platform::Vec3 Tile::ToMapPoint(Dir d) const {
    const Pos p = pos.Dir(d);
    // Map pixels need no height flip. y + 1 is the cell's bottom edge: with SCALE 16, cell (2,3)
    // gives (40,64) before PIX_FIX.
    return {(Cell(p.x) + 0.5f) * Map::SCALE + PIX_FIX.x, (Cell(p.y) + 1) * Map::SCALE + PIX_FIX.y, 0};
}

int32_t Tile::DistTo(const Tile* t) const {
    // A null tile gives 0, the same answer as a tile on this very cell.
    return t ? pos.DistTo(t->pos) : 0;
}

std::string Tile::ToString() const {
    return pos.ToString() + " id: " + id;
}

platform::Vec3 Tile::PointAtTile(int32_t x, int32_t y) {
    // The anchor is the middle of the cell's bottom edge. On a board 10 high, row 0 maps to 9 and
    // row 9 to 0, times SCALE.
    return {(Cell(x) + 0.5f) * Map::SCALE + PIX_FIX.x, (Cell(BoardHeight() - 1 - y)) * Map::SCALE + PIX_FIX.y,
            0};
}

platform::Vec3 Tile::CamAtTile(Pos p) {
    return {(Cell(p.x) + 0.5f) * Map::SCALE + PIX_FIX.x,
            (Cell(BoardHeight()) - (Cell(p.y) + 0.5f)) * Map::SCALE + PIX_FIX.y, 0};
}

platform::Vec3 Tile::PointTileOffset(Pos p, float ox, float oy) {
    // The offsets join before the flip, so positive oy moves down: height 10, row 3 and oy 0.5
    // give 10 - 4 = 6, the bottom edge that PointAtTile uses.
    return {(Cell(p.x) + 0.5f + ox) * Map::SCALE + PIX_FIX.x,
            (Cell(BoardHeight()) - (Cell(p.y) + 0.5f + oy)) * Map::SCALE + PIX_FIX.y, 0};
}

Pos Tile::TileAtPoint(platform::Vec3 v) {
    // floor rather than a plain cast keeps points just left of or above the board at cell -1;
    // truncation would put them in cell 0.
    return {static_cast<int32_t>(std::floor(v.x / Map::SCALE)),
            static_cast<int32_t>(std::floor(v.y / Map::SCALE))};
}

platform::Vec3 Tile::AveragePosition(const std::vector<Tile*>& list) {
    platform::Vec3 sum{};
    // Entries must not be null. ToPoint is virtual, so a kind that overrides it contributes its
    // own anchor.
    for (const Tile* t : list) sum += t->ToPoint(NONE);
    const float n = static_cast<float>(list.size());
    return {sum.x / n, sum.y / n, sum.z / n};
}

}  // namespace tc
