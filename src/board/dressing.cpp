// Dressing a kind with its catalogue looks (Tile::GetSprite), the soft shadows walls cast on the
// floor, and the overlays laid over floor tiles: fog, oil, stealth cover, puddles and wall
// objects.
#include <memory>
#include <string>
#include <unordered_map>

#include "board/catalogue.h"
#include "board/controller.h"
#include "board/id_tables.h"
#include "board/map.h"
#include "board/prefix.h"
#include "board/tile.h"
#include "core/rng.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/gfx.h"
#include "gfx/lib.h"

namespace tc {

namespace {

using platform::Sprite;
using Sprites = Lib::Sprites;
using ListField = Sprites Lib::*;
using OneField = const Sprite* Lib::*;

using Pick = Looks::Pick;

const Sprite* TestSprite(const Lib* lib) {
    return lib ? lib->texTest : nullptr;
}

// An element of a list; past either end of it the test sprite shows, so missing art is seen.
const Sprite* Elem(const Lib* lib, ListField list, int64_t i) {
    if (!lib || !list) return TestSprite(lib);
    const Sprites& l = lib->*list;
    if (i < 0 || i >= static_cast<int64_t>(l.size())) return TestSprite(lib);
    return l[static_cast<size_t>(i)];
}

const Sprite* Single(const Lib* lib, OneField one) {
    return lib && one ? lib->*one : TestSprite(lib);
}

// Three floor variants alternate with a partner sprite from cell to cell.
int64_t FloorIndex(int32_t n, Pos p) {
    const bool even = ((p.x + p.y) & 1) == 0;
    if (even) {
        if (n == 39) return 37;
        if (n == 64) return 31;
        if (n == 77) return 53;
    } else if (n == 77) {
        return 54;
    }
    return int64_t(n) - 1;
}

bool AnimatedWall(const Lib* lib, int32_t n) {
    if (!lib) return false;
    auto it = lib->animWalls.find(n);
    return it != lib->animWalls.end() && it->second;
}

// An overlay sprite on the tile's cell, listed with the tile's extra sprites.
platform::SpriteRenderer* AddExtraSprite(Tile& t, const Sprite* sprite, std::string_view overlayName,
                                         float z) {
    Controller* gc = Tile::gc;
    if (!gc) return nullptr;
    platform::SpriteRenderer* r =
        gc->CreateSpriteObj(sprite, Tile::PointAtTile(t.pos), "tile", overlayName, nullptr, true);
    DepthSorter* ds = DepthSorter::last;
    if (ds) ds->zPos = z;
    t.extraRenderers.push_back(r);
    t.extraDepthSorters.push_back(ds);
    return r;
}

// Scene "idle" of scenes on an overlay, from a random frame so neighbouring overlays do not
// glint in step. The frame is drawn even without a renderer, so the draws do not depend on the
// board having sprites.
void AddExtraAnim(Tile& t, platform::SpriteRenderer* r, const SceneSet* scenes) {
    int32_t frames = 0;
    if (scenes) {
        if (auto it = scenes->find("idle"); it != scenes->end())
            frames = static_cast<int32_t>(it->second.frames.size());
    }
    const int32_t start = Rng::GetInt(frames);
    if (!r || !Tile::map) return;
    Anim* a = Tile::map->AddAnim(r, DepthSorter::Of(r->node), scenes, "idle", false, 0);
    if (!a) return;
    a->frame = start;
    t.extraAnims.push_back(a);
}

const SceneSet* SceneSetOf(const SceneSet Lib::*set) {
    return Lib::inst ? &(Lib::inst->*set) : nullptr;
}

const Sprite* FirstOf(ListField list) {
    return Elem(Lib::inst, list, 0);
}

}  // namespace

// --- looks ---

void Tile::GetSprite() {
    const KindRow* kind = FindKind(id);
    const Looks* row = kind ? &kind->looks : nullptr;
    if (row && row->pick == Pick::NOTHING) return;

    const Lib* lib = Lib::inst;
    const int32_t n = idN;
    const Sprite* sprite = TestSprite(lib);
    float z = 0;
    bool shadow = false;
    bool animate = false;
    if (row) {
        z = row->z;
        shadow = row->shadow;
        switch (row->pick) {
            case Pick::FIRST:
                sprite = Elem(lib, row->list, 0);
                break;
            case Pick::ONE:
                sprite = Single(lib, row->one);
                break;
            case Pick::NTH:
                sprite = Elem(lib, row->list, int64_t(n) - 1);
                break;
            case Pick::FIRST_BY_N:
                sprite = Elem(lib, n == 1 ? row->list : row->list2, 0);
                break;
            case Pick::ONE_BY_N:
                sprite = Single(lib, n == 1 ? row->one : row->one2);
                break;
            case Pick::BLANK:
                sprite = lib ? lib->blank : nullptr;
                break;
            case Pick::WALL:
                sprite = Elem(lib, &Lib::walls, int64_t(n) - 1);
                animate = AnimatedWall(lib, n);
                break;
            case Pick::FLOOR:
                sprite = Elem(lib, &Lib::floors, FloorIndex(n, pos));
                break;
            case Pick::TEST:
            case Pick::NOTHING:
                break;
        }
    }

    zPos = z;
    PutMainSprite(sprite);

    // A re-skin stops the animation an earlier wall look started (the frame loop frees it).
    if (wallAnim_ && anim) {
        anim->active = false;
        anim = nullptr;
        wallAnim_ = false;
    }
    if (animate && map && spriteRender) {
        anim = map->AddAnim(spriteRender, depthSorter, &lib->animWallScenes, std::to_string(n), false, 0);
        wallAnim_ = anim != nullptr;
    }
    if (shadow) GetShadow();
}

// --- wall shadows ---

void Tile::GetWallShadow(int32_t fadeDelay) {
    if (!spriteRender) return;
    if (!HasProp(Prop::OIL) && noGetShadow.count(idN - 1)) return;

    auto casts = [](Pos p) {
        Tile* t = map ? map->TileAt(p) : nullptr;
        return t && t->HasProp(Prop::WALL) && !noCastShadow.count(t->idN - 1);
    };
    const bool upLeft = casts(Pos(pos.x - 1, pos.y - 1));
    const bool up = casts(Pos(pos.x, pos.y - 1));
    const bool left = casts(Pos(pos.x - 1, pos.y));
    // Piece by (up-left, up, left): a wall above wins over the corner, a lone corner gets the
    // small corner piece.
    static constexpr int kIndex[8] = {
        -1,  // none
        3,   // left
        4,   // up
        2,   // up, left
        5,   // up-left
        1,   // up-left, left
        0,   // up-left, up
        2,   // all three
    };
    const int index = kIndex[(upLeft ? 4 : 0) | (up ? 2 : 0) | (left ? 1 : 0)];
    // The same piece again with no fade: the shadow already shown is put back as a new one would
    // be made, which spares every floor of the live rooms a sprite object each room.
    if (shadowRender && fadeDelay <= 0 && index >= 0 && index == wallShadowPiece_ && gc) {
        shadowRender->color = platform::Color::White();
        if (shadowRender->node) shadowRender->node->localPosition = PointAtTile(pos);
        if (shadowDepthSorter) shadowDepthSorter->zPos = WALL_SHADOW_Z;
        return;
    }
    if (shadowRender) {
        if (gc) gc->DestroySpriteObj(shadowRender, shadowDepthSorter, true);
        shadowRender = nullptr;
        shadowDepthSorter = nullptr;
    }
    wallShadowPiece_ = -1;
    if (index < 0 || !gc) return;

    const Lib* lib = Lib::inst;
    const Sprite* sprite = TestSprite(lib);
    if (lib) {
        auto it = lib->wallShadows.find(map ? map->background : Back::DUNGEON);
        if (it != lib->wallShadows.end() && static_cast<size_t>(index) < it->second.size())
            sprite = it->second[static_cast<size_t>(index)];
    }
    shadowRender = gc->CreateSpriteObj(sprite, PointAtTile(pos), "tile",
                                       "shadow" + std::to_string(itemNum) + id, nullptr, true);
    shadowDepthSorter = DepthSorter::last;
    wallShadowPiece_ = index;
    if (shadowDepthSorter) shadowDepthSorter->zPos = WALL_SHADOW_Z;
    if (fadeDelay > 0) {
        auto fade = std::make_shared<FadeGfx>(shadowRender, shadowDepthSorter, 0.f, 1.f, 6, fadeDelay, false);
        gc->gfxs.push_back(fade);
        if (map && Map::seams.roomFadeIn) Map::seams.roomFadeIn(fade);
    }
}

void Tile::CheckWallShadows() {
    if (!map) return;
    for (Pos p : {Pos(pos.x + 1, pos.y), Pos(pos.x + 1, pos.y + 1), Pos(pos.x, pos.y + 1)}) {
        Tile* t = map->TileAt(p);
        if (t && t->HasProp(Prop::WALKABLE) && !noCastShadow.count(t->idN - 1)) t->GetWallShadow(0);
    }
}

void Tile::SetAsWall(std::string_view name_) {
    name = std::string(name_);
    id = PrefixAndNumber(name, idN);
    prop |= Prop::WALL;
    prop &= ~Prop::WALKABLE;
    GetSprite();
}

// --- overlays ---

void Tile::SetFog() {
    platform::SpriteRenderer* r = AddExtraSprite(*this, FirstOf(&Lib::stealthBling), "fog", FX_Z);
    prop |= Prop::FOG;
    AddExtraAnim(*this, r, SceneSetOf(&Lib::stealthBlingScenes));
}

void Tile::RemoveFog() {
    if (!HasProp(Prop::FOG)) return;
    RemoveExtraGfx("fog", true, true);
    prop &= ~Prop::FOG;
}

void Tile::SetOil(int32_t n) {
    platform::SpriteRenderer* r =
        AddExtraSprite(*this, Elem(Lib::inst, &Lib::oil, int64_t(n) - 1), "oil", SURFACE_Z);
    prop |= Prop::OIL | Prop::NO_SHADOW;
    // Only the sixth oil shimmers.
    if (n == 6) AddExtraAnim(*this, r, SceneSetOf(&Lib::oilShineScenes));
}

void Tile::SetPuddle() {
    AddExtraSprite(*this, Single(Lib::inst, &Lib::puddle), "puddle", SURFACE_Z);
    prop |= Prop::PUDDLE | Prop::NO_SHADOW;
}

void Tile::SetWallObject(int32_t n) {
    AddExtraSprite(*this, Elem(Lib::inst, &Lib::objects, int64_t(n) - 1), "wall-object", OBJ_Z);
    prop = Prop::WALL;
    // Number 0: a wall object casts no wall shadow.
    idN = 0;
}

void Tile::SetStealth(const platform::Sprite* newSprite) {
    AddExtraSprite(*this, Single(Lib::inst, &Lib::stealth), "stealth", SURFACE_Z);
    platform::SpriteRenderer* bling =
        AddExtraSprite(*this, FirstOf(&Lib::stealthBling), "stealthBling", FX_Z);
    prop |= Prop::STEALTH | Prop::NO_SHADOW;
    if (HasProp(Prop::WALL)) {
        // The cover opens a passage through the wall.
        prop &= ~Prop::WALL;
        prop |= Prop::WALKABLE;
        zPos = 0;
        if (depthSorter) depthSorter->zPos = 0;
    }
    AddExtraAnim(*this, bling, SceneSetOf(&Lib::stealthBlingScenes));
    if (newSprite && spriteRender) spriteRender->sprite = newSprite;
}

void Tile::RemoveExtraGfx(std::string_view overlayName, bool depthSorter_, bool anim_) {
    for (size_t i = 0; i < extraRenderers.size(); ++i) {
        platform::SpriteRenderer* r = extraRenderers[i];
        if (!r || !r->node || r->node->name().rfind(overlayName, 0) != 0) continue;
        extraRenderers.erase(extraRenderers.begin() + static_cast<std::ptrdiff_t>(i));
        // The depth entries stay index for index with the sprites.
        DepthSorter* ds = nullptr;
        if (i < extraDepthSorters.size()) {
            ds = extraDepthSorters[i];
            extraDepthSorters.erase(extraDepthSorters.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (anim_) {
            for (auto it = extraAnims.begin(); it != extraAnims.end(); ++it) {
                if (*it && (*it)->renderer == r) {
                    (*it)->active = false;
                    extraAnims.erase(it);
                    break;
                }
            }
        }
        if (depthSorter_ && gc) gc->DestroySpriteObj(r, ds, true);
        return;
    }
}

void Tile::FlankPassage(Pos p, Dir d, const platform::Sprite* s) {
    if (!map) return;
    Pos sides[2];
    if (d == UP || d == DOWN) {
        sides[0] = p.Dir(LEFT);
        sides[1] = p.Dir(RIGHT);
    } else if (d == RIGHT || d == LEFT) {
        sides[0] = p.Dir(UP);
        sides[1] = p.Dir(DOWN);
    } else {
        return;
    }
    for (Pos side : sides) {
        Tile* t = map->TileAt(side);
        if (t && t->spriteRender) t->spriteRender->sprite = s;
    }
}

}  // namespace tc
