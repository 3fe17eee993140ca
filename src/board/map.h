#pragma once
// The board of one game: its size, its layers of tiles keyed by cell, every tile made for it
// and the frame animations of its sprites. The map owns its tiles and animations for its whole
// life; its lists hold plain pointers into them.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/pos.h"
#include "board/tile.h"
#include "gfx/anim.h"
#include "platform/math.h"
#include "platform/node.h"

namespace tc {

class Map {
  public:
    static constexpr float SCALE = 16.0f;  // world units per cell
    static constexpr float INV_SCALE = 0.0625f;

    using Layer = std::unordered_map<Pos, Tile*>;

    // An empty board of the given size in cells; it becomes the tiles' map and gives the
    // controller its size.
    Map(int32_t width, int32_t height);
    ~Map();
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Makes a tile of kind T owned by this map and finishes its construction (looks, placement,
    // allTiles, the kind's own registration). Every tile of the board is made this way.
    template <typename T, typename... Args>
    T* Make(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* t = owned.get();
        tileStore_.push_back(std::move(owned));
        t->FinishConstruction(*this);
        return t;
    }

    // Removes the floor-layer entry at t's cell; with replaceWithBlank a new "-" tile takes it.
    void RemoveTile(Tile* t, bool replaceWithBlank);
    // The floor-layer tile at p, or null.
    Tile* TileAt(Pos p) const;

    // An animation of a sprite drawable over scenes, starting with the scene sceneSet; with
    // delayScene > 0 the sprite shows the blank sprite for that many frames first. It joins
    // `anims`.
    Anim* AddAnim(platform::SpriteRenderer* renderer, DepthSorter* depthSorter, const SceneSet* scenes,
                  std::optional<std::string_view> sceneSet, bool destroyOnFinish, int32_t delayScene);
    // A one-shot animation on a new sprite at world point v that gives its sprite back when done.
    Anim* TempAnim(platform::Vec3 v, std::string_view name, const SceneSet* scenes,
                   std::optional<std::string_view> sceneSet, int32_t delayScene, bool depthSorted, float zPos,
                   std::string_view layer);

    int32_t width = 0;
    int32_t height = 0;
    float pixelHeight = 0;
    // "background", "tile", "entity", "levelControl": cell -> tile.
    std::map<std::string, Layer> layers;
    // The "tile" layer, the floor layer: floors and walls.
    Layer& tiles;
    // Every live tile made for a layer, in creation order.
    std::vector<Tile*> allTiles;
    // Every frame animation of the board; the frame loop drops inactive ones.
    std::vector<Anim*> anims;

  private:
    std::vector<std::unique_ptr<Tile>> tileStore_;
    std::vector<std::unique_ptr<Anim>> animStore_;
};

}  // namespace tc
