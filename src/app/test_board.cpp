#include "app/test_board.h"

#include <string>

namespace tc {
namespace {

using platform::Color;
using platform::Node;
using platform::Rotation;
using platform::Vec3;

constexpr float kCell = 16;

Node* Place(Node& parent, const std::string& name, const platform::Sprite& sprite, Vec3 pos,
            const char* layer = "tile", int order = 0) {
    Node* n = Node::Create(name, &parent);
    n->localPosition = pos;
    platform::SpriteRenderer& r = n->AddRenderer();
    r.sprite = &sprite;
    r.sortingLayer = layer;
    r.sortingOrder = order;
    return n;
}

}  // namespace

void BuildTestBoard(platform::Stage& stage, const platform::Atlas& atlas) {
    stage.camera.position = {0, 0, -10};
    stage.camera.background = Color::FromRGBA(0x120e1aff);
    Node& root = stage.sceneRoot();
    const platform::Sprite& floor = atlas.FrameOrTest("floorDungeon");
    const platform::Sprite& wall = atlas.FrameOrTest("wallDungeon");
    const platform::Sprite& player = atlas.FrameOrTest("playerDown");

    // The room: 8 cells by 5, walls on the top row and both sides, floors inside, the player
    // standing on one. Sprites have their pivot at the bottom centre of the cell.
    Node* room = Node::Create("room", &root);
    for (int cy = 0; cy < 5; ++cy) {
        for (int cx = 0; cx < 8; ++cx) {
            const Vec3 at{-64 + (cx + 0.5f) * kCell, 40 + (4 - cy) * kCell, 0};
            const std::string cell = std::to_string(cx) + "," + std::to_string(cy);
            if (cy == 0 || cx == 0 || cx == 7) Place(*room, "wall " + cell, wall, at);
            else Place(*room, "floor " + cell, floor, at, "background");
        }
    }
    Place(*room, "player", player, {-64 + 3.5f * kCell, 40 + 2 * kCell, 0}, "tile", 1);

    // The probes, each alone over the background so every texel can be checked.
    Node* probes = Node::Create("probes", &root);
    Place(*probes, "plain", floor, {-48, 0, 0});
    Place(*probes, "mirrored", floor, {-16, 0, 0})->localRotation = Rotation::MirrorX();
    Place(*probes, "quarter", floor, {24, 0, 0})->localRotation = Rotation::Z(90);
    Place(*probes, "test", atlas.testSprite(), {56, 0, 0});
    Place(*probes, "tinted", floor, {-48, -40, 0})->renderer()->color = Color(1, 0.5f, 0.25f, 1);
    Place(*probes, "flash", floor, {-16, -40, 0})->renderer()->flashAmount = 0.6f;
    Place(*probes, "three quarters", floor, {8, -32, 0})->localRotation = Rotation::Z(270);
    Place(*probes, "player mirrored", player, {56, -40, 0})->localRotation = Rotation::MirrorX();

    // One sprite per sorting layer, four units apart, made top layer first with orders that would
    // invert them: each step shows its own layer. The UI one is placed around the screen centre,
    // which is where the camera looks.
    const Color tints[] = {{1, 0.3f, 0.3f, 1}, {0.3f, 1, 0.3f, 1}, {0.3f, 0.3f, 1, 1}, {1, 1, 0.3f, 1}, {1, 0.3f, 1, 1}};
    Node* layers = Node::Create("layers", &root);
    for (int k = 4; k >= 0; --k) {
        Node* n = Place(*layers, platform::kSortingLayers[k], floor, {-40 + 4.f * k, -100, 0},
                        platform::kSortingLayers[k], -k);
        n->renderer()->color = tints[k];
    }
}

}  // namespace tc
