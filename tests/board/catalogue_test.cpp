/*
 * Drives the catalogue that turns a name such as "Turret3" into a tile: the name is split into an
 * id and a number, the id selects a row, and the row's class factory or a plain tile supplies the
 * object. Some ids instead change a tile that is already there and return null. Tests either
 * inspect the finished tile or swap in a recording factory and inspect the request it got. Map,
 * random generator and class factories are process-wide state, so the fixture resets them around
 * each test.
 */
#include "board/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "actors/monster.h"
#include "board/map.h"
#include "board/switch.h"
#include "core/rng.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "engine/wiring.h"
#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {
namespace {

using Prop = Tile::Prop;

// What the last call of a test factory was asked for.
KindRequest lastRequest;
// Counted as well as recorded, because lastRequest alone can't tell a fresh call from a leftover
// of the previous one.
int requests = 0;
Tile* RecordRequest(const KindRequest& r) {
    lastRequest = r;
    ++requests;
    // Makes a real tile on the current map, so callers of CreateTile get a usable pointer and the
    // tile shows up in allTiles.
    return Tile::map->Make<Tile>(r.name, r.x, r.y, r.layerKey);
}

// The recording factory makes every kind of class cls from now on (the fixture's wiring guard
// puts the rows back after the test).
void Record(std::string_view cls) {
    SetClassFactory(cls, &RecordRequest);
}

// A 10 x 10 board with a controller and a library whose sprites are told apart by name.
class CatalogueTest : public ::testing::Test {
    // Declared first, so it is destroyed last: the factories come back after TearDown and after
    // the other members are gone.
    WiringGuard wiring_;

  protected:
    void SetUp() override {
        ResetProcessState();
        Map::ResetClassState();
        platform::Log::SetEcho(false);
        lib.texTest = Art("texTest");
        lib.blank = Art("blank");
        lib.shadow = Art("shadow");
        lib.skeleton = {Art("skeleton0")};
        // The library is registered by address, so a test can still fill in further sprites on lib
        // after SetUp.
        Lib::Init(&lib);
        gc = std::make_unique<GameController>(stage);
        gc->map = std::make_unique<Map>(10, 10);
        requests = 0;
    }
    void TearDown() override {
        // The controller, and the map it owns, must go while the process state they may use still
        // stands; only then is that state reset.
        gc.reset();
        ResetProcessState();
        Map::ResetClassState();
    }

    const platform::Sprite* Art(const std::string& name) {
        art.emplace_back();
        // Tests recognise a sprite by this name, never by its pixels.
        art.back().name = name;
        return &art.back();
    }
    Map& map() { return *gc->map; }
    // Lays a floor, as a level's tile layer would.
    Tile* Floor(Pos p, const char* name = "Floor") {
        Tile* t = CreateTile(name, p.x, p.y, "tile");
        // Creating a tile and placing it are separate steps here: TileAt finds the floor because
        // of this assignment.
        map().tiles[p] = t;
        return t;
    }
    // Searches allTiles and not the layers, so it also finds tiles that a test never placed on a
    // cell.
    std::vector<Tile*> WithId(std::string_view id) {
        std::vector<Tile*> out;
        for (Tile* t : map().allTiles)
            if (t->id == id) out.push_back(t);
        return out;
    }

