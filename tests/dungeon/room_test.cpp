// The endless generator on real endless boards: a bot breaks the advancing gate room after room
// and every room is checked; the ramp, the shop turn, the room achievements and the mends of the
// generator's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/board_fixture.h"
#include "actors/ghost.h"
#include "actors/snake.h"
#include "actors/spawner.h"
#include "board/map.h"
#include "core/rng.h"
#include "dungeon/closet.h"
#include "dungeon/room.h"
#include "furniture/chest.h"
#include "furniture/gate.h"
#include "furniture/purchasable.h"
#include "gfx/anim.h"
#include "gfx/depth_sorter.h"
#include "platform/log.h"

namespace {

using tc::Gate;
using tc::Pos;
using tc::Room;
using tc::Tile;

int32_t CountLines(std::string_view prefix) {
    int32_t n = 0;
    for (const std::string& line : platform::Log::Lines())
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}

class EndlessTest : public testsupport::BoardFixture {
  protected:
    // A new endless board: its first room and the player on (0, 0).
    void StartRun(uint32_t seed) {
        tc::Rng::r = seed;
        gc->map.reset();
        gc->player = nullptr;
        gc->map = std::make_unique<tc::Map>(nullptr, /*procedural=*/true);
        entrance = Pos(0, 0);
    }

    Gate* Advancing() const {
        for (Gate* g : Room::rooms.back()->gates)
            if (g->active && g->advance) return g;
        return nullptr;
    }

    // The player steps to the cell inside the room before the gate and breaks it, as a player
    // attacking it would. False when the newest room has no advancing gate.
    bool BreakAdvancing() {
        Gate* g = Advancing();
        if (!g) return false;
        Tile* p = gc->player;
        const Pos inside = g->pos.Dir(Tile::FLIP_DIR[g->dir]);
        if (map().occupied.GetOr(p->pos, nullptr) == p) map().occupied.erase(p->pos);
        p->pos = inside;
        map().occupied[inside] = p;
        entrance = g->pos;
        g->Hit(p, true);
        return true;
    }

    // Frames of effects and animations, as the frame loop runs them, each ending with the
    // destroyed sprite objects freed.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            gc->UpdateGfx();
            stage.FlushDestroyed();
        }
    }

    // Floor cells reachable from `from` over walkable floor-layer tiles.
    std::unordered_set<Pos> Reachable(Pos from) const {
        std::unordered_set<Pos> seen{from};
        std::deque<Pos> queue{from};
        while (!queue.empty()) {
            const Pos c = queue.front();
            queue.pop_front();
            for (Tile::Dir d : Tile::DIRS) {
                const Pos n = c.Dir(d);
                const Tile* t = gc->map->tiles.GetOr(n, nullptr);
                if (!t || !t->HasProp(Tile::Prop::WALKABLE) || t->HasProp(Tile::Prop::WALL) || seen.count(n)) continue;
                seen.insert(n);
                queue.push_back(n);
            }
        }
        return seen;
    }

    // Every live tile: kind, name and cell, in creation order.
    std::string Signature() const {
        std::ostringstream out;
        for (const Tile* t : gc->map->allTiles)
            if (t && t->active) out << t->id << ":" << t->name << "@" << t->pos.x << "," << t->pos.y << ";";
        return out.str();
    }

    // The checks every room must pass; a message for each failure.
    std::vector<std::string> CheckRoom(const Room& room) const {
        std::vector<std::string> bad;
        const std::unordered_set<Pos> reach = Reachable(entrance);
        // A gate stands in the wall: the cell before it must be reachable.
        for (const Gate* g : room.gates)
            if (g->active && !reach.count(g->pos.Dir(Tile::FLIP_DIR[g->dir])))
                bad.push_back("gate not reachable at " + g->pos.ToString());
        if (room.closet && !reach.count(room.closet->entrance))
            bad.push_back("shop not reachable at " + room.closet->entrance.ToString());
        std::unordered_map<Pos, int32_t> bodies;
        for (const Tile* t : gc->map->allTiles) {
            if (!t || !t->active || t->layerKey != "entity") continue;
            // A plain blank tile is no body, and a ghost that outlived its room floats through
            // whatever the next room puts under it.
            if (!t->id.empty() && !t->HasProp(Tile::Prop::SURVIVE_ROOM)) ++bodies[t->pos];
            const bool border = t->pos.x == room.x || t->pos.x == room.x + room.width - 1 || t->pos.y == room.y ||
                                t->pos.y == room.y + room.height - 1;
            if (border && room.Contains(t->pos) && t->id != "Gate" && !t->HasProp(Tile::Prop::SURVIVE_ROOM))
                bad.push_back("entity on the border: " + t->ToString());
        }
        for (const auto& [p, n] : bodies)
            if (n > 1) {
                std::string who;
                for (const Tile* t : gc->map->allTiles)
                    if (t && t->active && t->layerKey == "entity" && t->pos == p) who += " " + t->ToString() + " room " + std::to_string(t->roomId);
                bad.push_back(std::to_string(n) + " entities on " + p.ToString() + who);
            }
        return bad;
    }

    Pos entrance;
};

