#include "board/map.h"

#include "engine/game_controller.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"

namespace tc {

Map::Map(int32_t width_, int32_t height_)
    : width(width_),
      height(height_),
      pixelHeight(static_cast<float>(height_) * SCALE),
      layers{{"background", {}}, {"tile", {}}, {"entity", {}}, {"levelControl", {}}},
      tiles(layers.at("tile")) {
    Tile::map = this;
    if (GameController* gc = Tile::gc) {
        gc->width = width;
        gc->height = height;
        gc->player = nullptr;
    }
    DepthSorter::ResetList();
}

Map::~Map() {
    if (Tile::map == this) Tile::map = nullptr;
}

Tile* Map::TileAt(Pos p) const {
    auto it = tiles.find(p);
    return it == tiles.end() ? nullptr : it->second;
}

void Map::RemoveTile(Tile* t, bool replaceWithBlank) {
    if (!t) return;
    tiles.erase(t->pos);
    if (replaceWithBlank) {
        if (Tile* blank = Tile::CreateTile("-", t->pos.x, t->pos.y, "tile")) tiles[t->pos] = blank;
    }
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
    animStore_.push_back(std::move(owned));
    anims.push_back(a);
    return a;
}

Anim* Map::TempAnim(platform::Vec3 v, std::string_view name, const SceneSet* scenes,
                    std::optional<std::string_view> sceneSet, int32_t delayScene, bool depthSorted,
                    float zPos, std::string_view layer) {
    GameController* gc = Tile::gc;
    if (!gc) return nullptr;
    platform::SpriteRenderer* r =
        gc->CreateSpriteObj(Lib::inst ? Lib::inst->blank : nullptr, v, layer, name, nullptr, depthSorted);
    DepthSorter* ds = nullptr;
    if (depthSorted) {
        ds = DepthSorter::last;
        ds->zPos = zPos;
        ds->y = v.y - zPos;
    }
    return AddAnim(r, ds, scenes, sceneSet, true, delayScene);
}

}  // namespace tc