    // A deque, because lib keeps raw pointers to the elements: adding at the end of a deque leaves
    // existing elements where they are, while a growing vector would move them.
    std::deque<platform::Sprite> art;
    Lib lib;
    platform::Stage stage;
    std::unique_ptr<GameController> gc;
};

TEST_F(CatalogueTest, RandomVariantsAndFacingsAreDrawnInCreationOrder) {
    const char* names[] = {"Slime", "Turner", "Flame", "Slime2", "Turner3", "Breakable", "TurnerGold"};

    // The same draws made by hand from the same seed.
    Rng::Init(777);
    // The declarators are initialized left to right, so this line fixes the order of the draws: it
    // must match the order of the undecorated names in the list above, with Slime2 and Turner3
    // skipped.
    const int32_t slime = Rng::GetInt1(2), turner = Rng::GetInt1(4), flame = Rng::GetInt1(3),
                  pot = Rng::GetInt1(2), gold = Rng::GetInt1(4);
    // The generator's state after five draws. Comparing it later catches a draw too many or too
    // few, even where the values happen to agree.
    const uint32_t after = Rng::r;

    Rng::Init(777);
    std::vector<Tile*> made;
    for (const char* n : names) made.push_back(CreateTile(n, 1, 1, "entity"));
    EXPECT_EQ(Rng::r, after) << "names with digits draw nothing";

    EXPECT_EQ(made[0]->name, "Slime" + std::to_string(slime));
    EXPECT_EQ(made[0]->idN, slime);
    // A turner keeps its name and number; only its facing is drawn.
    EXPECT_EQ(made[1]->name, "Turner");
    EXPECT_EQ(made[1]->idN, 1);
    // The draw counts from 1 and the table from 0, so a draw of 3 picks entry 2.
    EXPECT_EQ(made[1]->dir, Tile::INT_TO_DIR[turner - 1]);
    EXPECT_EQ(made[2]->name, "Flame" + std::to_string(flame));
    EXPECT_EQ(made[3]->name, "Slime2");
    EXPECT_EQ(made[4]->name, "Turner3");
    // A number in the name decides the facing in place of a draw: 3 is down.
    EXPECT_EQ(made[4]->dir, Tile::DOWN);
    EXPECT_EQ(made[5]->name, "Breakable" + std::to_string(pot));
    EXPECT_EQ(made[6]->dir, Tile::INT_TO_DIR[gold - 1]);
}

TEST_F(CatalogueTest, RowsHandTheirClassTheNameAndFacing) {
    // These are class names, not kinds: several kinds share a class, so eight names are covered by
    // six recorded classes.
    for (const char* cls : {"Turner", "Turret", "FireBall", "Friend", "Splitter", "Brick"}) Record(cls);
    struct Case {
        const char* name;
        const char* id;
        // The name without its trailing digits; "TurnerTough2" splits into "TurnerTough" and 2.
        int32_t n;
        // For kinds that face somewhere the number runs 1 up, 2 right, 3 down, 4 left. A name
        // without a number counts as 1, hence up for "Turret". Kinds that don't turn get NONE
        // whatever their number, as "RunnerKey2" shows.
        Tile::Dir facing;
    } cases[] = {
        {"TurnerTough2", "TurnerTough", 2, Tile::RIGHT},
        {"Turret3", "Turret", 3, Tile::DOWN},
        {"Turret", "Turret", 1, Tile::UP},
        {"Turret7", "Turret", 7, Tile::NONE},  // no facing past 4
        {"FireBall4", "FireBall", 4, Tile::LEFT},
        {"RunnerKey2", "RunnerKey", 2, Tile::NONE},
        {"SplitterGold1", "SplitterGold", 1, Tile::NONE},
        {"ShopKeeper2", "ShopKeeper", 2, Tile::NONE},
    };
    for (const Case& c : cases) {
        const int before = requests;
        Tile* t = CreateTile(c.name, 4, 5, "entity");
        // Asserted before the request is read: had the factory not been called, lastRequest would
        // still describe the previous case.
        ASSERT_EQ(requests, before + 1) << c.name;
        const KindRequest& r = lastRequest;
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.n, c.n) << c.name;
        EXPECT_EQ(r.facing, c.facing) << c.name;
        EXPECT_EQ(Pos(r.x, r.y), Pos(4, 5));
        EXPECT_EQ(*r.layerKey, "entity");
        EXPECT_EQ(t, map().allTiles.back()) << "the factory's tile is what the catalogue returns";
    }
}