// Rooms over many seeds: connected from the entrance to every gate, nothing on a border cell but
// the gates, one entity per cell, and the same rooms again for the same seed. The suite runs 10
// seeds of 20 rooms (2 seeds in the sanitizer build, where each room costs many times more);
// TILECRYPT_SOAK_SEEDS=50 (make soak-rooms) runs all 1,000 rooms.
TEST_F(EndlessTest, ABotBreakingTheAdvancingGateMeetsSoundRoomsAndTheSameRoomsTwice) {
    const char* soak = std::getenv("TILECRYPT_SOAK_SEEDS");
#ifdef TILECRYPT_SANITIZED
    constexpr uint32_t kSuiteSeeds = 2;
#else
    constexpr uint32_t kSuiteSeeds = 10;
#endif
    const uint32_t kSeeds = soak ? uint32_t(std::max(1, std::atoi(soak))) : kSuiteSeeds;
    constexpr int32_t kRooms = 20;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        std::vector<std::string> first;
        for (int32_t pass = 0; pass < 2; ++pass) {
            StartRun(seed * 7919u);
            for (int32_t r = 0; r < kRooms; ++r) {
                const std::vector<std::string> bad = CheckRoom(*Room::rooms.back());
                ASSERT_TRUE(bad.empty()) << "seed " << seed << " room " << r << ": " << bad.front();
                if (pass == 0) {
                    first.push_back(Signature());
                } else {
                    ASSERT_EQ(Signature(), first[size_t(r)]) << "seed " << seed << " room " << r;
                }
                ASSERT_TRUE(BreakAdvancing()) << "seed " << seed << " room " << r << " has no advancing gate";
            }
        }
        EXPECT_EQ(Room::roomCount, kRooms);
    }
    EXPECT_EQ(CountLines("killed already"), 0);
    EXPECT_EQ(CountLines("ERROR: new room inaccessible"), 0);
}

TEST_F(EndlessTest, TheFirstRoomIsCentredWithAnOpenMiddleAndGatesThatDoNotHopIn) {
    StartRun(99);
    const Room& room = *Room::rooms.back();
    EXPECT_EQ(room.x, -4);
    EXPECT_EQ(room.y, -5);
    EXPECT_EQ(room.width, 9);
    EXPECT_EQ(room.height, 11);
    for (int32_t y = -2; y <= 2; ++y)
        for (int32_t x = -2; x <= 2; ++x) EXPECT_TRUE(room.plan.Is(Pos(x, y), Room::RESERVED)) << x << "," << y;
    ASSERT_EQ(room.gates.size(), 2u);
    for (const Gate* g : room.gates) {
        EXPECT_EQ(g->spawnGfx, nullptr);
        EXPECT_NE(g->dir, Tile::UP);
    }
    // The first room's floors beside its walls get their shadows too.
    int32_t shaded = 0;
    for (auto& [p, t] : map().tiles)
        if (t && t->shadowRender) ++shaded;
    EXPECT_GT(shaded, 10);
}

TEST_F(EndlessTest, TheThirdRoomFadesOutTheFirstButKeepsTheWallItShared) {
    StartRun(4242);
    const tc::Oblong first = Room::rooms.back()->Rect();
    ASSERT_TRUE(BreakAdvancing());
    const Pos shared = entrance;
    ASSERT_TRUE(BreakAdvancing());
    ASSERT_EQ(Room::rooms.size(), 2u);
    int32_t left = 0;
    for (int32_t y = first.y; y < first.y + first.height; ++y)
        for (int32_t x = first.x; x < first.x + first.width; ++x) {
            const Tile* t = map().tiles.GetOr(Pos(x, y), nullptr);
            if (t && (t->roomId & 1) != 0) ++left;
        }
    EXPECT_EQ(left, 0) << "tiles still marked as the first room's";
    const Tile* wall = map().tiles.GetOr(shared, nullptr);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->roomId, 2);
    EXPECT_FALSE(Room::fadeOuts.empty());
    EXPECT_EQ(CountLines("killed already"), 0);
}

