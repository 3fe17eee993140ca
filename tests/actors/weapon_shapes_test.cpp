// The shape of each weapon's attack on a picture of the board around the player: every marked
// body is hit and killed, every other body is left standing.
#include "actors/weapon_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/board_fixture.h"

namespace tc {
namespace {

using State = Actor::State;
using platform::Key;

// Draws the board of each case from rows of characters, plays one turn with Right held, and
// compares the surviving bodies, the player and the charges with what the case expects. Explosions
// are replaced by a counter, so a case can tell a blast from a plain hit. The counter is static
// because the lambda that raises it captures nothing. The cases share it, so it is zeroed before
// each turn.
struct Blasts {
    static inline int32_t n = 0;
};

class WeaponShapesTest : public testsupport::BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        Actor::seams.explode = [](Pos, Pos, Tile::Dir) { ++Blasts::n; };
    }
};

// The player 'P' faces right. 'x' a skull and 'X' a push statue that the attack kills; 'k' a
// skull and 'S' a statue that it must leave alone; '.' floor.
TEST_F(WeaponShapesTest, EachWeaponHitsItsShapeAndNothingElse) {
    struct Case {
        const char* what;
        WeaponType weapon;
        // Top row first: a row's index is y and a character's index is x. The rows of one picture
        // must be equally wide, since the first one sets the width of the board.
        std::vector<std::string> rows;
        State state;
        int32_t chargesSpent;
        int32_t blasts;
        // {1, 1} is where every picture has its 'P'. The statue that stops the bow gives {2, 1}:
        // there is no shot, and the held Right walks the player one cell.
        Pos playerAfter;
    } cases[] = {
        {"sword: the cell ahead", WeaponType::NONE, {"kkkk", "kPxk", "kkkk"}, State::ATTACK, 0, 0, {1, 1}},
        {"axe: ahead and both diagonals ahead", WeaponType::AXE, {"kkxk", "kPxk", "kkxk"}, State::ATTACK, 0, 0,
         {1, 1}},
        {"bow: the first body 4 cells ahead over free cells", WeaponType::BOW,
         {"kkkkkkk", "kP...xk", "kkkkkkk"}, State::ATTACK, 0, 0, {1, 1}},
        {"bow: a statue stops the shot", WeaponType::BOW, {"kkkkk.", "kP.Sk.", "kkkkk."}, State::WALK, 0, 0, {2, 1}},
        {"bomb bow: a statue down the line blows up", WeaponType::BOW_BOMB, {"kkkkkk", "kP..Xk", "kkkkkk"},
         State::ATTACK, 1, 1, {1, 1}},
        {"daggers: ahead and behind", WeaponType::DAGGERS, {"kkkk", "xPxk", "kkkk"}, State::ATTACK, 0, 0, {1, 1}},
        {"hammer: a statue ahead is smashed", WeaponType::HAMMER, {"kkkk", "kPXS", "kkkk"}, State::ATTACK, 1, 0,
         {1, 1}},
        {"spear: two cells ahead over a free cell", WeaponType::SPEAR, {"kkkkk", "kP.xk", "kkkkk"}, State::ATTACK, 0,
         0, {1, 1}},
        {"fire sword: a statue ahead blows up", WeaponType::SWORD_FIRE, {"kkkk", "kPXS", "kkkk"}, State::ATTACK, 1, 1,
         {1, 1}},
        {"fire wand: no attack at all", WeaponType::WAND_FIRE, {"kkk", "kPk", "kkk"}, State::IDLE, 0, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board(std::vector<std::string>(c.rows.size(), std::string(c.rows[0].size(), '.')));
        Player* p = nullptr;
        std::vector<std::pair<Tile*, bool>> bodies;  // and whether it must die
        for (int32_t y = 0; y < int32_t(c.rows.size()); ++y) {
            for (int32_t x = 0; x < int32_t(c.rows[size_t(y)].size()); ++x) {
                const char ch = c.rows[size_t(y)][size_t(x)];
                const Pos at(x, y);
                if (ch == 'P') p = MakePlayer(at, Tile::RIGHT);
                if (ch == 'k' || ch == 'x') bodies.emplace_back(Entity<Tile>("Skeleton", at), ch == 'x');
                if (ch == 'S' || ch == 'X') bodies.emplace_back(Entity<Tile>("SkeletonPush", at), ch == 'X');
            }
        }
        ASSERT_NE(p, nullptr);
        p->Equip(c.weapon, 10, false, WeaponType::NONE);
        Blasts::n = 0;
        input.BeginFrame();
        input.SetKey(Key::Right, true);
        p->LoadInput();
        // Without the direction the fire wand case would pass for nothing, since it expects an
        // idle player and no deaths.
        ASSERT_EQ(p->input, Tile::RIGHT);
        p->BeginTurn();
        PlayPhase({p});
        // Killed bodies are still read through their pointers here, so they must outlive the turn
        // that kills them.
        for (const auto& [body, dies] : bodies) EXPECT_EQ(body->active, !dies) << body->ToString();
        EXPECT_EQ(p->state, c.state);
        EXPECT_EQ(p->weaponCharges, 10 - c.chargesSpent);
        EXPECT_EQ(Blasts::n, c.blasts);
        EXPECT_EQ(p->pos, c.playerAfter);
    }
}

}  // namespace
}  // namespace tc
