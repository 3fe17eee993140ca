/*
 * Checks the board from the bottom up: the cell table it is stored in, the reader that turns a
 * layer's text into tiles, whole level files, and then the queries and listeners a running board
 * offers. Most tests share a fixture that builds a controller over an empty stage, gives it a
 * board with Blank or Load, and reads the outcome from the board's tables and from the log. The
 * log, the library pointer and the class-level state of the board are process-wide, so the fixture
 * resets them around each test, and table-driven cases clear the log before each row. Expected
 * layers are written as small drawings, one letter per tile, so that a misplaced run shows up at a
 * glance.
 */
#include "board/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/level_loader.h"
#include "board/switch.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "engine/wiring.h"
#include "gfx/depth_sorter.h"
#include "gfx/lib.h"
#include "platform/atlas.h"
#include "platform/log.h"

namespace tc {
namespace {

// The file is opened in binary so that its bytes reach the parser untouched. A file that can't be
// opened gives an empty string here rather than a failure, so a wrong fixture path shows up later,
// as a level that does not load.
std::string ReadFixture(const std::string& rel) {
    std::ifstream in(std::string(TILECRYPT_FIXTURES) + "/" + rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The log is shared by the whole process and the search covers whatever it holds, so a test that
// checks several inputs must clear it between them or an earlier message could satisfy a later
// check.
bool LogHas(std::string_view text) {
    return platform::Log::Contains(text);
}

// A controller over an empty stage and a library whose every sprite is the test sprite, so
// tiles get sprite objects as in a game.
class MapTest : public ::testing::Test {
    // As a member it is built before SetUp and destroyed after TearDown, so it outlives the
    // controller and spans the time in which tests replace hooks such as Map::seams.
    WiringGuard wiring_;

  protected:
    void SetUp() override {
        // Leftovers of an earlier test go first. The library is then filled and installed before
        // the controller is made, so it is in place when the first tile asks for a sprite.
        ResetProcessState();
        Map::ResetClassState();
        platform::Log::SetEcho(false);
        lib_.Fill(atlas_);
        Lib::Init(&lib_);
        gc = std::make_unique<GameController>(stage_);
    }
    void TearDown() override {
        // The controller goes before the state it uses is reset. It must also go here rather than
        // in the destructor: gc is declared above lib_ and stage_, and members are destroyed in
        // reverse order, so otherwise it would outlive both.
        gc.reset();
        ResetProcessState();
        Map::ResetClassState();
    }

    // The new board is built while the old one is still held, and the old one is destroyed by the
    // assignment. References and tile pointers from an earlier call are dead afterwards.
    Map& Blank(int32_t w, int32_t h) {
        gc->map = std::make_unique<Map>(w, h);
        return *gc->map;
    }
    // The map is given the address of the asset, so the asset is a member that lives beyond this
    // call. The report is emptied first, so problems[0] is the first problem of this load and not
    // of an earlier one.
    Map& Load(const std::string& xml, const std::string& path = "Levels/pack1/inline.xml") {
        asset_ = platform::TextAsset{path, "inline", xml};
        report = LevelReport{};
        gc->map = std::make_unique<Map>(&asset_, false, nullptr, &report);
        return *gc->map;
    }
    Map& map() { return *gc->map; }

    // A layer drawn as rows of kind initials, "." where the layer has no tile, "|" between rows.
    static std::string Draw(const Map::Layer& layer, int32_t w, int32_t h) {
        // Only the first letter of the kind is drawn, so kinds that share an initial look the
        // same: Skeleton, Snake and SoftSwitch are each "S". A missing cell and a cell holding
        // null both draw as ".", while a tile with an empty id draws as "_".
        std::string s;
        for (int32_t y = 0; y < h; ++y) {
            if (y) s += '|';
            for (int32_t x = 0; x < w; ++x) {
                Tile* const* t = layer.Get(Pos(x, y));
                s += t && *t ? ((*t)->id.empty() ? '_' : (*t)->id[0]) : '.';
            }
        }
        return s;
    }
    // Searches the list of tiles rather than the layer tables, so it also finds a tile that stands
    // in no layer, such as the blank one made for an empty master cell.
    std::vector<Tile*> WithId(std::string_view id) {
        std::vector<Tile*> out;
        for (Tile* t : map().allTiles)
            if (t->id == id) out.push_back(t);
        return out;
    }

    std::unique_ptr<GameController> gc;
    LevelReport report;

  private:
    platform::Atlas atlas_;
    Lib lib_;
    platform::Stage stage_;
    platform::TextAsset asset_;
};

// --- the dense cell table ---

TEST(CellMapTest, BehavesAsAMapOverAnyCellAndIteratesInReadingOrder) {
    // The cells reach into negative coordinates and are written out of order, so neither the
    // origin nor the order of insertion can explain a correct result.
    CellMap<int32_t> m;
    const std::vector<std::pair<Pos, int32_t>> writes{
        {{3, 1}, 1}, {{-5, -7}, 2}, {{0, 0}, 3}, {{3, -7}, 4}, {{-5, 1}, 5}};
    for (const auto& [p, v] : writes) m[p] = v;
    ASSERT_EQ(m.size(), writes.size());
    for (const auto& [p, v] : writes) EXPECT_EQ(m.at(p), v) << p.ToString();
    EXPECT_FALSE(m.contains(Pos(1, 1)));
    EXPECT_EQ(m.find(Pos(1, 1)), m.end());

    std::vector<Pos> seen;
    for (const auto& [p, v] : m) seen.push_back(p);
    // Reading order compares y first and x second: row -7 gives x -5 then 3, row 0 its single
    // cell, row 1 again -5 then 3.
    const std::vector<Pos> reading{{-5, -7}, {3, -7}, {0, 0}, {-5, 1}, {3, 1}};
    EXPECT_EQ(seen, reading);

    // Erasing while walking, the way lists drop dead entries.
    for (auto it = m.begin(); it != m.end();) it = it->second % 2 ? m.erase(it) : std::next(it);
    // The walk erased the odd values 1, 3 and 5, which leaves 2 and 4. Cell (0,0) held 3, so
    // asking for it now gives the fallback -1.
    EXPECT_EQ(m.size(), 2u);
    EXPECT_EQ(m.GetOr(Pos(0, 0), -1), -1);
    EXPECT_EQ(m.GetOr(Pos(3, -7), -1), 4);

    // Emptied, it keeps its array, and a cell made again starts from zero.
    const Oblong before = m.DenseBounds();
    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.DenseBounds().width, before.width);
    // This cell held 4 before the clear. Indexing creates it anew, so a 0 proves that the old
    // value did not survive in the kept array.
    EXPECT_EQ(m[Pos(3, -7)], 0);
}

// A rectangle around these three cells would be about four billion cells on each side. The array
// has to stay under its limit while the outlying cells can still be found, erased and walked.
TEST(CellMapTest, AFarAwayCellDoesNotStretchTheArray) {
    CellMap<Tile*> m;
    m[Pos(0, 0)] = nullptr;
    m[Pos(2000000000, -2000000000)] = nullptr;
    m[Pos(-2000000000, 2000000000)] = nullptr;
    EXPECT_EQ(m.size(), 3u);
    const Oblong dense = m.DenseBounds();
    // One factor is widened to 64 bits before multiplying, so that a huge rectangle fails the
    // check instead of overflowing into a small number.
    EXPECT_LE(int64_t(dense.width) * dense.height, CellMap<Tile*>::kMaxDenseCells);
    EXPECT_TRUE(m.contains(Pos(2000000000, -2000000000)));
    EXPECT_EQ(m.erase(Pos(-2000000000, 2000000000)), 1u);
    EXPECT_EQ(m.size(), 2u);
    size_t walked = 0;
    for (auto& kv : m) {
        (void)kv;
        ++walked;
    }
    EXPECT_EQ(walked, 2u);
}

// --- reading layers ---

TEST_F(MapTest, LayerRunsFillCellsAlongRows) {
    // A run is an id with an optional count, one cell if none is given, and runs follow each other
    // along the rows. In "-:3,Floor:2,Wall5%" on a 4 x 2 board the dash skips three cells, the
    // floors take (3,0) and (0,1), and the wall takes (1,1). A run with a bad count takes no
    // cells, so the next one starts where it would have. The count 4294967297 is 2^32 + 1 and
    // would wrap to 1 in 32 bits, drawing "FW." instead of "W..".
    struct Case {
        const char* text;
        int32_t w, h;
        const char* drawn;
        const char* problem;  // a piece of the logged problem, or "" for none
    } cases[] = {
        {"-:3,Floor:2,Wall5%", 4, 2, "...F|FW..", ""},
        {"Floor", 2, 1, "F.", ""},
        {"Floor:0,Wall", 2, 1, "W.", ""},
        {" Wall+% , Floor++ ", 2, 1, "WF", ""},
        {"Floor:3", 2, 1, "FF", "runs past the end of the board (2 x 1)"},
        {"Floor:3,Wall", 2, 2, "FF|FW", ""},
        {"-:9,Floor", 2, 2, "..|..", "runs past the end"},
        {"Floor:99999999999,Wall", 3, 1, "W..", "the count does not fit 32 bits; skipped"},
        {"Floor:4294967297,Wall", 3, 1, "W..", "the count does not fit 32 bits"},
        {"Floor:x2,Wall", 3, 1, "W..", "the count \"x2\" is not a whole number"},
        {"Floor:-2,Wall", 3, 1, "W..", "the count is negative"},
        {"-:-2,Wall", 3, 1, "W..", "the count is negative"},
        // An unknown id makes plain tiles (reported once); an empty run is the id "" on one cell.
        {"Bogus:2,Floor,Bogus", 4, 1, "BBFB", "unknown id \"Bogus\" at (0,0); a plain tile with the test sprite"},
        {"Floor,,Wall", 3, 1, "F_W", ""},
        {"%:2,Wall", 3, 1, "W..", "the run names no id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::Log::Clear();
        Map& m = Blank(c.w, c.h);
        m.ReadLayerXml(c.text, "tile");
        EXPECT_EQ(Draw(m.tiles, c.w, c.h), c.drawn);
        if (*c.problem) {
            EXPECT_TRUE(LogHas(c.problem));
        } else {
            // A row without an expected problem demands a silent log, so a needless warning fails
            // it too.
            EXPECT_TRUE(platform::Log::Lines().empty());
        }
    }
}

TEST_F(MapTest, MirrorMarkTurnsTheSpriteExceptOnEntities) {
    Map& m = Blank(4, 2);
    // Three cells are skipped, so the floors land on (3,0) and (0,1) and the marked wall on (1,1).
    // The mark is no part of the name: the wall is still "Wall5", number 5.
    m.ReadLayerXml("-:3,Floor:2,Wall5%", "tile");
    Tile* wall = m.TileAt(Pos(1, 1));
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->name, "Wall5");
    EXPECT_EQ(wall->idN, 5);
    EXPECT_TRUE(wall->HasProp(Tile::Prop::WALL));
    ASSERT_NE(wall->spriteObj, nullptr);
    EXPECT_TRUE(wall->spriteObj->localRotation.mirrored);
    EXPECT_FALSE(m.TileAt(Pos(3, 0))->spriteObj->localRotation.mirrored);

    m.ReadLayerXml("Door%", "entity");
    Tile* door = m.layers.at("entity").at(Pos(0, 0));
    ASSERT_NE(door->spriteObj, nullptr);
    EXPECT_FALSE(door->spriteObj->localRotation.mirrored);
}

TEST_F(MapTest, LayersThatMakeNoTableOrNothing) {
    Map& m = Blank(3, 1);
    // The floor laid here is the control: the rejected layers below must leave it as it is, which
    // the last line checks.
    m.ReadLayerXml("Floor:3", "tile");
    // A level-control id needs an entity to act on; a cell without one is reported and skipped.
    m.ReadLayerXml("Coin:2", "levelControl");
    EXPECT_TRUE(LogHas("\"Coin\" at (0,0) has no entity to act on; skipped"));
    // A layer the game does not read, "background" included, creates nothing.
    for (const char* key : {"background", "decor"}) {
        // The table for "background" exists even though the key is not read. It has to be empty
        // after both keys, so the walls were not put there under another name either.
        m.ReadLayerXml("Wall:3", key);
        EXPECT_TRUE(LogHas(std::string("layer \"") + key + "\" is not one the game reads"));
        EXPECT_TRUE(m.layers.at("background").empty());
    }
    EXPECT_EQ(Draw(m.tiles, 3, 1), "FFF");
}

// --- loading level files ---

TEST_F(MapTest, LevelAttributesAndLogLines) {
    platform::Sprite overlay{"overlayCastle", 0, 0, 32, 64}, entityShadow{"shadowCastle"},
        airShadow{"airCastle"};
    Lib& lib = *Lib::inst;
    // Six slots match the background numbers 0 to 5 that a level may name. Only slot 2 is filled,
    // so picking a wrong index gives null and fails the comparisons below.
    lib.overlays.assign(6, nullptr);
    lib.overlays[2] = &overlay;
    lib.entityShadows.assign(6, nullptr);
    lib.entityShadows[2] = &entityShadow;
    lib.airShadows.assign(6, nullptr);
    lib.airShadows[2] = &airShadow;
    Map& m = Load(ReadFixture("levels/wired.xml"), "Levels/pack1/wired.xml");
    EXPECT_EQ(Map::name, "wired");
    EXPECT_EQ(m.width, 6);
    EXPECT_EQ(m.height, 4);
    // Four rows of 16 pixels.
    EXPECT_FLOAT_EQ(m.pixelHeight, 64);
    EXPECT_EQ(gc->width, 6);
    EXPECT_EQ(gc->height, 4);
    EXPECT_EQ(m.background, Map::Back::CASTLE);
    EXPECT_EQ(gc->stage.camera.background, Map::backCol[2]);
    EXPECT_TRUE(m.lockX);
    EXPECT_FALSE(m.lockY);
    // The background picks the shadows tiles are made with and the overlay, stretched over the
    // camera's view.
    EXPECT_EQ(lib.shadow, &entityShadow);
    EXPECT_EQ(lib.airShadow, &airShadow);
    ASSERT_NE(m.overlay, nullptr);
    EXPECT_EQ(m.overlay->sprite, &overlay);
    EXPECT_EQ(m.overlay->sortingLayer, "overlay");
    EXPECT_EQ(m.overlay->node->parent(), gc->overlayAnchor);
    // The scale is the width of the view, twice the half width, divided by the sprite's own 32
    // pixels. Height works the same way with 64, so the two factors differ unless the view has the
    // sprite's proportions.
    EXPECT_FLOAT_EQ(m.overlay->node->localScale.x, 2 * gc->camHalfWidth / 32);
    EXPECT_FLOAT_EQ(m.overlay->node->localScale.y, 2 * gc->camHalfHeight / 64);
    ASSERT_TRUE(m.data.has_value());
    EXPECT_EQ(m.data->path, "Levels/pack1/wired.xml");
    EXPECT_EQ(m.awakeRect, nullptr);
    EXPECT_FALSE(DepthSorter::lighting);
    // The streamed message looks at the list before taking its first entry, since indexing an
    // empty vector would be undefined.
    EXPECT_TRUE(report.problems.empty()) << (report.problems.empty() ? "" : report.problems[0]);

    const std::vector<std::string> lines = platform::Log::Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "editor load failed, default to internal");
    EXPECT_EQ(lines[1], "loaded game level: inline");
    // The last cell of the bottom row, (5,3), is empty on purpose: the connection test uses the
    // same file and needs a master cell that holds nothing.
    EXPECT_EQ(Draw(m.tiles, 6, 4), "WWWWWW|WFFFFW|WFFFFW|WWWWW.");
    EXPECT_EQ(Draw(m.layers.at("entity"), 6, 4), "......|.SP.D.|.HSSD.|......");
}

TEST_F(MapTest, PathsAttachThroughAPlainFloorAndTheLastOneWins) {
    std::vector<std::pair<Tile*, std::string>> calls;
    // A static pointer can be used inside the lambda without a capture. It is pointed at this
    // run's list before the level loads and must not be used once that list is gone.
    static std::vector<std::pair<Tile*, std::string>>* sink;
    sink = &calls;
    // The hook has to be in place before Load, because paths are handed out while the level is
    // being built.
    Map::seams.pathUses["Snake"] = [](Tile& t, std::string_view pts) {
        sink->emplace_back(&t, std::string(pts));
    };
    Map& m = Load(ReadFixture("levels/wired.xml"));
    Tile* snake = m.layers.at("entity").at(Pos(1, 1));
    // One call in total: a path that is replaced by a later one must not reach the handler as
    // well.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, snake);
    EXPECT_EQ(calls[0].second, "[1,1]>[1,2]");
}

TEST_F(MapTest, ConnectionsWireByTheSlavesKind) {
    Map& m = Load(ReadFixture("levels/wired.xml"));
    const Map::Layer& entity = m.layers.at("entity");
    Tile* doorA = entity.at(Pos(4, 1));
    Tile* doorB = entity.at(Pos(4, 2));
    auto* hard = dynamic_cast<Switch*>(entity.at(Pos(1, 2)));
    auto* soft = dynamic_cast<Switch*>(entity.at(Pos(2, 2)));
    Tile* snake = entity.at(Pos(1, 1));
    // Both casts give null for a tile that is not a switch, so this stops the test before the
    // pointers are used.
    ASSERT_TRUE(hard && soft);

    // A master cell that holds nothing gets a blank tile, in no layer, whose kill switch
    // carries the door.
    std::vector<Tile*> blanks = WithId("-");
    // Found by id through the tile list, since no layer holds this tile; the check of (5,3) below
    // confirms that the floor table stays empty there.
    ASSERT_EQ(blanks.size(), 1u);
    EXPECT_EQ(blanks[0]->pos, Pos(5, 3));
    EXPECT_EQ(m.TileAt(Pos(5, 3)), nullptr);
    ASSERT_NE(blanks[0]->killSwitch, nullptr);
    EXPECT_EQ(blanks[0]->killSwitch->targets, std::vector<Tile*>{doorA});
    // A switch master takes the door itself.
    EXPECT_EQ(hard->targets, std::vector<Tile*>{doorB});

    // Two regions numbered 2 are two switches; the switch numbers follow the reading order of
    // their first cells.
    ASSERT_EQ(m.areaSwitchList.size(), 3u);
    EXPECT_EQ(m.areaSwitchList[0]->pos, Pos(2, 1));
    EXPECT_EQ(m.areaSwitchList[1]->pos, Pos(3, 1));
    EXPECT_EQ(m.areaSwitchList[2]->pos, Pos(3, 2));
    // The table maps a cell to an index into areaSwitchList, so the two have to agree: the cell of
    // entry 1, (3,1), must map to 1.
    EXPECT_EQ(m.areaSwitches.at(Pos(2, 1)), 0);
    EXPECT_EQ(m.areaSwitches.at(Pos(3, 1)), 1);
    EXPECT_EQ(m.areaSwitches.at(Pos(3, 2)), 2);
    // Each area switch has one trigger on each cell of its region (the first cell too, once).
    for (Switch* sw : m.areaSwitchList) {
        ASSERT_EQ(sw->triggers.size(), 1u);
        EXPECT_EQ(sw->triggers.begin()->first, sw->pos);
        const std::vector<Map::StepTrigger>* list = m.stepTriggers.Get(sw->pos);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::count(list->begin(), list->end(), sw->triggers.begin()->second), 1);
    }