// Stepped in single precision and clamped after each step: each cap lands one room after the
// round numbers would put it.
TEST_F(EndlessTest, TheRampStepsInSinglePrecisionAndClampsAfterTheStep) {
    StartRun(5);
    // Where the round numbers would already sit on a cap, the stepped value is just short of it.
    struct Row {
        int32_t n;
        float wall, threat, util, total;
    };
    const Row rows[] = {
        {6, 0.22999997f, 0.20999998f, 0.14999998f, 0.68000013f},
        {7, 0.23499997f, 0.21499997f, 0.15f, 0.66000015f},
        {10, 0.24999996f, 0.22999996f, 0.15f, 0.6000002f},
        {11, 0.25499997f, 0.23499995f, 0.15f, 0.6f},
        {20, 0.29999992f, 0.27999991f, 0.15f, 0.6f},
        {21, 0.3f, 0.2849999f, 0.15f, 0.6f},
        {24, 0.3f, 0.2999999f, 0.15f, 0.6f},
        {25, 0.3f, 0.3f, 0.15f, 0.6f},
    };
    int32_t n = 0;
    for (const Row& row : rows) {
        while (n < row.n) {
            Room::IncrementRoom();
            ++n;
        }
        SCOPED_TRACE("after " + std::to_string(n) + " rooms");
        EXPECT_EQ(Room::wallRatio, row.wall);
        EXPECT_EQ(Room::threatRatio, row.threat);
        EXPECT_EQ(Room::utilRatio, row.util);
        EXPECT_EQ(Room::threatTotal, row.total);
        EXPECT_LE(Room::wallRatio, Room::WALL_RATIO_MAX);
        EXPECT_GE(Room::threatTotal, Room::THREAT_TOTAL_MIN);
    }
    EXPECT_EQ(Room::threatRatio, Room::THREAT_RATIO_MAX);
    // After ten rooms the total is still above 0.6: ten threat kinds keep 7 of their number.
    Room::ResetClassState();
    Room::threatTotal = 0.8f;
    for (int32_t i = 0; i < 10; ++i) Room::IncrementRoom();
    EXPECT_GT(Room::threatTotal, 0.6f);
    EXPECT_EQ(int32_t(std::ceil(Room::threatTotal * 10.f)), 7);
    EXPECT_GE(Room::WeaponDrop(), 1.0f);
}

TEST_F(EndlessTest, AShopFollowsEveryFourthRoomWithThreeDifferentWaresPaidWithCoins) {
    StartRun(31337);
    tc::GameController::totalCoins.emplace(1000);
    for (int32_t counted = 1; counted <= 9; ++counted) {
        ASSERT_TRUE(BreakAdvancing());
        const Room& room = *Room::rooms.back();
        SCOPED_TRACE("room " + std::to_string(counted));
        if (counted % 4 != 0) {
            EXPECT_EQ(room.closet, nullptr);
            EXPECT_EQ(room.exits.size(), 2u);
            continue;
        }
        ASSERT_NE(room.closet, nullptr);
        EXPECT_EQ(room.exits.size(), 3u);
        EXPECT_FALSE(Room::shoppingTime);
        std::set<std::string> wares;
        for (Tile* t : room.closet->entities) {
            auto* ware = dynamic_cast<tc::Purchasable*>(t);
            if (!ware) continue;
            wares.insert(ware->name);
            const int32_t price = ware->price;
            EXPECT_GT(price, 0) << ware->name;
            const int32_t before = tc::GameController::Value(tc::GameController::totalCoins);
            EXPECT_TRUE(ware->Purchase());
            EXPECT_EQ(tc::GameController::Value(tc::GameController::totalCoins), before - price);
        }
        EXPECT_EQ(wares.size(), 3u);
        for (const std::string& w : wares)
            EXPECT_NE(std::find(tc::Chest::MERCH.begin(), tc::Chest::MERCH.end(), w), tc::Chest::MERCH.end()) << w;
        // Enemies' floods never enter the shop.
        for (const auto& [p, t] : room.closet->roomTiles) {
            if (t && t->HasProp(Tile::Prop::WALKABLE) && !t->HasProp(Tile::Prop::STEALTH)) {
                EXPECT_TRUE(t->HasProp(Tile::Prop::NO_AI_FLOOD)) << p.ToString();
            }
        }
    }
}

