/*
 * Follows a single tile from its making to its death: splitting the name, registering, getting a
 * sprite, converting between cells and pixels, and then being killed, with the sprites, sounds,
 * switch and successor that go with it. The tests make tiles through the map of a 10 x 10 board
 * and enter them into the floor table by hand where a test needs a floor. Effects are read from
 * shared places, such as the sprite pool, the sound requests, the log and the list of effects, so
 * the state of the process is reset around each test. Several tests depend on order: a name or
 * pointer has to be saved before the kill, because pooled sprites are handed on to new tiles.
 */
#include "board/tile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "audio/sound_manager.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "board/prefix.h"
#include "board/switch.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "engine/wiring.h"
#include "gfx/depth_sorter.h"
#include "gfx/gfx.h"
#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {
namespace {

using platform::Vec3;

// Compares each part with a float tolerance, since coordinates with the 0.05 offset have no exact
// binary form.
void ExpectVec(Vec3 actual, Vec3 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// A 10 x 10 board with a controller, a library whose sprites are told apart by name, and an
// empty scene tree.
class TileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset makes counters such as the sprite serial start afresh, which a test below
        // relies on when it expects "-sc0". The library is installed before the controller and the
        // board so that tiles can find their sprites.
        ResetProcessState();
        platform::Log::SetEcho(false);
        test.name = "texTest";
        shadow.name = "shadow";
        lib.texTest = &test;
        lib.shadow = &shadow;
        Lib::Init(&lib);
        gc = std::make_unique<GameController>(stage);
        gc->map = std::make_unique<Map>(10, 10);
    }
    void TearDown() override {
        // The controller owns the map and its tiles, so it goes first, while the shared state they
        // may still refer to is intact.
        gc.reset();
        ResetProcessState();
    }

    Map& map() { return *gc->map; }
    Tile* MakeTile(const std::string& name, int32_t x, int32_t y, const char* layer = "tile") {
        return map().Make<Tile>(name, x, y, layer);
    }
    // Matches the current cell, not the one the tile was made on. Killed tiles are not found,
    // since they leave the list and their id becomes "dead".
    Tile* FindTile(std::string_view id, Pos p) {
        for (Tile* t : map().allTiles)
            if (t->id == id && t->pos == p) return t;
        return nullptr;
    }

    platform::Sprite test, shadow;
    Lib lib;
    platform::Stage stage;
    std::unique_ptr<GameController> gc;
};