    // A switch slave is enslaved itself; any other slave through its kill switch, here to the
    // area switch of a floor cell with no entity on it.
    EXPECT_EQ(soft->master, hard);
    // Checked before the optional is dereferenced below; a switch without slaves may hold no list
    // at all.
    ASSERT_TRUE(hard->slaves.has_value());
    ASSERT_NE(snake->killSwitch, nullptr);
    EXPECT_EQ(*hard->slaves, std::vector<Switch*>{soft});
    EXPECT_EQ(snake->killSwitch->master, m.areaSwitchList[1]);
    ASSERT_TRUE(m.areaSwitchList[1]->slaves.has_value());
    EXPECT_EQ(*m.areaSwitchList[1]->slaves, std::vector<Switch*>{snake->killSwitch});
    // A switch that is a master acts for itself, so no kill switch is made for it.
    EXPECT_EQ(hard->killSwitch, nullptr);
}

// A level-control id the catalogue does not know is still what the entity leaves behind (a
// plain tile showing the test sprite), and it is reported.
TEST_F(MapTest, AnUnknownLevelControlIdBecomesWhatTheEntityLeaves) {
    Map& m = Load(R"(<level background="0" w="2" h="1" lockX="0" lockY="0">
        <tile>Floor:2</tile><entity>Player,Skeleton</entity><levelControl>-,Bogus3</levelControl></level>)");
    Tile* skull = m.layers.at("entity").at(Pos(1, 0));
    // The entity keeps the full name, number included. The tile it leaves is later found under
    // "Bogus", because the number is split off when the tile is made.
    EXPECT_EQ(skull->spawned, "Bogus3");
    EXPECT_TRUE(LogHas("unknown id \"Bogus3\" at (1,0); the entity there leaves a plain tile"));
    // The tile does not exist until the entity dies, so the kill has to come before the search.
    skull->Kill(true);
    ASSERT_FALSE(WithId("Bogus").empty());
    EXPECT_EQ(WithId("Bogus")[0]->pos, Pos(1, 0));
}

TEST_F(MapTest, LaterConnectionOfTheSameSlaveReplacesTheMaster) {
    // The door at (0,0) is wired to the switch at (1,0) and then to the one at (2,0). The first
    // switch must lose the door, or both would act on it. The third connection starts at (9,9),
    // outside the 3 x 1 board, and must not disturb the other two.
    Map& m = Load(R"(<level background="0" w="3" h="1" lockX="0" lockY="0">
        <tile>Floor:3</tile><entity>Door,SoftSwitch,HardSwitch</entity>
        <conn sx="0" sy="0" mx="1" my="0"/><conn sx="0" sy="0" mx="2" my="0"/>
        <conn sx="9" sy="9" mx="1" my="0"/></level>)");
    const Map::Layer& entity = m.layers.at("entity");
    EXPECT_TRUE(dynamic_cast<Switch*>(entity.at(Pos(1, 0)))->targets.empty());
    EXPECT_EQ(dynamic_cast<Switch*>(entity.at(Pos(2, 0)))->targets, std::vector<Tile*>{entity.at(Pos(0, 0))});
    EXPECT_TRUE(LogHas("\"conn\" from (9,9) names no tile there; the connection is ignored"));
}

// Outside input: whatever the file holds, loading ends with a board and one clear line.
TEST_F(MapTest, BrokenLevelFilesNeverCrash) {
    // The rows fall into two groups. Unreadable xml, a missing level or a bad size gives a 0 x 0
    // board without tiles. A bad background, lock, path or connection costs only that item, and
    // the 2 x 1 board keeps its two floors.
    struct Case {
        const char* xml;
        const char* problem;
        int32_t w, h;
        size_t tiles;
    } cases[] = {
        {"not xml at all <", "inline.xml:1:", 0, 0, 0},
        {"<levels><room/></levels>", "no \"level\" element; the board is empty", 0, 0, 0},
        {R"(<level background="0" w="-3" h="2" lockX="0" lockY="0"><tile>Floor:6</tile></level>)",
         "\"w\" is -3, not 0 to 4096; the board is empty", 0, 0, 0},
        {R"(<level background="0" w="5000" h="5000" lockX="0" lockY="0"><tile>Floor:2147483647</tile></level>)",
         "\"w\" is 5000, not 0 to 4096", 0, 0, 0},
        // Each side is allowed, the area is not: a file must not make us build millions of tiles.
        {R"(<level background="0" w="4096" h="4096" lockX="0" lockY="0"><tile>Floor:16777216</tile></level>)",
         "board 4096 x 4096 has more than 262144 cells; the board is empty", 0, 0, 0},
        {R"(<level background="0" w="99999999999" h="2" lockX="0" lockY="0"/>)", "\"w\" does not fit 32 bits",
         0, 0, 0},
        {R"(<level background="0" w="2" lockX="0" lockY="0"><tile>Floor:2</tile></level>)",
         "\"h\" is missing", 0, 0, 0},
        {R"(<level background="9" w="2" h="1" lockX="0" lockY="0"><tile>Floor:2</tile></level>)",
         "\"background\" is 9, not 0 to 5; the dungeon background is used", 2, 1, 2},
        {R"(<level background="0" w="2" h="1" lockX="yes" lockY="0"><tile>Floor:2</tile></level>)",
         "\"lockX\" is \"yes\", not true or false; false is used", 2, 1, 2},
        {R"(<level background="0" w="2" h="1" lockX="0" lockY="0"><tile>Floor:2</tile><path x="a" y="0" pts=""/></level>)",
         "\"path\" attribute \"x\" is not a whole number", 2, 1, 2},
        {R"(<level background="0" w="2" h="1" lockX="0" lockY="0"><tile>Floor:2</tile><conn sx="0" sy="0" mx="1"/></level>)",
         "\"conn\" attribute \"my\" is missing", 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        platform::Log::Clear();
        Map& m = Load(c.xml);
        EXPECT_EQ(m.width, c.w);
        EXPECT_EQ(m.height, c.h);
        EXPECT_EQ(m.tiles.size(), c.tiles);
        ASSERT_FALSE(report.problems.empty());
        // The expected text must be in the first problem, so a follow-up error reported ahead of
        // the real cause fails the case. The line after it asks for the same text in the log.
        EXPECT_NE(report.problems[0].find(c.problem), std::string::npos) << report.problems[0];
        EXPECT_TRUE(LogHas(c.problem));
    }
}

TEST_F(MapTest, NoLevelGivenLoadsTheTestLevel) {
    // Neither a level nor a report is passed, so the problem can only be seen in the log. The test
    // level is absent here as well, and the result is an empty board rather than a crash.
    gc->map = std::make_unique<Map>(nullptr, false, nullptr, nullptr);
    EXPECT_TRUE(LogHas("loaded test level"));
    EXPECT_TRUE(LogHas("Levels/test: the test level is missing; the board is empty"));
    EXPECT_TRUE(map().tiles.empty());
}

// --- the endless board before the generator ---

TEST_F(MapTest, EndlessBoardStartsOneCellWithThePlayer) {
    static int rooms;
    // The counter is static so that the lambda can reach it without a capture, and it is set back
    // because a static keeps its value when the test is repeated in one process.
    rooms = 0;
    // The hook runs while the map is being constructed, before the assignment to gc->map, so it
    // works on the map it is handed.
    Map::seams.createFirstRoom = [](Map& m) {
        ++rooms;
        // The room grows the board before the player is made.
        EXPECT_EQ(m.width, 1);
        EXPECT_EQ(Map::name, "Endless");
        m.tiles[Pos(0, 0)] = m.Make<Tile>("FloorProc1", 0, 0, "tile");
    };
    gc->map = std::make_unique<Map>(nullptr, true);
    Map& m = map();
    EXPECT_EQ(rooms, 1);
    EXPECT_TRUE(Map::procedural);
    EXPECT_TRUE(DepthSorter::lighting);
    EXPECT_EQ(m.background, Map::Back::DUNGEON);
    EXPECT_EQ(gc->width, 1);
    EXPECT_FLOAT_EQ(m.pixelHeight, 16);
    ASSERT_NE(m.awakeRect, nullptr);
    // Nine cells starting at -4 run from -4 to 4, which centres the area on the player's cell 0.
    EXPECT_EQ(m.awakeRect->x, -4);
    EXPECT_EQ(m.awakeRect->width, 9);
    ASSERT_NE(gc->player, nullptr);
    EXPECT_EQ(gc->player->pos, Pos(0, 0));
    const platform::Vec3 cam = gc->player->ToCam();
    EXPECT_FLOAT_EQ(Map::camStart.x, cam.x);
    EXPECT_FLOAT_EQ(Map::camStart.y, cam.y);
}

// --- occupancy ---

TEST_F(MapTest, EntitiesAndCover) {
    Map& m = Blank(4, 1);
    // A wall stands at (1,0) and floors on the other three cells, so each cell tests one state:
    // occupied, walled, reserved by an entity already there, and reserved by one that is still
    // elsewhere.
    m.ReadLayerXml("Floor,Wall,Floor:2", "tile");
    Tile* standing = m.Make<Tile>("Crate", 0, 0, "entity");
    Tile* arriving = m.Make<Tile>("Skeleton", 2, 0, "entity");
    Tile* leaving = m.Make<Tile>("Slime", 2, 0, "entity");
    m.occupied[Pos(0, 0)] = standing;
    m.reserved[Pos(2, 0)] = arriving;
    m.reserved[Pos(3, 0)] = leaving;  // reserved for a cell it is not on yet: not its entity
    m.occupied[Pos(3, 0)] = nullptr;  // an empty entry is no occupant

    EXPECT_EQ(m.GetEntity(Pos(0, 0)), standing);
    EXPECT_EQ(m.GetEntity(Pos(2, 0)), arriving);
    EXPECT_EQ(m.GetEntity(Pos(3, 0)), nullptr);
    EXPECT_EQ(m.GetEntity(Pos(1, 0)), nullptr);
    EXPECT_TRUE(m.Hidden(Pos(0, 0)));
    EXPECT_TRUE(m.Hidden(Pos(1, 0)));
    // A reservation makes the arriving tile the entity of the cell but does not hide the floor;
    // only an occupant or a wall does that.
    EXPECT_FALSE(m.Hidden(Pos(2, 0)));
    EXPECT_FALSE(m.Hidden(Pos(3, 0)));

    // Screen y is flipped within the board's pixel height, 16 for one row, so 10 becomes 6.
    const platform::Vec3 v = m.ScreenVec({5, 10, 2});
    EXPECT_FLOAT_EQ(v.y, 16 - 10);

    Tile* floor = m.TileAt(Pos(2, 0));
    // With true the cell gets a blank "-" tile in place of the floor; with false, below, it is
    // left with no tile.
    m.RemoveTile(floor, true);
    ASSERT_NE(m.TileAt(Pos(2, 0)), nullptr);
    EXPECT_EQ(m.TileAt(Pos(2, 0))->id, "-");
    m.RemoveTile(m.TileAt(Pos(3, 0)), false);
    EXPECT_EQ(m.TileAt(Pos(3, 0)), nullptr);
}

TEST_F(MapTest, PurchaseCallsListenersLastFirstAndLetsThemLeave) {
    Map& m = Blank(1, 1);
    struct Listener {
        Map* map;
        std::vector<int>* calls;
        int n;
        bool leave;
        void Bought() {
            calls->push_back(n);
            // Two listeners built from the same object and method compare equal, which is how an
            // entry finds itself. Erasing during the call works because the walk goes from last to
            // first: what moves down has been called already. Walking forwards, removing entry 1
            // would move c into its place and skip it.
            if (leave) std::erase(map->purchaseListeners, Map::PurchaseListener::Of<&Listener::Bought>(this));
        }
    };
    std::vector<int> calls;
    Listener a{&m, &calls, 1, false}, b{&m, &calls, 2, true}, c{&m, &calls, 3, false};
    for (Listener* l : {&a, &b, &c})
        m.purchaseListeners.push_back(Map::PurchaseListener::Of<&Listener::Bought>(l));
    m.Purchase();
    m.Purchase();
    // The first purchase calls 3, 2 and 1, and 2 leaves while being called. The second finds only
    // 3 and 1.
    EXPECT_EQ(calls, (std::vector<int>{3, 2, 1, 3, 1}));
}

}  // namespace
}  // namespace tc