TEST_F(EndlessTest, TheRoomAchievementsAreLoggedOnceEach) {
    StartRun(8);
    for (int32_t i = 0; i < 13; ++i) ASSERT_TRUE(BreakAdvancing());
    StartRun(9);
    for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(BreakAdvancing());
    for (const char* name : {"ROCKYS", "FACTORY", "GRAVEYARD", "CASTLE"})
        EXPECT_EQ(CountLines(std::string("Achievement! ") + name), 1) << name;
}

// Stopped animations (spawn puffs, step dust, the animations of killed tiles, broken gates and
// removed rooms) are freed by the next frame, so over a long run the map holds only animations
// it plays, and those beyond what its live tiles own do not grow. Ghosts outlive their rooms, so
// each one left behind keeps its own; the board's cell tables keep arrays over the live rooms
// however far behind those ghosts lie.
TEST_F(EndlessTest, ALongRunKeepsItsAnimationCountFlat) {
    lib.spawnPuffScenes["idle"] = tc::AnimScene(tc::AnimScene::Frames{Art("puff1"), Art("puff2")}, false);
    StartRun(77);
    auto played = [&] {
        size_t n = 0;
        for (const tc::Anim* a : map().anims) n += a && a->active ? 1 : 0;
        return n;
    };
    auto unowned = [&] {
        size_t owned = 0;
        for (const Tile* t : map().allTiles) {
            if (!t || !t->active) continue;
            owned += (t->anim ? 1 : 0) + t->extraAnims.size();
            if (const auto* g = dynamic_cast<const Gate*>(t); g && g->arrow) ++owned;
            if (const auto* g = dynamic_cast<const tc::Ghost*>(t); g && g->hideAnim) ++owned;
        }
        return map().AnimCount() > owned ? map().AnimCount() - owned : 0;
    };
    const int32_t rooms = std::getenv("TILECRYPT_SOAK_SEEDS") ? 1000 : 300;
    auto widest = [&] {
        int64_t cells = 0;
        for (const tc::Map::Layer* layer : {&map().tiles, &map().layers["entity"], &map().occupied, &map().reserved}) {
            const tc::Oblong b = layer->DenseBounds();
            cells = std::max(cells, int64_t(b.width) * b.height);
        }
        return cells;
    };
    size_t early = 0, late = 0;
    int64_t widestArray = 0;
    for (int32_t r = 1; r <= rooms; ++r) {
        ASSERT_TRUE(BreakAdvancing()) << "room " << r;
        Frames(20);
        ASSERT_EQ(map().AnimCount(), played()) << "stopped animations still held after room " << r;
        if (r <= 20) early = std::max(early, unowned());
        if (r > rooms - 50) late = std::max(late, unowned());
        widestArray = std::max(widestArray, widest());
    }
    // The live rooms and what lies near them, with room to grow: never the stretch of the run.
    EXPECT_LE(widestArray, 200 * 200);
    // The player's danger crosses and the live rooms' spawner signs, icons and bubbles are all
    // the unowned there are; the live rooms' mix changes, the count does not climb.
    EXPECT_LE(late, early + 10) << "early " << early << ", late " << late;
}

// A removed room leaves nothing behind: the tiles it held, the rooms, the sprite objects and the
// depth entries stay within what the live rooms need, however long the run.
TEST_F(EndlessTest, ALongRunKeepsItsTilesRoomsAndSpritesFlat) {
    // A puff that ends, as the game's art has it (a scene without frames never ends).
    lib.spawnPuffScenes["idle"] = tc::AnimScene(tc::AnimScene::Frames{Art("puff1"), Art("puff2")}, false);
    StartRun(9001);
    std::function<size_t(const platform::Node&)> nodes = [&](const platform::Node& n) {
        size_t total = 1;
        for (const auto& c : n.children()) total += nodes(*c);
        return total;
    };
    struct Held {
        size_t tiles = 0, rooms = 0, nodes = 0, depth = 0;
        void Max(const Held& o) {
            tiles = std::max(tiles, o.tiles);
            rooms = std::max(rooms, o.rooms);
            nodes = std::max(nodes, o.nodes);
            depth = std::max(depth, o.depth);
        }
    };
    auto held = [&] {
        return Held{map().TileCount(), Room::roomStore.size(), nodes(stage.sceneRoot()), tc::DepthSorter::list.size()};
    };
    // The rooms have reached their largest size and the ramp its caps well before room 40.
    constexpr int32_t kRooms = 160;
    Held early, late;
    for (int32_t r = 1; r <= kRooms; ++r) {
        ASSERT_TRUE(BreakAdvancing()) << "room " << r;
        Frames(10);
        if (r > 30 && r <= 50) early.Max(held());
        if (r > kRooms - 30) late.Max(held());
    }
    EXPECT_LE(late.rooms, 4u);
    EXPECT_LE(late.tiles, early.tiles * 3 / 2) << "early " << early.tiles;
    EXPECT_LE(late.nodes, early.nodes * 3 / 2) << "early " << early.nodes;
    EXPECT_LE(late.depth, early.depth * 3 / 2) << "early " << early.depth;
    EXPECT_EQ(CountLines("killed already"), 0);
}