// The id is what comes before the first digit, and the number is the first run of digits: "A2B7"
// gives "A" and 2, and the rest is dropped. No number and 0 both give 1, and a number too large
// for 32 bits is held at the maximum.
TEST_F(TileTest, NameSplitsIntoKindAndNumber) {
    struct Case {
        const char* name;
        const char* id;
        int32_t n;
    } cases[] = {
        {"Wall", "Wall", 1},
        {"Floor0", "Floor", 1},
        {"Flame3", "Flame", 3},
        {"TurnerGold3", "TurnerGold", 3},
        {"Wall0", "Wall", 1},
        {"Wall1", "Wall", 1},
        {"Exit", "Exit", 1},
        {"-", "-", 1},
        {"A2B7", "A", 2},
        {"Wall49", "Wall", 49},
        {"", "", 1},
        {"7", "", 7},
        {"Wall99999999999", "Wall", std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        // Starts at a value that no name gives, so a name without digits has to set the number to
        // 1 and can't just leave it alone.
        int32_t n = -5;
        EXPECT_EQ(PrefixAndNumber(c.name, n), c.id) << c.name;
        EXPECT_EQ(n, c.n) << c.name;
        Tile* t = MakeTile(c.name, 0, 0);
        EXPECT_EQ(t->name, c.name);
        EXPECT_EQ(t->id, c.id) << c.name;
        EXPECT_EQ(t->idN, c.n) << c.name;
    }
}

TEST_F(TileTest, ConstructionSplitsTheNameAndRegisters) {
    // Wall 7 covers one cell (wide walls add blank wall tiles beside them).
    Tile* wall = MakeTile("Wall7", 3, 4);
    EXPECT_EQ(wall->name, "Wall7");
    EXPECT_EQ(wall->id, "Wall");
    EXPECT_EQ(wall->idN, 7);
    EXPECT_EQ(wall->pos, Pos(3, 4));
    EXPECT_EQ(wall->initPos, Pos(3, 4));
    EXPECT_EQ(*wall->layerKey, "tile");
    EXPECT_TRUE(wall->active);
    EXPECT_EQ(wall->ToString(), "(3,4) id: Wall");

    // No layer at all differs from a layer with an empty name. Both tiles take the next item
    // number, but only the second enters the tile list, so the list holds two of the three tiles.
    Tile* unlisted = map().Make<Tile>("Floor", 0, 0, std::nullopt);
    Tile* emptyLayer = MakeTile("Floor", 1, 0, "");
    EXPECT_EQ(unlisted->itemNum, wall->itemNum + 1);
    EXPECT_EQ(emptyLayer->itemNum, wall->itemNum + 2);
    EXPECT_FALSE(unlisted->layerKey.has_value());
    ASSERT_EQ(map().allTiles.size(), 2u);
    EXPECT_EQ(map().allTiles[0], wall);
    EXPECT_EQ(map().allTiles[1], emptyLayer);
}

TEST_F(TileTest, VisibleKindsGetADepthSortedSpriteOnTheirCell) {
    Tile* wall = MakeTile("Wall7", 3, 4);
    ASSERT_NE(wall->spriteObj, nullptr);
    // The name is made of the kind, the item number and a serial for the sprite. The serial is 0
    // because this is the first sprite since the reset.
    EXPECT_EQ(wall->spriteObj->name(), "Wall" + std::to_string(wall->itemNum) + "-sc0");
    EXPECT_EQ(wall->spriteRender->sprite, &test);
    EXPECT_EQ(wall->spriteObj->parent(), gc->anchor);
    EXPECT_EQ(DepthSorter::Of(wall->spriteObj), wall->depthSorter);
    ExpectVec(wall->spriteObj->localPosition, Tile::PointAtTile(3, 4));

    for (const char* hidden : {"-", "KillSwitch", "Surprise", "AreaSwitch"}) {
        Tile* t = MakeTile(hidden, 0, 0);
        EXPECT_EQ(t->spriteObj, nullptr) << hidden;
    }
}

TEST_F(TileTest, ConversionsOnABoardTenCellsHigh) {
    // Cells are 16 pixels and the board is 160 high, with y growing upwards in these points. Cell
    // (0,0) gives x = 8 and y = 160 - 16 = 144, each plus 0.05.
    ExpectVec(Tile::PointAtTile(0, 0), {8.05f, 144.05f, 0});
    ExpectVec(Tile::CamAtTile(Pos(0, 9)), {8.05f, 8.05f, 0});
    EXPECT_EQ(Tile::TileAtPoint({40, 20, 0}), Pos(2, 1));
    // Coordinates left of or above the board round down to -1. Cutting off the fraction would give
    // cell 0 and put an outside point on the board.
    EXPECT_EQ(Tile::TileAtPoint({-1, -0.5f, 0}), Pos(-1, -1));
    // Cell (2,3) covers y 96 to 112, and half a cell upwards from its middle is the upper edge,
    // 112.
    ExpectVec(Tile::PointTileOffset(Pos(2, 3), 0, -0.5f), {40.05f, 112.05f, 0});

    Tile* t = MakeTile("Thing", 3, 4);
    // The camera point is the middle of the cell, 160 - 64 - 8 = 88, without the 0.05. The point
    // for the sprite is on the cell's lower edge, 80.05.
    ExpectVec(t->ToCam(), {56, 88, 0});
    ExpectVec(t->ToPoint(Tile::NONE), {56.05f, 80.05f, 0});
    ExpectVec(t->ToPoint(Tile::UP), {56.05f, 96.05f, 0});
    ExpectVec(t->ToPoint(Tile::RIGHT), {72.05f, 80.05f, 0});
    ExpectVec(t->ToPoint(Tile::DOWN), {56.05f, 64.05f, 0});
    ExpectVec(t->ToPoint(Tile::LEFT), {40.05f, 80.05f, 0});
    ExpectVec(t->ToPoint(BishopDirs::NE), {72.05f, 96.05f, 0});
    ExpectVec(t->ToPoint(BishopDirs::SW), {40.05f, 64.05f, 0});
    ExpectVec(t->ToPoint(KingDirs::S), {56.05f, 64.05f, 0});
    ExpectVec(t->ToPoint(KingDirs::NW), {40.05f, 96.05f, 0});
    ExpectVec(t->ToMapPoint(Tile::NONE), {56.05f, 80.05f, 0});
    // Here up lowers y by 16, the reverse of ToPoint, because map points count downwards. Left and
    // right are the same in both.
    ExpectVec(t->ToMapPoint(Tile::UP), {56.05f, 64.05f, 0});
    ExpectVec(t->ToMapPoint(Tile::DOWN), {56.05f, 96.05f, 0});
    ExpectVec(t->ToMapPoint(Tile::LEFT), {40.05f, 80.05f, 0});

    Tile* other = MakeTile("Thing", 0, 9);
    // Steps along the axes are added: 3 across and 5 down make 8.
    EXPECT_EQ(t->DistTo(other), 8);
    // The points averaged are those of ToPoint: x is the middle of 56.05 and 8.05, y the middle of
    // 80.05 and 0.05.
    ExpectVec(Tile::AveragePosition({t, other}), {32.05f, 40.05f, 0});
}

TEST_F(TileTest, SetPosRoundsHalvesToEven) {
    Tile* t = MakeTile("Thing", 0, 0);
    // The input is flipped first and rounded afterwards, and the offset comes last. In the last
    // row y is 160 - 3.2 = 156.8, which rounds to 157 and gives 157 - 16 + 0.05 = 141.05. A half
    // goes to the even neighbour, so 143.5 becomes 144 but 142.5 becomes 142.
    struct Case {
        Vec3 v;
        Vec3 sprite;
    } cases[] = {
        {{32, 16, 0}, {40.05f, 128.05f, 0}},     // the anchor of cell (2, 1)
        {{32.5f, 16, 0}, {40.05f, 128.05f, 0}},  // 32.5 rounds to 32
        {{33.5f, 16, 0}, {42.05f, 128.05f, 0}},  // 33.5 rounds to 34
        {{0, 16.5f, 0}, {8.05f, 128.05f, 0}},    // 160 - 16.5 = 143.5 rounds to 144
        {{0, 17.5f, 0}, {8.05f, 126.05f, 0}},    // 142.5 rounds to 142
        {{10.6f, 3.2f, 0}, {19.05f, 141.05f, 0}},
    };
    for (const Case& c : cases) {
        t->SetPos(c.v);
        ExpectVec(t->spriteObj->localPosition, c.sprite);
    }
    // The shared position keeps the rounded values of the last case, before the sprite offset is
    // applied.
    ExpectVec(Tile::objPos, {11, 157, 0});
}

TEST_F(TileTest, KillTakesTheTileOutOfPlay) {
    Tile* floor = MakeTile("Floor", 2, 2);
    map().tiles[floor->pos] = floor;
    floor->GetShadow();
    // Saved before the kill so that the pool can be compared with the very sprites the tile had,
    // main sprite first and shadow second.
    platform::SpriteRenderer* main = floor->spriteRender;
    platform::SpriteRenderer* shadowR = floor->shadowRender;

    floor->Kill(true);

    EXPECT_FALSE(floor->active);
    EXPECT_TRUE(floor->Killed());
    EXPECT_EQ(floor->id, "dead");
    EXPECT_EQ(map().TileAt(Pos(2, 2)), nullptr);
    EXPECT_TRUE(map().allTiles.empty());
    ASSERT_EQ(GameController::spritePool.size(), 2u);
    EXPECT_EQ(GameController::spritePool[0], main);
    EXPECT_EQ(GameController::spritePool[1], shadowR);
    EXPECT_FALSE(main->enabled);
    EXPECT_EQ(main->node->parent(), gc->poolAnchor);
    EXPECT_FALSE(floor->depthSorter->active);
    EXPECT_FALSE(floor->shadowDepthSorter->active);
}

TEST_F(TileTest, KillOnlyClearsTheFloorLayerForFloorLayerTiles) {
    Tile* floor = MakeTile("Floor", 1, 1);
    map().tiles[floor->pos] = floor;
    // It shares the floor's cell but belongs to another layer. Clearing the floor table by
    // position alone would remove a floor that is still alive.
    Tile* thing = MakeTile("Thing", 1, 1, "entity");
    thing->Kill(true);
    EXPECT_EQ(map().TileAt(Pos(1, 1)), floor);
    ASSERT_EQ(map().allTiles.size(), 1u);
    EXPECT_EQ(map().allTiles[0], floor);
}

TEST_F(TileTest, KillLeavesTheSpawnedTileWithTheInitialCell) {
    // The shared spawn-in, on a plain tile standing in for the coin (a coin plays its own).
    WiringGuard wiring;
    SetClassFactory("Coin", nullptr);
    Tile* player = MakeTile("Player", 0, 4, "entity");
    // The player is four rows down and three columns left of (3,4) in the first place the pot
    // stood, but on the same row as the cell where it dies, so the distance heard must be 3.
    gc->player = player;
    Tile* pot = MakeTile("Breakable", 1, 1, "entity");
    pot->pos = Pos(3, 4);  // it has moved since it was made
    pot->SetSpawned("Coin");

    pot->Kill(true);

    Tile* coin = FindTile("Coin", Pos(3, 4));
    ASSERT_NE(coin, nullptr);
    // The new tile stands where the pot died but inherits the cell the pot was first made on.
    EXPECT_EQ(coin->initPos, Pos(1, 1));
    EXPECT_EQ(*coin->layerKey, "tile");
    ASSERT_NE(coin->spawnGfx, nullptr);
    EXPECT_EQ(gc->gfxs.back(), coin->spawnGfx);

    // The puff plays over the coin's cell, in front of everything on its row.
    Anim* puff = map().anims.back();
    // Finding the text at position 0 means the name starts with it; the serial after "-sc" is left
    // open.
    EXPECT_EQ(puff->node->name().rfind("spawnPuff" + std::to_string(coin->itemNum) + "-sc", 0), 0u);
    EXPECT_EQ(puff->name, "idle");
    EXPECT_TRUE(puff->destroyOnFinish);
    ExpectVec(puff->node->localPosition, coin->ToPoint(Tile::NONE));
    EXPECT_FLOAT_EQ(puff->depthSorter->zPos, Tile::FX_Z);

    // Three cells from the player: seven tenths of the volume.
    ASSERT_EQ(SoundManager::queue.count("coin_release"), 1u);
    ASSERT_EQ(SoundManager::queue.count("puff"), 1u);
    EXPECT_FLOAT_EQ(SoundManager::queue["coin_release"].volume, 0.7f);
    ASSERT_EQ(SoundManager::requests.size(), 2u);
    EXPECT_EQ(SoundManager::requests[0].name, "coin_release");
    EXPECT_EQ(SoundManager::requests[0].dist, 3);
    EXPECT_EQ(SoundManager::requests[1].name, "puff");
}

TEST_F(TileTest, SpawnSoundsDependOnTheKindAndNeedAPlayer) {
    struct Case {
        const char* name;
        const char* sound;
    } cases[] = {{"KeyItem", "key_drop"}, {"Coin2", "coin_release"}, {"Skeleton", "spawn"}};
    Tile* source = MakeTile("Source", 5, 5, "entity");
    // No player is set yet, so there is no distance to measure and no sound is asked for.
    source->Spawn("Skeleton");
    EXPECT_TRUE(SoundManager::requests.empty());

    gc->player = MakeTile("Player", 5, 5, "entity");
    for (const Case& c : cases) {
        // Clears the requests of the previous case, so the two entries counted below belong to
        // this spawn. The kind decides the sound: "Coin2" sounds like any coin, whatever its
        // number.
        SoundManager::ResetClassState();
        Tile* t = source->Spawn(c.name);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(SoundManager::requests.size(), 2u) << c.name;
        EXPECT_EQ(SoundManager::requests[0].name, c.sound);
        EXPECT_EQ(SoundManager::requests[1].name, "puff");
    }
}

TEST_F(TileTest, SecondKillIsReportedAndChangesNothing) {
    Tile* player = MakeTile("Player", 0, 0, "entity");
    gc->player = player;
    Tile* t = MakeTile("Skeleton", 2, 2, "entity");
    t->GetShadow();
    t->SetSpawned("Coin");
    Switch* ks = t->GetKillSwitch();
    // Saved now because the sprite is renamed when the pool gives it to another tile, while the
    // report of the second kill must still use the name it had in life.
    const std::string spriteName = t->spriteObj->name();

    t->Kill(true);
    // The coin and its puff have taken the pooled sprites over, names and all.
    EXPECT_NE(t->spriteObj->name(), spriteName);
    // Counted after the first kill, so the comparisons below show the second one alone. Since the
    // coin now uses the old sprite, pooling it again would take it away from a live tile.
    const size_t pooled = GameController::spritePool.size();
    const size_t tiles = map().allTiles.size();
    const size_t sounds = SoundManager::requests.size();

    t->Kill(true);

    EXPECT_TRUE(platform::Log::Contains("killed already:" + spriteName));
    EXPECT_EQ(platform::Log::Count("killed already:" + spriteName), 1u);
    EXPECT_FALSE(platform::Log::Contains("Repeat destruct: "));
    EXPECT_EQ(GameController::spritePool.size(), pooled);
    EXPECT_EQ(map().allTiles.size(), tiles);
    EXPECT_EQ(SoundManager::requests.size(), sounds);
    EXPECT_EQ(ks->pressCount, 1);
}

TEST_F(TileTest, DeathPressesTheKillSwitchOnce) {
    Tile* t = MakeTile("Skeleton", 4, 2, "entity");
    // Set before the switch is first asked for, since the switch is expected to carry the same
    // setting. The first call makes it and a later call returns the same one.
    t->lookAt = true;
    Switch* ks = t->GetKillSwitch();
    ASSERT_NE(ks, nullptr);
    EXPECT_EQ(t->GetKillSwitch(), ks);
    EXPECT_EQ(ks->id, "KillSwitch");
    EXPECT_EQ(ks->mode, Switch::Mode::KILL);
    EXPECT_TRUE(ks->silent);
    EXPECT_TRUE(ks->lookAt);
    EXPECT_EQ(ks->pos, Pos(4, 2));
    EXPECT_EQ(ks->spriteObj, nullptr);
    EXPECT_EQ(ks->pressCount, 0);

    t->Kill(true);

    EXPECT_TRUE(ks->covered);
    EXPECT_EQ(ks->state, Switch::State::DOWN);
    EXPECT_EQ(ks->pressCount, 1);
}

TEST_F(TileTest, FadeKillFadesTheSpritesOutAndDestroysThem) {
    Tile* t = MakeTile("Ghost", 2, 2, "entity");
    t->GetShadow();
    t->fadeKill = true;
    t->Kill(true);

    // The sprites are still on screen while they fade, so they must not be in the pool, where
    // another tile could take them. The main sprite and the shadow each get their own fade.
    EXPECT_TRUE(GameController::spritePool.empty());
    ASSERT_EQ(gc->gfxs.size(), 2u);
    auto* fade = dynamic_cast<FadeGfx*>(gc->gfxs[0].get());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->renderer, t->spriteRender);

    // The fade takes three steps: alpha is 2/3 after the first, 1/3 after the second, and the
    // third ends it.
    const float expected[] = {2.f / 3, 1.f / 3};
    for (float a : expected) {
        fade->Main();
        EXPECT_TRUE(fade->active);
        EXPECT_NEAR(t->spriteRender->color.a, a, 1e-6);
    }
    fade->Main();
    EXPECT_FALSE(fade->active);
    // Read while the sprite object still exists; once the destroyed objects are flushed, the
    // pointer must not be followed any more.
    const std::string spriteName = t->spriteObj->name();
    fade->Kill(true);
    EXPECT_TRUE(t->spriteObj->destroyed());
    EXPECT_FALSE(t->depthSorter->active);
    EXPECT_TRUE(GameController::spritePool.empty());

    // Once the frame has freed the sprite, a repeated kill still reports it by name.
    stage.FlushDestroyed();
    t->Kill(true);
    EXPECT_EQ(platform::Log::Count("killed already:" + spriteName), 1u);
}

