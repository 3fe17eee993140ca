/*
 * Checks how a tile dresses itself: its name selects a sprite and a depth, neighbouring walls
 * select a shadow piece, and oil, fog, stealth or wall objects add further renderers on top. The
 * fixture fills the sprite lists with art named by list and index, so a test can compare names.
 * Renderers, depth sorters and animations added by overlays live in parallel lists on the tile,
 * while discarded renderers go to a pool shared through the controller. Shadows are not live: they
 * change when GetWallShadow or CheckWallShadows is called after the walls do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "board/map.h"
#include "board/tile.h"
#include "core/rng.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "gfx/gfx.h"
#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {
namespace {

using Prop = Tile::Prop;

// A 10 x 10 board with a controller and a library whose sprites are named after their list and
// index ("floors37"), so a test reads which element a tile shows.
class DressingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        Map::ResetClassState();
        platform::Log::SetEcho(false);
        lib.texTest = Art("texTest");
        lib.blank = Art("blank");
        lib.shadow = Art("shadow");
        lib.doorUp = Art("doorUp");
        lib.doorDown = Art("doorDown");
        lib.sword = Art("sword");
        lib.stealth = Art("stealth");
        lib.puddle = Art("puddle");
        // The list sizes matter: 77 floors are indexes 0 to 76, so Floor78 is the first number
        // past the end.
        Fill(lib.floors, "floors", 77);
        Fill(lib.walls, "walls", 72);
        Fill(lib.procWallGroup2, "procWallGroup2", 8);
        Fill(lib.procFloor, "procFloor", 1);
        Fill(lib.procBorder, "procBorder", 4);
        Fill(lib.turret, "turret", 4);
        Fill(lib.slimeAttack, "slimeAttack", 2);
        Fill(lib.slimeIdle, "slimeIdle", 2);
        Fill(lib.ghost, "ghost", 1);
        Fill(lib.oil, "oil", 6);
        Fill(lib.oilShine, "oilShine", 5);
        Fill(lib.objects, "objects", 3);
        Fill(lib.stealthBling, "stealthBling", 7);
        // The underscore keeps these names apart from a numbered one: frame 0 reads "wall3_0" and
        // not "wall30".
        Fill(lib.wall3, "wall3_", 2);
        Fill(lib.dungeonShadows, "dungeonShadows", 6);
        Fill(lib.sewerShadows, "sewerShadows", 6);
        // Registers lib by address; the lists have to stay in this object for as long as tiles are
        // drawn from them.
        Lib::Init(&lib);
        gc = std::make_unique<GameController>(stage);
        NewBoard();
    }
    void TearDown() override {
        // Ends the controller and its board before the shared state under them is reset.
        gc.reset();
        ResetProcessState();
        Map::ResetClassState();
    }

    const platform::Sprite* Art(const std::string& name) {
        // The deque keeps earlier sprites in place as it grows, so the pointers stored in lib stay
        // good.
        art.emplace_back();
        art.back().name = name;
        return &art.back();
    }
    void Fill(Lib::Sprites& list, const std::string& name, int count) {
        list.clear();
        for (int i = 0; i < count; ++i) list.push_back(Art(name + std::to_string(i)));
    }
    // Replaces the board only. The controller, its sprite pool and the random generator carry on
    // from the case before.
    void NewBoard() { gc->map = std::make_unique<Map>(10, 10); }
    Map& map() { return *gc->map; }
    // A plain tile laid in the floor layer.
    Tile* Lay(const std::string& name, Pos p) {
        Tile* t = map().Make<Tile>(name, p.x, p.y, "tile");
        // Laying a second tile on a cell just redirects the cell to it; the earlier tile isn't
        // killed. The shadow tests use this to put walls over floors.
        map().tiles[p] = t;
        return t;
    }
    static std::string SpriteName(const platform::SpriteRenderer* r) {
        // Copes with a missing renderer or sprite, so a failed check prints "(none)" instead of
        // crashing.
        return r && r->sprite ? r->sprite->name : "(none)";
    }
    // The scene object's name, which holds the owner's label followed by "-sc" and a serial. The
    // serial varies, so tests match the front part with rfind(text, 0), which succeeds only at
    // position 0.
    static std::string ObjectName(const platform::SpriteRenderer* r) { return r->node->name(); }

    std::deque<platform::Sprite> art;
    Lib lib;
    platform::Stage stage;
    std::unique_ptr<GameController> gc;
};

TEST_F(DressingTest, EachKindShowsItsSpriteAtItsDepth) {
    struct Case {
        const char* name;
        // Matters for the three paired floors, where x + y decides. Floor39 at (2, 4) has the even
        // sum 6 and shows floors37; at (2, 5) the sum is 7 and it shows its own floors38.
        // Elsewhere the index is simply the number less one, so Wall5 shows walls4.
        Pos cell;
        const char* sprite;  // null: no sprite at all
        float z;
        bool shadow;
    } cases[] = {
        // Three floors alternate with a partner sprite on the checkerboard.
        {"Floor39", Pos(2, 4), "floors37", 0, false},
        {"Floor39", Pos(2, 5), "floors38", 0, false},
        {"Floor64", Pos(0, 0), "floors31", 0, false},
        {"Floor64", Pos(0, 1), "floors63", 0, false},
        {"Floor77", Pos(1, 1), "floors53", 0, false},
        {"Floor77", Pos(1, 2), "floors54", 0, false},
        {"Floor78", Pos(1, 2), "texTest", 0, false},  // past the end of the list
        {"Floor", Pos(0, 0), "floors0", 0, false},
        {"Wall5", Pos(0, 0), "walls4", Tile::OBJ_Z, false},
        {"WallBProc3", Pos(0, 0), "procWallGroup22", Tile::OBJ_Z, false},
        {"WallBorder2", Pos(0, 0), "procBorder1", Tile::OBJ_Z, false},
        {"Door", Pos(0, 0), "doorUp", Tile::FLAT_Z, false},
        {"Door2", Pos(0, 0), "doorDown", Tile::FLAT_Z, false},
        {"Slime1", Pos(0, 0), "slimeAttack0", Tile::OBJ_Z, true},
        {"Slime2", Pos(0, 0), "slimeIdle0", Tile::OBJ_Z, true},
        {"Ghost", Pos(0, 0), "ghost0", 15.65f, true},
        {"Sword", Pos(0, 0), "sword", Tile::COIN_Z, true},
        {"Turret3", Pos(0, 0), "turret2", Tile::OBJ_Z, false},
        {"FireBall", Pos(0, 0), "blank", Tile::COIN_Z, false},
        {"SecretSwitch", Pos(0, 0), "blank", 0, false},
        {"", Pos(0, 0), "blank", 0, false},
        {"Blorp", Pos(0, 0), "texTest", 0, false},
        {"Exit", Pos(0, 0), "exit", Tile::FLAT_Z, false},
        {"-", Pos(0, 0), nullptr, 0, false},
        {"BombSource", Pos(0, 0), nullptr, 0, false},
    };
    // Added after the library was registered, which works because tiles read this same object when
    // they are made.
    lib.exit = Art("exit");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + c.cell.ToString());
        Tile* t = map().Make<Tile>(c.name, c.cell.x, c.cell.y, "entity");
        if (!c.sprite) {
            EXPECT_EQ(t->spriteRender, nullptr);
            // Kinds without a sprite have no renderer, so the depth checks below are left out for
            // them.
            continue;
        }
        EXPECT_EQ(SpriteName(t->spriteRender), c.sprite);
        EXPECT_FLOAT_EQ(t->zPos, c.z);
        // The depth is held twice, on the tile and on the sorter that orders the drawing, and the
        // two must agree.
        EXPECT_FLOAT_EQ(t->depthSorter->zPos, c.z);
        EXPECT_EQ(t->shadowRender != nullptr, c.shadow);
    }
}

TEST_F(DressingTest, WallShadowPieceFollowsTheWallsUpLeftAboveAndLeft) {
    struct Case {
        bool upLeft, up, left;
        // With walls both above and left the piece is 2, whatever stands up-left. With just one of
        // them the up-left wall matters: above gives 0 with it and 4 without, left gives 1 with it
        // and 3 without. Up-left alone gives 5.
        int index;  // -1: no shadow
    } cases[] = {
        {true, true, true, 2},  {true, true, false, 0},  {true, false, true, 1},  {true, false, false, 5},
        {false, true, true, 2}, {false, true, false, 4}, {false, false, true, 3}, {false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.upLeft << c.up << c.left);
        NewBoard();
        // Floors go down first so that all three neighbours exist; the walls of the case then take
        // over their cells.
        for (Pos p : {Pos(1, 1), Pos(2, 1), Pos(1, 2)}) Lay("Floor", p);
        if (c.upLeft) Lay("Wall1", Pos(1, 1));
        if (c.up) Lay("Wall1", Pos(2, 1));
        if (c.left) Lay("Wall1", Pos(1, 2));
        Tile* floor = Lay("Floor", Pos(2, 2));

        // Called after the neighbours are in place, since the piece is chosen from what stands
        // there at that moment. The 0 means no fade-in.
        floor->GetWallShadow(0);

        if (c.index < 0) {
            EXPECT_EQ(floor->shadowRender, nullptr);
            continue;
        }
        ASSERT_NE(floor->shadowRender, nullptr);
        EXPECT_EQ(SpriteName(floor->shadowRender), "dungeonShadows" + std::to_string(c.index));
        // The shadow is named after its floor: for item number 4 the name starts with
        // "shadow4Floor-sc".
        EXPECT_EQ(
            ObjectName(floor->shadowRender).rfind("shadow" + std::to_string(floor->itemNum) + "Floor-sc", 0),
            0u);
        EXPECT_FLOAT_EQ(floor->shadowDepthSorter->zPos, Tile::WALL_SHADOW_Z);
        // The piece lies on the floor's own cell, not on the wall that casts it.
        EXPECT_EQ(floor->shadowRender->node->localPosition, Tile::PointAtTile(2, 2));
    }
}

TEST_F(DressingTest, SomeWallsCastNoShadowAndSomeFloorsTakeNone) {
    struct Case {
        const char* what;
        const char* wall;  // above the floor
        const char* floor;
        // Oil overrides the exemption of floor 5, which takes no shadow when dry.
        bool oiled;
        bool objectAbove;  // a wall object instead of the wall
        bool shadow;
    } cases[] = {
        {"plain wall", "Wall1", "Floor", false, false, true},
        {"wall 8 casts none", "Wall8", "Floor", false, false, false},
        {"wall 64 casts none", "Wall64", "Floor", false, false, false},
        {"wall object casts none", nullptr, "Floor", false, true, false},
        {"floor 5 takes none", "Wall1", "Floor5", false, false, false},
        {"floor 5 oiled takes one", "Wall1", "Floor5", true, false, true},
        {"floor 76 takes none", "Wall1", "Floor76", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewBoard();
        if (c.wall) Lay(c.wall, Pos(2, 1));
        // The object sets the wall flag on a floor tile, so this case shows that the flag alone
        // isn't enough to cast a shadow.
        if (c.objectAbove) Lay("Floor", Pos(2, 1))->SetWallObject(1);
        Tile* floor = Lay(c.floor, Pos(2, 2));
        if (c.oiled) floor->SetOil(1);
        floor->GetWallShadow(0);
        EXPECT_EQ(floor->shadowRender != nullptr, c.shadow);
    }

    // The map's background picks the set of pieces.
    NewBoard();
    // Set before the shadow is asked for, because the set is picked at that time.
    map().background = Back::SEWER;
    Lay("Wall1", Pos(2, 1));
    Tile* floor = Lay("Floor", Pos(2, 2));
    floor->GetWallShadow(0);
    // A wall above and nothing else is piece 4, the same index as in the dungeon set.
    EXPECT_EQ(SpriteName(floor->shadowRender), "sewerShadows4");
}

TEST_F(DressingTest, ANewShadowReplacesTheOldAndCanFadeIn) {
    Tile* wall = Lay("Wall1", Pos(2, 1));
    Tile* floor = Lay("Floor", Pos(2, 2));
    floor->GetWallShadow(0);
    // Kept to compare its colour: without a fade the piece is opaque at once and no effect is
    // queued.
    platform::SpriteRenderer* first = floor->shadowRender;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->color.a, 1);
    EXPECT_TRUE(gc->gfxs.empty());

    floor->GetWallShadow(4);
    // The old renderer went to the pool and came straight back out for the new shadow, so the pool
    // ends up empty.
    EXPECT_EQ(GameController::spritePool.size(), 0u) << "the old piece was reused at once";
    ASSERT_EQ(gc->gfxs.size(), 1u);
    auto* fade = dynamic_cast<FadeGfx*>(gc->gfxs[0].get());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->renderer, floor->shadowRender);
    // A fading shadow starts out transparent; the effect raises the alpha from here.
    EXPECT_EQ(floor->shadowRender->color.a, 0);
    // The argument 4 is a wait in frames: the alpha is still 0 after four steps, and six more are
    // enough to finish the effect.
    for (int i = 0; i < 4; ++i) fade->Main();
    EXPECT_EQ(floor->shadowRender->color.a, 0);
    for (int i = 0; i < 6; ++i) fade->Main();
    EXPECT_FALSE(fade->active);
    // The effect only borrows the renderer. Ending it must leave the shadow fully opaque and its
    // node alive, because the floor still uses it.
    fade->Kill(true);
    EXPECT_EQ(floor->shadowRender->color.a, 1);
    EXPECT_FALSE(floor->shadowRender->node->destroyed());

    // The wall opens: the floor's shadow goes back to the pool.
    wall->prop = Prop::WALKABLE;
    platform::SpriteRenderer* shadow = floor->shadowRender;
    floor->GetWallShadow(0);
    // The pointer must be cleared along with the release: the pool may hand the renderer to
    // another tile.
    EXPECT_EQ(floor->shadowRender, nullptr);
    ASSERT_EQ(GameController::spritePool.size(), 1u);
    EXPECT_EQ(GameController::spritePool[0], shadow);
}

TEST_F(DressingTest, AChangedCellRefreshesTheShadowsRightOfAndBelowIt) {
    // A wall at (1, 1) shades the floors right of it, below it and diagonally below-right.
    Tile* wall = Lay("Wall1", Pos(1, 1));
    Tile* right = Lay("Floor", Pos(2, 1));
    Tile* diagonal = Lay("Floor", Pos(2, 2));
    Tile* below = Lay("Floor", Pos(1, 2));
    Tile* untouched = Lay("Floor", Pos(0, 2));
    // A second wall up-left of the floor below, at (1, 2). That floor therefore starts with walls
    // above and up-left, piece 0, and keeps a shadow when the first wall opens.
    Lay("Wall1", Pos(0, 1));
    for (Tile* t : {right, diagonal, below, untouched}) t->GetWallShadow(0);
    EXPECT_EQ(SpriteName(right->shadowRender), "dungeonShadows3");
    EXPECT_EQ(SpriteName(diagonal->shadowRender), "dungeonShadows5");
    EXPECT_EQ(SpriteName(below->shadowRender), "dungeonShadows0");
    platform::SpriteRenderer* untouchedShadow = untouched->shadowRender;

    wall->prop = Prop::WALKABLE;  // a lock opens
    // Called on the changed tile, this refreshes the three floors whose shadow depends on it, so
    // the caller needn't visit them.
    wall->CheckWallShadows();

    EXPECT_EQ(right->shadowRender, nullptr);
    EXPECT_EQ(diagonal->shadowRender, nullptr);
    // With the wall above gone only the one at (0, 1) counts, which is up-left, hence piece 5.
    EXPECT_EQ(SpriteName(below->shadowRender), "dungeonShadows5") << "the wall up-left of it still stands";
    // The floor at (0, 2) looks at (0, 1) above it and at cells off the board to its left, so the
    // change at (1, 1) doesn't concern it.
    EXPECT_EQ(untouched->shadowRender, untouchedShadow);
}

TEST_F(DressingTest, SetAsWallReskinsAndKeepsTheSpriteSerial) {
    Tile* t = Lay("FloorProc", Pos(3, 3));
    const std::string before = ObjectName(t->spriteRender);
    // Cuts out "-sc" and what follows, to show later that the renderer was renamed and not given a
    // new serial.
    const std::string serial = before.substr(before.find("-sc"));

    t->SetAsWall("WallBProc3");

    EXPECT_EQ(t->name, "WallBProc3");
    EXPECT_EQ(t->id, "WallBProc");
    EXPECT_EQ(t->idN, 3);
    EXPECT_TRUE(t->HasProp(Prop::WALL));
    // Becoming a wall has to drop the walkable flag as well, or the cell would count as both.
    EXPECT_FALSE(t->HasProp(Prop::WALKABLE));
    EXPECT_EQ(SpriteName(t->spriteRender), "procWallGroup22");
    // The new name joins the id, without the 3, to the item number and the old serial.
    EXPECT_EQ(ObjectName(t->spriteRender), "WallBProc" + std::to_string(t->itemNum) + serial);
    EXPECT_FLOAT_EQ(t->depthSorter->zPos, Tile::OBJ_Z);

    // An animated wall plays its variant's scene until it is re-skinned as another wall.
    Tile* w = Lay("Wall3", Pos(5, 5));
    ASSERT_NE(w->anim, nullptr);
    EXPECT_EQ(w->anim->name, "3");
    EXPECT_EQ(map().anims.back(), w->anim);
    // Saved beforehand, because re-skinning clears w->anim and the stopped animation could no
    // longer be reached.
    const Anim* a = w->anim;
    w->SetAsWall("Wall5");
    // The old scene's animation stops with the re-skin; the frame loop frees it later.
    EXPECT_FALSE(a->active);
    EXPECT_EQ(w->anim, nullptr);
    EXPECT_EQ(SpriteName(w->spriteRender), "walls4");
}

TEST_F(DressingTest, OverlaysLayTheirSpriteAndFlags) {
    struct Case {
        const char* overlay;
        // Lambdas without captures convert to plain function pointers, so each row can name its
        // own call and arguments.
        void (*lay)(Tile&);
        const char* sprite;
        float z;
        // The flags expected on top of the floor's own WALKABLE; they are compared as a whole set,
        // so a stray flag fails too.
        Prop added;
        bool animated;
    } cases[] = {
        // The shimmer plays over the oil from the start.
        {"oil", [](Tile& t) { t.SetOil(6); }, "oilShine0", Tile::SURFACE_Z, Prop::OIL | Prop::NO_SHADOW,
         true},
        {"oil", [](Tile& t) { t.SetOil(2); }, "oil1", Tile::SURFACE_Z, Prop::OIL | Prop::NO_SHADOW, false},
        {"puddle", [](Tile& t) { t.SetPuddle(); }, "puddle", Tile::SURFACE_Z, Prop::PUDDLE | Prop::NO_SHADOW,
         false},
        {"fog", [](Tile& t) { t.SetFog(); }, "stealthBling0", Tile::FX_Z, Prop::FOG, true},
    };
    int32_t x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        Tile* floor = Lay("Floor", Pos(x++, 0));
        // Animations of earlier cases stay in the map's list, so the check is on growth and not on
        // the total.
        const size_t anims = map().anims.size();
        c.lay(*floor);
        ASSERT_EQ(floor->extraRenderers.size(), 1u);
        ASSERT_EQ(floor->extraDepthSorters.size(), 1u);
        platform::SpriteRenderer* r = floor->extraRenderers[0];
        // Oil 6 shows the first frame of the shimmer, while oil 2 shows the still sprite at index
        // 1.
        EXPECT_EQ(SpriteName(r), c.sprite);
        EXPECT_EQ(ObjectName(r).rfind(std::string(c.overlay) + "-sc", 0), 0u);
        EXPECT_EQ(r->node->localPosition, floor->ToPoint(Tile::NONE));
        // Entry 0 of the sorter list must belong to renderer 0: the lists are matched by index.
        EXPECT_EQ(floor->extraDepthSorters[0], DepthSorter::Of(r->node));
        EXPECT_FLOAT_EQ(floor->extraDepthSorters[0]->zPos, c.z);
        EXPECT_EQ(floor->prop, Prop::WALKABLE | c.added);
        EXPECT_EQ(SpriteName(floor->spriteRender), "floors0") << "the floor keeps its own sprite";
        ASSERT_EQ(floor->extraAnims.size(), c.animated ? 1u : 0u);
        EXPECT_EQ(map().anims.size(), anims + (c.animated ? 1 : 0));
        if (c.animated) {
            // The animation must drive the overlay; bound to the floor's own renderer it would
            // replace the floor picture.
            EXPECT_EQ(floor->extraAnims[0]->renderer, r);
        }
    }

    // A wall object makes the cell a bare wall numbered 0.
    Tile* floor = Lay("Floor", Pos(9, 9));
    floor->SetOil(1);
    floor->SetWallObject(3);
    // The oil flag is wiped, yet its renderer remains as entry 0, so the object arrives as entry
    // 1.
    EXPECT_EQ(floor->prop, Prop::WALL);
    EXPECT_EQ(floor->idN, 0);
    ASSERT_EQ(floor->extraRenderers.size(), 2u);
    EXPECT_EQ(SpriteName(floor->extraRenderers[1]), "objects2");
    EXPECT_FLOAT_EQ(floor->extraDepthSorters[1]->zPos, Tile::OBJ_Z);
}

TEST_F(DressingTest, GlintsStartAtARandomFrameOneDrawEach) {
    Rng::Init(99);
    // Draws from 5 and 7 match the lengths of the shimmer and glint lists, so the starting frame
    // is a valid index.
    const int32_t oilFrame = Rng::GetInt(5);
    const int32_t blingFrame = Rng::GetInt(7);
    const uint32_t after = Rng::r;

    Rng::Init(99);
    Tile* oil = Lay("Floor", Pos(1, 1));
    oil->SetOil(6);
    Tile* cover = Lay("Floor", Pos(2, 2));
    cover->SetStealth(nullptr);
    // Placed before the state comparison on purpose: an extra draw here would shift every later
    // random result.
    oil->SetOil(3);  // still oil draws nothing

    EXPECT_EQ(Rng::r, after);
    EXPECT_EQ(oil->extraAnims[0]->frame, oilFrame);
    // Stealth adds two renderers, the cover and the glint, but only the glint is animated.
    ASSERT_EQ(cover->extraAnims.size(), 1u);
    EXPECT_EQ(cover->extraAnims[0]->frame, blingFrame);
    EXPECT_EQ(cover->extraAnims[0]->name, "idle");
    EXPECT_EQ(cover->extraAnims[0]->scenes, &lib.stealthBlingScenes);
}

TEST_F(DressingTest, StealthOverAWallOpensAPassageBehindTheCover) {
    Tile* wall = Lay("Wall7", Pos(4, 4));
    wall->SetStealth(nullptr);

    EXPECT_FALSE(wall->HasProp(Prop::WALL));
    // The wall flag is traded for walkable, so the player can pass although a wall is still drawn.
    EXPECT_EQ(wall->prop, Prop::WALKABLE | Prop::STEALTH | Prop::NO_SHADOW);
    EXPECT_EQ(SpriteName(wall->spriteRender), "walls6") << "the wall still shows behind the cover";
    // The depth drops from the wall's to the floor's level, on both the tile and its sorter.
    EXPECT_FLOAT_EQ(wall->zPos, 0);
    EXPECT_FLOAT_EQ(wall->depthSorter->zPos, 0);
    ASSERT_EQ(wall->extraRenderers.size(), 2u);
    EXPECT_EQ(SpriteName(wall->extraRenderers[0]), "stealth");
    EXPECT_FLOAT_EQ(wall->extraDepthSorters[0]->zPos, Tile::SURFACE_Z);
    EXPECT_EQ(SpriteName(wall->extraRenderers[1]), "stealthBling0");
    EXPECT_EQ(ObjectName(wall->extraRenderers[1]).rfind("stealthBling-sc", 0), 0u);
    // The glint lies above the cover, which itself is at surface depth.
    EXPECT_FLOAT_EQ(wall->extraDepthSorters[1]->zPos, Tile::FX_Z);

    // The generator gives a closet's passage a floor sprite; a floor keeps its depth.
    Tile* passage = Lay("WallBorder3", Pos(6, 4));
    passage->SetStealth(lib.procFloor[0]);
    // A given sprite replaces the wall picture; null, as above, leaves it.
    EXPECT_EQ(SpriteName(passage->spriteRender), "procFloor0");
    EXPECT_TRUE(passage->HasProp(Prop::WALKABLE));
    // Only the wall part of the flags is exchanged: the procedural mark survives.
    EXPECT_TRUE(passage->HasProp(Prop::PROC));
    Tile* floor = Lay("Floor", Pos(8, 4));
    // A depth that differs from 0, so a wrong reset to floor level would show.
    floor->zPos = 1;
    floor->SetStealth(nullptr);
    EXPECT_FLOAT_EQ(floor->zPos, 1);
}

TEST_F(DressingTest, RemoveFogTakesOnlyTheFog) {
    Tile* floor = Lay("Floor", Pos(3, 3));
    // Oil goes first, so the fog is entry 1 in each list and must be taken out without disturbing
    // entry 0.
    floor->SetOil(6);
    floor->SetFog();
    ASSERT_EQ(floor->extraRenderers.size(), 2u);
    platform::SpriteRenderer* oil = floor->extraRenderers[0];
    platform::SpriteRenderer* fog = floor->extraRenderers[1];
    // Both animations are remembered by pointer, because the tile's list shrinks in the call
    // below.
    Anim* fogAnim = floor->extraAnims[1];
    Anim* oilAnim = floor->extraAnims[0];

    floor->RemoveFog();

    EXPECT_FALSE(floor->HasProp(Prop::FOG));
    EXPECT_TRUE(floor->HasProp(Prop::OIL));
    ASSERT_EQ(floor->extraRenderers.size(), 1u);
    EXPECT_EQ(floor->extraRenderers[0], oil);
    EXPECT_EQ(floor->extraDepthSorters.size(), 1u);
    // If a list lost the wrong entry, the remaining sorter would no longer belong to the remaining
    // renderer.
    EXPECT_EQ(floor->extraDepthSorters[0], DepthSorter::Of(floor->extraRenderers[0]->node));
    ASSERT_EQ(floor->extraAnims.size(), 1u);
    EXPECT_EQ(floor->extraAnims[0], oilAnim);
    // The removed animation is stopped and can still be read here, so removal doesn't free it on
    // the spot.
    EXPECT_FALSE(fogAnim->active);
    EXPECT_TRUE(oilAnim->active);
    ASSERT_EQ(GameController::spritePool.size(), 1u);
    EXPECT_EQ(GameController::spritePool[0], fog);

    // Again, with no fog left: nothing changes.
    const Prop prop = floor->prop;
    // A second call must not put the same renderer into the pool again, or two tiles could later
    // be handed one renderer.
    floor->RemoveFog();
    EXPECT_EQ(floor->prop, prop);
    EXPECT_EQ(floor->extraRenderers.size(), 1u);
    EXPECT_EQ(floor->extraAnims.size(), 1u);
    EXPECT_EQ(GameController::spritePool.size(), 1u);
}

TEST_F(DressingTest, APassageFlanksTakeTheGivenSprite) {
    struct Case {
        Tile::Dir d;
        // The cells on either side of the passage, across its direction: going up or down through
        // (4, 4) these are (3, 4) and (5, 4), going left or right they are (4, 3) and (4, 5). NONE
        // has no sides, so nothing changes.
        std::vector<Pos> flanks;
    } cases[] = {
        {Tile::UP, {Pos(3, 4), Pos(5, 4)}},
        {Tile::DOWN, {Pos(3, 4), Pos(5, 4)}},
        {Tile::LEFT, {Pos(4, 3), Pos(4, 5)}},
        {Tile::RIGHT, {Pos(4, 3), Pos(4, 5)}},
        {Tile::NONE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        NewBoard();
        // Surrounds the passage with identical walls, so any cell that was re-skinned by mistake
        // stands out.
        for (Pos p : Pos(4, 4).GetNeighbours(true, true)) Lay("Wall1", p);
        Tile::FlankPassage(Pos(4, 4), c.d, lib.procBorder[1]);
        for (Pos p : Pos(4, 4).GetNeighbours(true, true)) {
            const bool flank = std::find(c.flanks.begin(), c.flanks.end(), p) != c.flanks.end();
            // Both outcomes are checked in one pass: flanks show the new sprite, the other
            // neighbours still show Wall1's walls0.
            EXPECT_EQ(SpriteName(map().TileAt(p)->spriteRender), flank ? "procBorder1" : "walls0")
                << p.ToString();
        }
    }
    // A missing flank is skipped.
    NewBoard();
    Lay("Wall1", Pos(3, 4));
    // No tile lies at (5, 4), and the flank at (3, 4) must still get its sprite.
    Tile::FlankPassage(Pos(4, 4), Tile::UP, lib.procBorder[1]);
    EXPECT_EQ(SpriteName(map().TileAt(Pos(3, 4))->spriteRender), "procBorder1");
}

}  // namespace
}  // namespace tc