// A generated spawner holding one of the slow kinds waits 6 turns between spawns; the rest keep
// the spawner's own 4.
TEST_F(EndlessTest, AGeneratedSpawnerOfASlowKindWaitsSixTurns) {
    StartRun(2024);
    std::set<std::string> slowSeen;
    int32_t fast = 0;
    std::unordered_set<const Tile*> checked;
    for (int32_t r = 0; r < 60 && (slowSeen.size() < 2 || fast == 0); ++r) {
        ASSERT_TRUE(BreakAdvancing());
        for (const Tile* t : map().allTiles) {
            const auto* s = dynamic_cast<const tc::Spawner*>(t);
            if (!s || !s->active || !checked.insert(s).second) continue;
            const bool slow = s->spawned == "SkeletonPush" || s->spawned == "TurnerPush" || s->spawned == "TurnerTough";
            EXPECT_EQ(s->delay, slow ? 6 : tc::Spawner::DEFAULT_DELAY) << s->spawned;
            EXPECT_EQ(s->count, s->delay) << s->spawned;
            if (slow) {
                slowSeen.insert(s->spawned);
            } else {
                ++fast;
            }
        }
    }
    EXPECT_GE(slowSeen.size(), 2u);
    EXPECT_GT(fast, 0);
    EXPECT_EQ(CountLines("spawner delay not set"), 0);
}

// A snake placed in a generated room grows a body of 2 to 7 members over free floor of its room,
// each segment beside the one before, and the new segments spawn in.
TEST_F(EndlessTest, ARoomSnakeGrowsItsBodyOverFreeFloor) {
    StartRun(606);
    std::unordered_set<const Tile*> seen;
    std::vector<size_t> lengths;
    for (int32_t r = 0; r < 40 && lengths.size() < 6; ++r) {
        ASSERT_TRUE(BreakAdvancing());
        const Room& room = *Room::rooms.back();
        for (const Tile* t : map().allTiles) {
            const auto* head = dynamic_cast<const tc::Snake*>(t);
            if (!head || head->head || !head->active || !seen.insert(head).second) continue;
            SCOPED_TRACE("room " + std::to_string(r) + ", snake at " + head->pos.ToString());
            ASSERT_GE(head->body.size(), 1u);
            ASSERT_LE(head->body.size(), 7u);
            for (size_t i = 1; i < head->body.size(); ++i) {
                const tc::Snake* s = head->body[i];
                EXPECT_EQ(s->pos.DistTo(head->body[i - 1]->pos), 1);
                EXPECT_TRUE(room.Contains(s->pos));
                EXPECT_FALSE(room.plan.Is(s->pos, Room::RESERVED));
                const Tile* floor = map().tiles.GetOr(s->pos, nullptr);
                ASSERT_NE(floor, nullptr);
                EXPECT_TRUE(floor->HasProp(Tile::Prop::WALKABLE) && !floor->HasProp(Tile::Prop::WALL));
                EXPECT_EQ(s->state, tc::Actor::State::SPAWN);
            }
            lengths.push_back(head->body.size());
        }
    }
    ASSERT_GE(lengths.size(), 3u);
    EXPECT_GT(*std::max_element(lengths.begin(), lengths.end()), 2u);
}