TEST_F(CatalogueTest, MonsterRowsBindTheirRaceAndFlags) {
    using Race = Monster::Race;
    struct Case {
        const char* name;
        Race race;
        Prop extra;
    } cases[] = {
        {"Skeleton", Race::SKULL, Prop::NONE},    {"SkeletonPush", Race::SKULL, Prop::PUSH},
        {"SkeletonGold", Race::SKULL, Prop::GOLD}, {"SkeletonBomb", Race::SKULL, Prop::BOMB},
        {"Slime2", Race::SLIME, Prop::NONE},
    };
    int32_t x = 0;
    for (const Case& c : cases) {
        // The cast yields null if the row made a plain tile, which the assertion below reports by
        // name. Each case gets its own column.
        auto* m = dynamic_cast<Monster*>(CreateTile(c.name, x++, 1, "entity"));
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->race, c.race) << c.name;
        // NONE is not a flag one can ask for, so the plain kinds are checked for the absence of
        // the special flags instead.
        if (c.extra != Prop::NONE) {
            EXPECT_TRUE(m->HasProp(c.extra)) << c.name;
        } else {
            EXPECT_FALSE(m->HasProp(Prop::PUSH | Prop::GOLD | Prop::BOMB)) << c.name;
        }
    }
}

TEST_F(CatalogueTest, KindsWithoutTheirClassArePlainTilesAndSaySo) {
    // Bishops and kings stand in for kinds whose class is not built: their rows lose their
    // factories (the fixture's wiring guard gives them back).
    SetClassFactory("Bishop", nullptr);
    SetClassFactory("King", nullptr);
    // Known and built are separate questions: the row is still listed after its factory is gone.
    EXPECT_TRUE(KnownId("Bishop"));
    EXPECT_FALSE(KindBuilt("Bishop"));
    lib.bishop = {Art("bishop0")};
    Tile* bishop = CreateTile("Bishop", 2, 2, "entity");
    ASSERT_NE(bishop, nullptr);
    // Compares the exact type; a dynamic_cast to Tile would also accept a derived class.
    EXPECT_EQ(typeid(*bishop), typeid(Tile));
    EXPECT_EQ(bishop->id, "Bishop");
    // Losing the class doesn't lose the looks: sprite and shadow still come from the kind.
    EXPECT_EQ(bishop->spriteRender->sprite->name, "bishop0");
    EXPECT_NE(bishop->shadowRender, nullptr);

    {
        // A nested guard restores what it found on entry, which is the state without factories set
        // above and not the original wiring. The check after the block confirms this.
        WiringGuard guard;
        SetClassFactory("King", nullptr);
        Record("Bishop");
        EXPECT_TRUE(KindBuilt("Bishop"));
        EXPECT_FALSE(KindBuilt("King"));
    }
    EXPECT_FALSE(KindBuilt("Bishop"));

    // An id nobody knows still makes a tile, with the test sprite.
    EXPECT_FALSE(KnownId("WandFire"));
    EXPECT_FALSE(KindBuilt("WandFire"));
    Tile* odd = CreateTile("WandFire", 3, 3, "tile");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->id, "WandFire");
    EXPECT_EQ(odd->spriteRender->sprite->name, "texTest");
    EXPECT_FLOAT_EQ(odd->zPos, 0);
    // Unlike the bishop, an unknown id gets no shadow.
    EXPECT_EQ(odd->shadowRender, nullptr);

    // Plain kinds, marks and switches are what they should be already.
    for (const char* id : {"Wall", "FloorBProc", "-", "Oil", "AreaSwitch", "Gate", "SoftSwitch"}) {
        EXPECT_TRUE(KnownId(id)) << id;
        EXPECT_TRUE(KindBuilt(id)) << id;
    }
    EXPECT_EQ(KindClass("SkeletonGold"), "Monster");
    // An empty class name means the kind needs no class, so "Wall" counts as built all the same.
    // Don't take an empty name for a missing factory.
    EXPECT_EQ(KindClass("Wall"), "");
    auto* sw = dynamic_cast<Switch*>(CreateTile("SecretSwitch", 1, 1, "entity"));
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->silent);

    const std::vector<std::string> ids = KnownIds();
    // Callers may rely on the ids coming in sorted order.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (const char* id : {"Player", "Fog", "LookAt", "WallBorder", "BombSource", "TelePad"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_F(CatalogueTest, WallAndFloorIdsGetTheirFlagsAndWideWallsCoverCellsToTheRight) {
    struct Case {
        const char* name;
        Prop prop;
        // How many cells to the right the wall also fills: 3 for Wall49 at x = 1 means x = 2, 3
        // and 4. The same number on a floor fills none, as Floor49 shows.
        int32_t extraCells;
    } cases[] = {
        {"Wall5", Prop::WALL, 0},
        {"Wall49", Prop::WALL, 3},
        {"Wall12", Prop::WALL, 1},
        {"WallAProc12", Prop::WALL | Prop::PROC, 1},
        {"WallBorder3", Prop::WALL | Prop::PROC, 0},
        {"Floor49", Prop::WALKABLE, 0},
        {"FloorShop6", Prop::WALKABLE | Prop::PROC, 0},
        {"FloorCProc2", Prop::WALKABLE | Prop::PROC, 0},
        {"WallFloor", Prop::NONE, 0},
    };
    int32_t row = 0;
    for (const Case& c : cases) {
        // Column 5 is k = 4 in the loop below, one past the reach of the widest case, so this
        // floor must survive in all of them.
        Tile* right = Floor(Pos(5, row));  // what the wide sprite lands on
        Tile* t = CreateTile(c.name, 1, row, "tile");
        map().tiles[t->pos] = t;
        // The whole flag set is compared, so an extra flag fails as well as a missing one.
        EXPECT_EQ(t->prop, c.prop) << c.name;
        for (int32_t k = 1; k <= 4; ++k) {
            Tile* cell = map().TileAt(Pos(1 + k, row));
            if (k <= c.extraCells) {
                ASSERT_NE(cell, nullptr) << c.name << " +" << k;
                EXPECT_EQ(cell->id, t->id);
                EXPECT_EQ(cell->idN, t->idN);
                EXPECT_EQ(cell->prop, c.prop);
                // A covered cell takes the wall's id, number and flags, so it behaves as wall, but
                // it has no name and a blank sprite because the picture belongs to the first cell.
                EXPECT_EQ(cell->name, "");
                EXPECT_EQ(cell->spriteRender->sprite->name, "blank");
            } else if (k == 4) {
                EXPECT_EQ(cell, right) << c.name;
            } else {
                EXPECT_EQ(cell, nullptr) << c.name << " +" << k;
            }
        }
        // A fresh row per case keeps the cells filled by one wall out of the next check; nine
        // cases fit the ten rows.
        ++row;
    }
}

