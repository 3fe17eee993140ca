// The first room of a run for a few generator states, compared cell by cell with what
// tests/dungeon/first_rooms.py computes from the generator's rules alone (its output is the
// fixture tests/fixtures/rooms/first_rooms.txt; run the script to remake it).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/map.h"
#include "core/rng.h"
#include "dungeon/room.h"
#include "../support/board_fixture.h"

namespace {

using tc::Pos;
using tc::Room;

std::string FixturePath() {
    return std::string(TILECRYPT_FIXTURES) + "/rooms/first_rooms.txt";
}

// The fixture's blocks, one per state, keyed by the state's line.
std::map<uint32_t, std::string> ReadBlocks() {
    std::ifstream in(FixturePath());
    std::map<uint32_t, std::string> blocks;
    std::string line;
    uint32_t state = 0;
    while (std::getline(in, line)) {
        if (line.rfind("state ", 0) == 0) state = uint32_t(std::stoul(line.substr(6)));
        blocks[state] += line + "\n";
    }
    return blocks;
}

class GoldenRoomTest : public testsupport::BoardFixture {
  protected:
    // The same text the script writes, from the room the game builds.
    std::string Build(uint32_t state) {
        gc->map = std::make_unique<tc::Map>(1, 1);
        tc::Map::procedural = true;
        tc::Rng::r = state;
        Room* room = Room::Create(Pos(0, 0), Pos(0, 0), map().tiles, tc::Tile::NONE, nullptr);
        std::ostringstream out;
        out << "state " << state << "\n";
        for (Pos e : room->exits) out << "exit " << e.x << " " << e.y << "\n";
        out << "advance " << room->farthest << "\n";
        const tc::Map::Layer& entities = map().layers["entity"];
        std::ostringstream ents;
        for (int32_t y = room->y; y < room->y + room->height; ++y) {
            for (int32_t x = room->x; x < room->x + room->width; ++x) {
                if (tc::Tile* t = map().tiles.GetOr(Pos(x, y), nullptr))
                    out << "tile " << x << " " << y << " " << t->name << "\n";
                tc::Tile* e = entities.GetOr(Pos(x, y), nullptr);
                if (e && e->active) ents << "entity " << x << " " << y << " " << (e->name.empty() ? "-" : e->name) << "\n";
            }
        }
        out << ents.str() << "after " << tc::Rng::r << "\n";
        return out.str();
    }
};

TEST_F(GoldenRoomTest, FirstRoomsMatchTheRulesComputedIndependently) {
    const std::map<uint32_t, std::string> blocks = ReadBlocks();
    ASSERT_GE(blocks.size(), 4u) << "fixture missing: " << FixturePath();
    for (const auto& [state, expected] : blocks) {
        SCOPED_TRACE("generator state " + std::to_string(state));
        EXPECT_EQ(Build(state), expected);
    }
}

}  // namespace