// Every exit of a shop room equally far from the entrance: the first is both the nearest and
// the farthest; it becomes the shop and the farthest of the others advances.
TEST_F(EndlessTest, AShopRoomWithEqualExitsStillHasAnAdvancingGate) {
    uint32_t found = 0;
    for (uint32_t seed = 1; seed < 4000 && !found; ++seed) {
        Room::shoppingTime = true;
        StartRun(seed);
        const Room& room = *Room::rooms.back();
        const int32_t d0 = room.exits[0].DistTo(Pos(0, 0));
        bool equal = room.exits.size() == 3;
        for (Pos e : room.exits) equal = equal && e.DistTo(Pos(0, 0)) == d0;
        if (!equal) continue;
        found = seed;
        EXPECT_EQ(room.shopExit, 0);
        ASSERT_NE(Advancing(), nullptr);
        EXPECT_EQ(Advancing()->pos, room.exits[1]);
    }
    ASSERT_NE(found, 0u) << "no seed gave a shop room with equal exits";
}

TEST_F(EndlessTest, ChestsOfATutorialBoardNeverDropWeaponsAfterAnEndlessRun) {
    StartRun(3);
    for (int32_t i = 0; i < 10; ++i) ASSERT_TRUE(BreakAdvancing());
    EXPECT_GE(Room::WeaponDrop(), 1.0f);
    tc::GameController::mode = tc::GameController::Mode::TUTORIAL;
    gc->NewGame();
    EXPECT_EQ(tc::Chest::weaponDrop, 0.f);
}

TEST_F(EndlessTest, AClosetWithoutItsEntranceTileBuildsNothingAndSaysSo) {
    Board({"#####", "#...#", "#####"});
    tc::Map::Layer& tiles = map().tiles;
    const size_t before = tiles.size();
    tc::Closet closet(tc::Closet::Type::SHOP, Pos(20, 20), 7, 7, tiles, Tile::DOWN, nullptr, {0, 1}, "A");
    closet.Create();
    EXPECT_EQ(tiles.size(), before);
    EXPECT_TRUE(closet.entities.empty());
    EXPECT_EQ(CountLines("shop not built: no tile at its entrance (20,20)"), 1);
}

TEST_F(EndlessTest, AClosetMakesABreakableWallAnEntityNotAWall) {
    Board({"#########"});
    tc::Closet closet(tc::Closet::Type::NONE, Pos(4, 0), 7, 7, map().tiles, Tile::DOWN, nullptr, {0, 1}, "A");
    const Pos breakWall(4, 3), wall(3, 3);
    closet.plan.Set(breakWall, std::string("BreakWall"));
    closet.plan.Set(wall, std::string("WallAProc2"));
    closet.Create();
    const Tile* floor = map().tiles.GetOr(breakWall, nullptr);
    ASSERT_NE(floor, nullptr);
    EXPECT_FALSE(floor->HasProp(Tile::Prop::WALL));
    const Tile* e = map().layers["entity"].GetOr(breakWall, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, "BreakWall");
    EXPECT_TRUE(map().tiles.GetOr(wall, nullptr)->HasProp(Tile::Prop::WALL));
}

TEST(RoomPieces, GetItemDecaysAndStopsAtTheKindsLimit) {
    tc::Rng::Reset();
    std::vector<float> weights{0, 3, 0};
    const std::vector<float> decay{0, 1, 0};
    std::vector<int32_t> counts{0, 0, 0};
    const std::vector<int32_t> limits{0, 2, 0};
    const std::string_view names[] = {"a", "b", "c"};
    EXPECT_EQ(Room::GetItem(names, weights, decay, counts, limits), "b");
    EXPECT_EQ(weights[1], 2.f);
    EXPECT_EQ(Room::GetItem(names, weights, decay, counts, limits), "b");
    EXPECT_EQ(weights[1], 0.f);  // the limit of 2 is reached
    EXPECT_EQ(counts[1], 2);
}

TEST(RoomPieces, RollSpawnGivesUpOnKindsASpawnerCannotHold) {
    tc::Rng::Reset();
    std::vector<float> onlyTurrets(Room::THREAT_COUNT, 0.f);
    onlyTurrets[9] = 5;  // "Turret"
    const uint32_t before = tc::Rng::r;
    EXPECT_EQ(Room::RollSpawn(onlyTurrets), "Slime");
    uint32_t expected = before;
    tc::Rng::r = before;
    tc::Rng::Step(Room::ROLL_SPAWN_TRIES);
    expected = tc::Rng::r;
    tc::Rng::r = before;
    Room::RollSpawn(onlyTurrets);
    EXPECT_EQ(tc::Rng::r, expected);
    std::vector<float> slimes(Room::THREAT_COUNT, 0.f);
    slimes[4] = 1;  // "TurnerTough"
    EXPECT_EQ(Room::RollSpawn(slimes), "TurnerTough");
}

}  // namespace