TEST_F(CatalogueTest, SurfaceAndMarkIdsChangeWhatIsThereAndReturnNothing) {
    // No floor: nothing happens.
    const size_t tiles = map().allTiles.size();
    EXPECT_EQ(CreateTile("Oil3", 4, 4, "surface"), nullptr);
    // Null alone could also hide a tile that was made and not returned, so the count is checked
    // too.
    EXPECT_EQ(map().allTiles.size(), tiles);

    Tile* floor = Floor(Pos(4, 4));
    EXPECT_EQ(CreateTile("Oil3", 4, 4, "surface"), nullptr);
    EXPECT_TRUE(floor->HasProp(Prop::OIL));
    EXPECT_EQ(CreateTile("Object2", 4, 4, "surface"), nullptr);
    // An object replaces the flags instead of adding to them: the oil flag set just before is gone
    // as well.
    EXPECT_EQ(floor->prop, Prop::WALL);

    EXPECT_EQ(CreateTile("AreaSwitch2", 6, 1, "area"), nullptr);
    EXPECT_EQ(CreateTile("AreaSwitch", 7, 1, "area"), nullptr);
    EXPECT_EQ(map().areaSwitches.at(Pos(6, 1)), 2);
    // An area switch without a number is stored as 1. Only the map's table records it, since no
    // tile is returned.
    EXPECT_EQ(map().areaSwitches.at(Pos(7, 1)), 1);

    // Level control: the entity on the cell is marked, or leaves the named tile when it dies.
    Tile* pot = CreateTile("Breakable1", 2, 3, "entity");
    // Marks look up their entity by cell in this layer, so it has to be placed by hand first.
    map().layers["entity"][pot->pos] = pot;
    EXPECT_EQ(CreateTile("Coin", 2, 3, "levelControl"), nullptr);
    EXPECT_EQ(CreateTile("LookAt", 2, 3, "levelControl"), nullptr);
    EXPECT_EQ(pot->spawned, "Coin");
    EXPECT_TRUE(pot->lookAt);
    // The name is only remembered on the pot for now; the coin tile is made when the pot is
    // killed.
    EXPECT_TRUE(WithId("Coin").empty());
    pot->Kill(true);
    ASSERT_EQ(WithId("Coin").size(), 1u);
    EXPECT_EQ(WithId("Coin")[0]->pos, Pos(2, 3));

    // A surprise takes the entity's place in the layer, hiding it: its factory is told which.
    Tile* skull = CreateTile("Skeleton", 5, 5, "entity");
    map().layers["entity"][skull->pos] = skull;
    Record("Surprise");
    EXPECT_EQ(CreateTile("Surprise", 5, 5, "levelControl"), nullptr);
    // The count is still 0 from SetUp up to here, because the skeleton was made before recording
    // began and by another class.
    ASSERT_EQ(requests, 1);
    EXPECT_EQ(lastRequest.target, skull);
    EXPECT_EQ(lastRequest.name, "Skeleton");
    // The factory's tile was the last one made, and it now holds the cell in place of the
    // skeleton.
    EXPECT_EQ(map().layers["entity"][Pos(5, 5)], map().allTiles.back());
}