TEST_F(TileTest, ShadowShowsOnlyOnTheTilesOwnFloor) {
    struct Case {
        const char* floor;  // null: no floor tile
        Tile::Prop prop;
        bool shown;
    } cases[] = {
        {nullptr, Tile::Prop::NONE, false},
        {"Floor", Tile::Prop::WALKABLE, true},
        {"Floor", Tile::Prop::WALKABLE | Tile::Prop::NO_SHADOW, false},
        {"Wall", Tile::Prop::WALL, false},
    };
    // Each case gets its own column, so the floor of one case can't affect the shadow of another.
    int x = 0;
    for (const Case& c : cases) {
        if (c.floor) {
            Tile* floor = MakeTile(c.floor, x, 0);
            // Set by hand, so that the outcome depends on the property in the table and not on
            // what the kind would bring along.
            floor->prop = c.prop;
            map().tiles[floor->pos] = floor;
        }
        Tile* t = MakeTile("Skeleton", x, 0, "entity");
        t->GetShadow();
        ASSERT_NE(t->shadowRender, nullptr);
        EXPECT_EQ(t->shadowRender->sprite, &shadow);
        // The shadow is the newest sprite, so its serial is one less than the number made so far.
        EXPECT_EQ(t->shadowRender->node->name(), "SkeletonShadow" + std::to_string(t->itemNum) + "-sc" +
                                                     std::to_string(GameController::spriteCount - 1));
        EXPECT_FLOAT_EQ(t->shadowDepthSorter->zPos, Tile::SHADOW_Z);
        EXPECT_EQ(t->shadowRender->color, c.shown ? Tile::SHOW_COL : Tile::HIDE_COL) << x;
        ++x;
    }
    // A floor's own shadow falls on itself.
    Tile* floor = MakeTile("Floor", 9, 9);
    // The same property hides the shadow of an entity standing on such a floor, as in the table
    // above, but it does not apply to the floor itself.
    floor->prop = Tile::Prop::NO_SHADOW;
    map().tiles[floor->pos] = floor;
    floor->GetShadow();
    EXPECT_EQ(floor->shadowRender->color, Tile::SHOW_COL);
}

TEST_F(TileTest, ReskinKeepsTheSpriteSerial) {
    // A subclass is used to change the id and then put the main sprite again, as a tile changing
    // its look would. It takes over the base constructors so that Make can build it.
    struct Reskin : Tile {
        using Tile::Tile;
        void Again(const platform::Sprite* s) {
            id = "Wall";
            PutMainSprite(s);
        }
    };
    auto* t = map().Make<Reskin>("Floor", 0, 0, "tile");
    const std::string before = t->spriteObj->name();
    platform::Sprite other;
    t->Again(&other);
    // The kind in the name changes while the item number and the part from "-sc" on stay, so the
    // tile kept its sprite object and did not take a new one.
    EXPECT_EQ(t->spriteObj->name(), "Wall" + std::to_string(t->itemNum) + before.substr(before.find("-sc")));
    EXPECT_EQ(t->spriteRender->sprite, &other);
}

}  // namespace
}  // namespace tc