// The level asks for the player at (3, 4) while the saved start is (6, 2), so the resulting
// position tells which one won. A first play uses the level's cell. A retry uses the saved one
// without needing a floor there. A resumed save uses it only if a walkable floor lies on it and
// otherwise falls back to the level's cell.
TEST_F(CatalogueTest, ThePlayerStartsAtTheLevelStartOrTheCheckpoint) {
    struct Case {
        const char* what;
        bool procedural, firstPlay, loadCheckpoint;
        bool floorAtSaved;  // a walkable floor lies on the saved start
        Pos player;         // where the player is made
        // Wherever the player lands becomes the new saved start, except in procedural mode, which
        // leaves (6, 2) alone.
        Pos playerStartAfter;
        bool checkpoint;
    } cases[] = {
        {"first play", false, true, false, true, Pos(3, 4), Pos(3, 4), true},
        {"retry from a checkpoint", false, false, false, false, Pos(6, 2), Pos(6, 2), true},
        {"resumed save", false, false, true, true, Pos(6, 2), Pos(6, 2), true},
        {"resumed save off the floor", false, false, true, false, Pos(3, 4), Pos(3, 4), true},
        {"endless", true, true, false, false, Pos(3, 4), Pos(6, 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new board per case, so the count of checkpoints below starts from none.
        gc->map = std::make_unique<Map>(10, 10);
        if (c.floorAtSaved) Floor(Pos(6, 2));
        // These are static and outlive the board, and making the player changes some of them, so
        // every case sets them all again.
        Map::procedural = c.procedural;
        Map::firstPlay = c.firstPlay;
        Map::loadCheckpoint = c.loadCheckpoint;
        Map::playerStart = Pos(6, 2);
        Map::startDir = Tile::LEFT;

        Tile* player = CreateTile("Player", 3, 4, "entity");

        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->id, "Player");
        EXPECT_EQ(player->pos, c.player);
        EXPECT_EQ(player->dir, Tile::LEFT);
        EXPECT_EQ(gc->player, player);
        // Cleared by making the player, whichever position was chosen, so that it acts once.
        EXPECT_FALSE(Map::loadCheckpoint);
        EXPECT_EQ(Map::playerStart, c.playerStartAfter);
        const std::vector<Tile*> checkpoints = WithId("Checkpoint");
        ASSERT_EQ(checkpoints.size(), c.checkpoint ? 1u : 0u);
        if (c.checkpoint) {
            // The checkpoint stays at the level's own cell even when the player starts elsewhere.
            EXPECT_EQ(checkpoints[0]->pos, Pos(3, 4));
        }
        if (!c.procedural && (c.firstPlay || c.loadCheckpoint)) {
            // A first play aims the camera from the player, a resumed save from the cell that was
            // settled on, which is (3, 4) after the fallback. The other cases don't pin the
            // camera.
            const platform::Vec3 cam = c.firstPlay ? player->ToCam() : Tile::CamAtTile(c.playerStartAfter);
            EXPECT_FLOAT_EQ(Map::camStart.x, cam.x);
            EXPECT_FLOAT_EQ(Map::camStart.y, cam.y);
        }
    }
}

}  // namespace
}  // namespace tc
