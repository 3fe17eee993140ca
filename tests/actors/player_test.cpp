/*
 * Puts the player through single input frames and whole turns on small text boards, and checks
 * movement, weapons, death, revival and the danger crosses. Hold sets the keys; Turn then runs one
 * frame in order: LoadInput chooses a direction, Stupid may refuse it, BeginTurn starts the action
 * and PlayPhase plays it to its end. What the player sends to the camera, the bombs and the weapon
 * panel is caught by hooks that write into Calls. Keys stay down between turns, so a test may play
 * several turns after one Hold, and the repeat count grows with each LoadInput.
 */
#include "actors/player.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "../support/board_fixture.h"
#include "gfx/balloon.h"
#include "gfx/depth_sorter.h"
#include "gfx/gfx.h"

namespace tc {
namespace {

using Prop = Tile::Prop;
using State = Actor::State;
using platform::Key;

// What the player told the camera, the HUD and the bombs.
struct Calls {
    // These lists are static so that the hooks can fill them without captures. They outlive a
    // test, so SetUp clears them, and a test that counts from a later moment clears them again.
    static inline std::vector<std::pair<int32_t, int32_t>> shakes;
    static inline std::vector<std::pair<Tile::Dir, int32_t>> shakeDirs;
    struct Blast {
        Pos from, at;
        Tile::Dir dir;
        Tile* reservedAt;  // what held the blast cell in `reserved` meanwhile
    };
    static inline std::vector<Blast> blasts;
    static inline std::vector<std::pair<int32_t, bool>> charges;
    static inline std::vector<WeaponType> selected;
    static inline int32_t flashes = 0;
    static void Clear() {
        shakes.clear();
        shakeDirs.clear();
        blasts.clear();
        charges.clear();
        selected.clear();
        flashes = 0;
    }
};

class PlayerTest : public testsupport::BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        Calls::Clear();
        Actor::seams.shake = [](int32_t x, int32_t y) { Calls::shakes.emplace_back(x, y); };
        Actor::seams.shakeDir = [](Tile::Dir d, int32_t s) { Calls::shakeDirs.emplace_back(d, s); };
        Actor::seams.explode = [](Pos from, Pos at, Tile::Dir d) {
            // Get gives a pointer to the entry, or null when the cell is not reserved. It has to
            // be read at the moment of the blast, because Revive has dropped the reservation by
            // the time it returns.
            Tile* const* r = Tile::map->reserved.Get(at);
            Calls::blasts.push_back({from, at, d, r ? *r : nullptr});
        };
        Player::hud.selectWeapon = [](WeaponType t, int32_t, bool) { Calls::selected.push_back(t); };
        Player::hud.setWeaponCharge = [](int32_t n, bool flash) { Calls::charges.emplace_back(n, flash); };
        Player::hud.weaponPanelFlash = [] { ++Calls::flashes; };
    }

    // Holds exactly these keys for one frame of input.
    void Hold(std::initializer_list<Key> keys) {
        // A new input frame begins before the keys change. The four arrows are the keys let go
        // here; a test that presses others has to release them itself.
        input.BeginFrame();
        for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) input.SetKey(k, false);
        for (Key k : keys) input.SetKey(k, true);
    }
    // One idle frame: input, and the turn when the guard lets it through, then the turn's
    // frames and settle, as the controller runs them.
    bool Turn(Player* p) {
        p->LoadInput();
        // LoadInput must have run already, since it sets the direction tested here. Without a
        // direction the guard is not asked at all, which matters because a refusal has a side
        // effect: it sets dangerCount to 0.
        if (p->input == Tile::NONE || p->Stupid()) return false;
        p->BeginTurn();
        PlayPhase({p});
        // A refused frame has returned before this point, so only played turns are counted. A bump
        // against a wall counts as one.
        ++gc->actionCount;
        return true;
    }
    Monster* Skull(Pos p) { return Entity<Monster>("Skeleton", p); }
    Monster* Statue(Pos p) { return Entity<Monster>("SkeletonPush", p); }
};

TEST_F(PlayerTest, TheCatalogueMakesThePlayerFacingTheStartWithItsCrosses) {
    Board({"...", "...", "..."});
    // Set before the player is made, because its facing is taken from here at that moment.
    Map::startDir = Tile::LEFT;
    auto* p = dynamic_cast<Player*>(CreateTile("Player", 1, 1, "entity"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(gc->player, p);
    EXPECT_EQ(p->team, Tile::Team::PLAYER);
    EXPECT_TRUE(p->HasProp(Prop::HEAVY));
    EXPECT_EQ(p->dir, Tile::LEFT);
    EXPECT_EQ(p->anim->name, "left");
    EXPECT_EQ(map().GetEntity(Pos(1, 1)), p);
    EXPECT_EQ(map().enemyTargets, std::vector<Tile*>{p});
    EXPECT_EQ(CountSprites("dangerCross"), 10) << "five crosses and five outlines";
    EXPECT_EQ(p->danger[Tile::NONE]->renderer->color, Tile::HIDE_COL);
    EXPECT_EQ(p->weaponType, WeaponType::NONE);
    EXPECT_EQ(p->slashString, "player");
    // Made straight through the map with NONE, the player faces DOWN although startDir is still
    // LEFT: the start direction comes in by way of CreateTile.
    EXPECT_EQ(map().Make<Player>("Player", 0, 0, Tile::NONE)->dir, Tile::DOWN);
}

TEST_F(PlayerTest, InputComesFromKeysPadAndSwipeAndTwoDirectionsAtOnceAreNone) {
    Board({"...", "...", "..."});
    Player* p = MakePlayer(Pos(1, 1));
    struct Case {
        const char* what;
        std::vector<Key> keys;
        int pad;  // a pad button, or -1
        Tile::Dir swipe;
        Tile::Dir expected;
    } cases[] = {
        {"right arrow", {Key::Right}, -1, Tile::NONE, Tile::RIGHT},
        {"W is up", {Key::W}, -1, Tile::NONE, Tile::UP},
        {"down arrow", {Key::Down}, -1, Tile::NONE, Tile::DOWN},
        {"pad 4 is up", {}, 4, Tile::NONE, Tile::UP},
        {"pad 5 is right", {}, 5, Tile::NONE, Tile::RIGHT},
        {"pad 6 is down", {}, 6, Tile::NONE, Tile::DOWN},
        {"pad 7 is left", {}, 7, Tile::NONE, Tile::LEFT},
        {"a swipe", {}, -1, Tile::LEFT, Tile::LEFT},
        {"a swipe and the same key", {Key::Left}, -1, Tile::LEFT, Tile::LEFT},
        {"a diagonal", {Key::Up, Key::Right}, -1, Tile::NONE, Tile::NONE},
        {"a key and another swipe", {Key::Up}, -1, Tile::LEFT, Tile::NONE},
        {"nothing", {}, -1, Tile::NONE, Tile::NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two frames pass: the first lets go of everything, and the second makes the keys below a
        // fresh press instead of a continued hold.
        input.BeginFrame();
        input.ReleaseAll();
        input.BeginFrame();
        for (Key k : c.keys) input.SetKey(k, true);
        if (c.pad >= 0) input.SetPadButton(c.pad, true);
        swipe = c.swipe;
        // Three rows in succession expect LEFT (pad 7, the swipe, the swipe with its key).
        // Clearing this keeps a row from starting with the direction of the one before.
        p->dirRepeat = Tile::NONE;
        p->LoadInput();
        EXPECT_EQ(p->input, c.expected);
        // Let go by hand: pad 4 still held while pad 5 goes down would be two directions at once
        // and give NONE.
        if (c.pad >= 0) input.SetPadButton(c.pad, false);
    }
}

TEST_F(PlayerTest, AHeldKeyCountsFramesAndBumpsAWallOnlyOnce) {
    Board({"#.."});
    Player* p = MakePlayer(Pos(1, 0));
    Hold({Key::Right});
    p->LoadInput();
    EXPECT_EQ(p->keyRepeat, 0) << "a fresh press";
    p->LoadInput();
    p->LoadInput();
    // The count starts at 0 on the first frame of a press, so three loads of the same key give 2.
    EXPECT_EQ(p->keyRepeat, 2);

    // Into the wall: one bump, then nothing while the key stays down.
    Hold({Key::Left});
    // A bump is a played turn, so Turn returns true although the player stays on cell 1.
    EXPECT_TRUE(Turn(p));
    EXPECT_EQ(p->state, State::NOPE);
    EXPECT_EQ(p->pos, Pos(1, 0));
    p->LoadInput();
    EXPECT_EQ(p->input, Tile::NONE);
    EXPECT_TRUE(p->keyDown);
    // The release gets a LoadInput of its own, so that the player sees a frame without keys before
    // Left goes down again.
    Hold({});
    p->LoadInput();
    Hold({Key::Left});
    p->LoadInput();
    EXPECT_EQ(p->input, Tile::LEFT) << "released and pressed again";
}

TEST_F(PlayerTest, TheHeldKeyGuardRefusesDangerButAFreshPressIsObeyed) {
    Board({"....."});
    Player* p = MakePlayer(Pos(1, 0));
    map().dangerMap[Pos(2, 0)] = true;
    Hold({Key::Right});
    p->LoadInput();
    EXPECT_FALSE(p->Stupid()) << "a fresh press walks into danger if asked to";
    // The first load left keyRepeat at 0 and these four bring it to 4, which the guard still lets
    // through. One more makes 5, and from there danger ahead is refused.
    for (int i = 0; i < 4; ++i) p->LoadInput();
    ASSERT_EQ(p->keyRepeat, 4);
    EXPECT_FALSE(p->Stupid());
    p->LoadInput();
    // Any value but 0 would do; it is there so that the reset by the refusal can be seen.
    p->dangerCount = 9;
    EXPECT_TRUE(p->Stupid()) << "held five frames";
    EXPECT_EQ(p->dangerCount, 0) << "the crosses show at once";

    // Standing in danger, a held key may still walk out of it, but not into a wall.
    map().dangerMap.clear();
    map().dangerMap[Pos(1, 0)] = true;
    // No LoadInput runs between these checks, so the input is still RIGHT and keyRepeat still 5;
    // only the map changes. Here the danger lies on the player's own cell and the cell ahead is
    // clear, so the step is allowed.
    EXPECT_FALSE(p->Stupid());
    map().tiles[Pos(2, 0)]->prop = Prop::WALL;
    EXPECT_TRUE(p->Stupid());

    // After a switch went off under the held key, the player waits for a new press.
    map().dangerMap.clear();
    map().tiles[Pos(2, 0)]->prop = Prop::WALKABLE;
    p->justTriggeredSwitch = true;
    // Nothing on the map is dangerous now and the way is open, so the refusal comes from the
    // switch flag alone.
    EXPECT_TRUE(p->Stupid());
    // The flag needs both halves to be gone: a load with no key down and then a new press.
    Hold({});
    p->LoadInput();
    Hold({Key::Right});
    p->LoadInput();
    EXPECT_FALSE(p->justTriggeredSwitch);
    EXPECT_FALSE(p->Stupid());
}

// LoadInput itself finds the trap. All four neighbours hold push statues, so there is no step to
// take, and a player without a weapon that breaks statues dies inside that call, before any turn
// starts.
TEST_F(PlayerTest, ATrappedPlayerDiesWithoutBurstingUnlessItHoldsTheHammer) {
    //  S = push statues, the player boxed in by them and walls.
    Board({"#.#", "...", "#.#"});
    Player* p = MakePlayer(Pos(1, 1));
    for (Pos s : {Pos(1, 0), Pos(0, 1), Pos(2, 1), Pos(1, 2)}) Statue(s);

    // Equipped before the first LoadInput, because that call would already kill a player with the
    // bare sword.
    p->Equip(WeaponType::HAMMER, 3, false, WeaponType::NONE);
    p->LoadInput();
    EXPECT_TRUE(p->active) << "the hammer can smash its way out";

    p->Equip(WeaponType::NONE, 0, false, WeaponType::NONE);
    p->LoadInput();
    EXPECT_FALSE(p->active);
    // A monster's hit sets deathHide; this death leaves it false, which is the "without bursting"
    // of the test's name.
    EXPECT_FALSE(p->deathHide);
    EXPECT_EQ(map().GetEntity(Pos(1, 1)), nullptr);
    EXPECT_EQ(gc->endCount, GameController::DEATH_DELAY);
    EXPECT_EQ(Calls::shakes, (std::vector<std::pair<int32_t, int32_t>>{{0, 4}}));
    EXPECT_EQ(platform::Log::Lines().back(), "DEATH");
}

TEST_F(PlayerTest, WalkingLeavesATrailOfFourCellsAndAlternatesTheStepSounds) {
    Board({"........"});
    Player* p = MakePlayer(Pos(0, 0));
    Hold({Key::Right});
    // The key stays down through all six turns. The repeat count passes the guard's limit on the
    // way, but with no danger on the map each turn goes through.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Turn(p));
    EXPECT_EQ(p->pos, Pos(6, 0));
    EXPECT_EQ(p->state, State::WALK);
    // The oldest cell is at the front and the player's own is at the back. After six steps the
    // cells before 3 are gone.
    EXPECT_EQ(p->trail, (std::deque<Pos>{Pos(3, 0), Pos(4, 0), Pos(5, 0), Pos(6, 0)}));
    std::vector<std::string> steps;
    for (const std::string& s : SoundNames())
        if (s.rfind("step", 0) == 0) steps.push_back(s);
    EXPECT_EQ(steps, (std::vector<std::string>{"step1", "step2", "step1", "step2", "step1", "step2"}));
    EXPECT_EQ(p->anim->name, "right");
    EXPECT_EQ(CountSprites("stepDust"), 6);
}

TEST_F(PlayerTest, CratesArePushedAndFriendsSwapped) {
    Board({"....#"});
    Player* p = MakePlayer(Pos(0, 0));
    // A crate of the enemies' side, as the crate kind is.
    Actor* crate = map().Make<Actor>("Crate", 1, 0, true);
    // A plain actor becomes a crate through this flag, so the push depends on the flag and not on
    // a class of its own.
    crate->prop |= Prop::CRATE;
    Hold({Key::Right});
    ASSERT_TRUE(Turn(p));
    EXPECT_EQ(crate->pos, Pos(2, 0));
    EXPECT_EQ(p->pos, Pos(1, 0));
    EXPECT_EQ(p->state, State::WALK);
    // The crate goes from 2 to 3 and the player to 2. On the third turn the wall at cell 4 holds
    // the crate, so the player bumps and both stay.
    ASSERT_TRUE(Turn(p));
    ASSERT_TRUE(Turn(p));
    EXPECT_EQ(crate->pos, Pos(3, 0)) << "the wall stops the crate";
    EXPECT_EQ(p->pos, Pos(2, 0));
    EXPECT_EQ(p->state, State::NOPE);

    // A swappable actor of the player's side changes places.
    Board({"..."});
    p = MakePlayer(Pos(0, 0));
    Actor* fighter = map().Make<Actor>("Fighter", 1, 0, true);
    fighter->team = Tile::Team::PLAYER;
    fighter->prop |= Prop::SWAPPABLE;
    // Right is still down from the first half of the test, so the new player reads it without
    // another Hold.
    ASSERT_TRUE(Turn(p));
    EXPECT_EQ(p->pos, Pos(1, 0));
    EXPECT_EQ(fighter->pos, Pos(0, 0));
    EXPECT_EQ(p->state, State::SWAP);
}

// What each weapon does to the row the player faces (to the right, from cell 1 of row 1).
TEST_F(PlayerTest, EachWeaponHitsItsShape) {
    // Rows are set against each other to mark the limits of a weapon. Daggers kill behind, at (0,
    // 1), only when there is a target ahead too; with one only behind, the player walks. The bare
    // sword bumps against a statue that the hammer kills. A crate at (3, 1) stops the bow's shot
    // at (4, 1), and the player walks to (2, 1) instead.
    struct Case {
        const char* what;
        WeaponType weapon;
        int32_t charges;
        std::vector<std::string> rows;  // k skull, S push statue, c crate
        // The cells whose monster must die. A monster standing on a cell not listed must survive.
        std::vector<Pos> killed;
        Pos playerAfter;
        State state;
        size_t blasts;
    } cases[] = {
        {"sword: the skull ahead",
         WeaponType::NONE,
         0,
         {".....", ".Pk..", "....."},
         {{2, 1}},
         {1, 1},
         State::ATTACK,
         0},
        {"sword: a statue ahead blocks",
         WeaponType::NONE,
         0,
         {".....", ".PS..", "....."},
         {},
         {1, 1},
         State::NOPE,
         0},
        {"bow: two cells away over a free cell",
         WeaponType::BOW,
         0,
         {".....", ".P.k.", "....."},
         {{3, 1}},
         {1, 1},
         State::ATTACK,
         0},
        {"bow: four cells away",
         WeaponType::BOW,
         0,
         {"......", ".P...k", "......"},
         {{5, 1}},
         {1, 1},
         State::ATTACK,
         0},
        {"bow: behind a crate the player walks",
         WeaponType::BOW,
         0,
         {".....", ".P.ck", "....."},
         {},
         {2, 1},
         State::WALK,
         0},
        {"spear: two cells away",
         WeaponType::SPEAR,
         0,
         {".....", ".P.k.", "....."},
         {{3, 1}},
         {1, 1},
         State::ATTACK,
         0},
        {"spear: a wall ahead is bumped",
         WeaponType::SPEAR,
         0,
         {".....", ".P#k.", "....."},
         {},
         {1, 1},
         State::NOPE,
         0},
        {"daggers: ahead and behind",
         WeaponType::DAGGERS,
         0,
         {".....", "kPk..", "....."},
         {{2, 1}, {0, 1}},
         {1, 1},
         State::ATTACK,
         0},
        {"daggers: only behind, the player walks",
         WeaponType::DAGGERS,
         0,
         {".....", "kP...", "....."},
         {},
         {2, 1},
         State::WALK,
         0},
        {"axe: both diagonals ahead",
         WeaponType::AXE,
         0,
         {"..k..", ".P...", "..k.."},
         {{2, 0}, {2, 2}},
         {1, 1},
         State::ATTACK,
         0},
        {"hammer: a statue ahead is smashed",
         WeaponType::HAMMER,
         10,
         {".....", ".PS..", "....."},
         {{2, 1}},
         {1, 1},
         State::ATTACK,
         0},
        {"fire sword: a statue ahead blows up",
         WeaponType::SWORD_FIRE,
         10,
         {".....", ".PS..", "....."},
         {{2, 1}},
         {1, 1},
         State::ATTACK,
         1},
        {"bomb bow: a statue three cells away blows up",
         WeaponType::BOW_BOMB,
         3,
         {".....", ".P..S", "....."},
         {{4, 1}},
         {1, 1},
         State::ATTACK,
         1},
        {"bomb bow: a statue right ahead blows up",
         WeaponType::BOW_BOMB,
         3,
         {".....", ".PS..", "....."},
         {{2, 1}},
         {1, 1},
         State::ATTACK,
         1},
        {"fire wand: nothing happens",
         WeaponType::WAND_FIRE,
         10,
         {".....", ".Pk..", "....."},
         {},
         {1, 1},
         State::IDLE,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board(c.rows);
        Player* p = nullptr;
        // A killed monster keeps its object and its position and only turns inactive, so these
        // pointers can still be read after the turn.
        std::vector<Tile*> bodies;
        for (int32_t y = 0; y < int32_t(c.rows.size()); ++y) {
            for (int32_t x = 0; x < int32_t(c.rows[size_t(y)].size()); ++x) {
                const char ch = c.rows[size_t(y)][size_t(x)];
                const Pos at(x, y);
                if (ch == 'P') p = MakePlayer(at, Tile::RIGHT);
                if (ch == 'k') bodies.push_back(Skull(at));
                if (ch == 'S') bodies.push_back(Statue(at));
                // Crates are left out of bodies, since their survival is not checked.
                if (ch == 'c') {
                    Actor* crate = map().Make<Actor>("Crate", x, y, true);
                    crate->prop |= Prop::CRATE;
                }
            }
        }
        // A row without a P stops here, before the null pointer is used.
        ASSERT_NE(p, nullptr);
        p->Equip(c.weapon, c.charges, false, WeaponType::NONE);
        // Cleared after the equipping, so that the records checked below come from the turn alone.
        Calls::Clear();
        Hold({Key::Right});
        ASSERT_TRUE(Turn(p));
        for (Tile* b : bodies) {
            // Only the player's phase was played, so the monsters have not moved and their
            // positions still match the cells in the table.
            const bool shouldDie = std::find(c.killed.begin(), c.killed.end(), b->pos) != c.killed.end();
            EXPECT_EQ(!b->active, shouldDie) << b->pos.ToString();
        }
        EXPECT_EQ(p->pos, c.playerAfter);
        EXPECT_EQ(p->state, c.state);
        EXPECT_EQ(Calls::blasts.size(), c.blasts);
        if (c.state == State::ATTACK) {
            // One attack gives one shake in the faced direction, however many it kills: the
            // daggers' two kills still leave a single entry.
            EXPECT_EQ(Calls::shakeDirs, (std::vector<std::pair<Tile::Dir, int32_t>>{{Tile::RIGHT, 4}}));
        }
    }
}

TEST_F(PlayerTest, StatueHitsSpendChargesAndTheLastOneBreaksTheWeapon) {
    Board({"......"});
    Player* p = MakePlayer(Pos(0, 0), Tile::RIGHT);
    Statue(Pos(1, 0));
    Statue(Pos(2, 0));
    // Two charges for two statues. The first turn smashes cell 1 and leaves 1 charge, the second
    // walks to cell 1 for free, and the third smashes cell 2, which brings the charges to 0 and
    // breaks the hammer.
    p->Equip(WeaponType::HAMMER, 2, false, WeaponType::NONE);
    Hold({Key::Right});
    ASSERT_TRUE(Turn(p));
    EXPECT_EQ(p->weaponCharges, 1);
    EXPECT_EQ(Calls::charges, (std::vector<std::pair<int32_t, bool>>{{1, true}}));
    EXPECT_EQ(p->weaponType, WeaponType::HAMMER);
    EXPECT_TRUE(Asked("punch-1") || Asked("punch-2") || Asked("punch-3"));

    ASSERT_TRUE(Turn(p));  // walks to the cell the statue left
    ASSERT_TRUE(Turn(p));
    EXPECT_EQ(p->weaponType, WeaponType::NONE) << "the hammer breaks into the bare sword";
    EXPECT_EQ(p->weaponCharges, 0);
    EXPECT_EQ(p->slashString, "player");
    EXPECT_TRUE(Asked("weapon-break"));
    EXPECT_EQ(CountSprites("hammerBreak"), 1);
    EXPECT_EQ(Calls::selected.back(), WeaponType::NONE);
    // One flash in all three turns, although charges were spent on two of them.
    EXPECT_EQ(Calls::flashes, 1);

    // The bomb bow's blast comes from the cell before the statue.
    Board({"......"});
    p = MakePlayer(Pos(0, 0), Tile::RIGHT);
    Statue(Pos(3, 0));
    p->Equip(WeaponType::BOW_BOMB, 3, false, WeaponType::BOW);
    // The hammer's records are dropped here, so the single blast counted below is the bow's.
    Calls::Clear();
    ASSERT_TRUE(Turn(p));
    ASSERT_EQ(Calls::blasts.size(), 1u);
    EXPECT_EQ(Calls::blasts[0].from, Pos(2, 0));
    EXPECT_EQ(Calls::blasts[0].at, Pos(3, 0));
    EXPECT_EQ(Calls::blasts[0].dir, Tile::RIGHT);
    EXPECT_EQ(p->weaponCharges, 2);
}

TEST_F(PlayerTest, DeathTakesThePlayerOffTheBoardAndReviveBringsItBack) {
    Board({"...", "...", "..."});
    Player* p = MakePlayer(Pos(1, 1));
    Monster* skull = Skull(Pos(2, 1));
    // The blow takes its direction from the attacker's facing, and deathDir below must repeat it.
    skull->dir = Tile::LEFT;
    // Given a finite distance by hand, so that the change to INT32_MAX on death can be seen.
    map().walkDist[Pos(1, 1)] = 0;
    p->Hit(skull, false);
    EXPECT_FALSE(p->active);
    EXPECT_TRUE(p->deathHide);
    EXPECT_EQ(p->deathDir, Tile::LEFT);
    EXPECT_EQ(map().GetEntity(Pos(1, 1)), nullptr);
    EXPECT_EQ(map().walkDist.at(Pos(1, 1)), INT32_MAX);
    EXPECT_EQ(p->anim->name, "surprise");
    EXPECT_TRUE(Asked("player_death_shock"));
    // Each death writes to the log, so an unchanged line count after the second hit shows that it
    // did not count as another death.
    const size_t deaths = platform::Log::Lines().size();
    p->Hit(skull, true);
    EXPECT_EQ(platform::Log::Lines().size(), deaths) << "a second hit in the same turn is harmless";

    // Death comes in two steps. Hit takes the player off the board and shows the surprise;
    // DeathAnim then hides the sprite and throws the debris.
    p->DeathAnim();
    EXPECT_EQ(p->spriteRender->color, Tile::HIDE_COL);
    EXPECT_TRUE(p->depthSorter->lockCol);
    int32_t debris = 0;
    for (const auto& g : gc->gfxs)
        if (auto* d = dynamic_cast<DebrisGfx*>(g.get()); d && d->renderer->sprite->name == "playerDebris")
            ++debris;
    EXPECT_GT(debris, 0);
    EXPECT_TRUE(Asked("player_death_explode"));
    EXPECT_EQ(Calls::shakeDirs.back(), (std::pair<Tile::Dir, int32_t>{Tile::LEFT, 8}));

    p->CreateRespawnAnim();
    ASSERT_NE(p->respawnAnim, nullptr);
    // Emptied by hand, so that the single entry found after Revive must have been put there by
    // Revive.
    map().enemyTargets.clear();
    p->Revive();
    EXPECT_TRUE(p->active);
    // Neither the hit nor the death animation sets off a blast, so the one recorded belongs to
    // Revive.
    ASSERT_EQ(Calls::blasts.size(), 1u);
    EXPECT_EQ(Calls::blasts[0].at, Pos(1, 1));
    EXPECT_EQ(Calls::blasts[0].dir, Tile::NONE);
    EXPECT_EQ(Calls::blasts[0].reservedAt, p) << "the blast cannot leave anything on the player's cell";
    // Revive holds the cell only while the blast runs. The recorder caught the hold, and this
    // shows that it was released afterwards.
    EXPECT_EQ(map().reserved.Get(Pos(1, 1)), nullptr);
    EXPECT_EQ(map().GetEntity(Pos(1, 1)), p);
    EXPECT_EQ(map().enemyTargets, std::vector<Tile*>{p});
    EXPECT_EQ(p->anim->name, "down");
    EXPECT_EQ(p->spriteRender->color, Tile::SHOW_COL);
    EXPECT_FALSE(p->depthSorter->lockCol);
    EXPECT_EQ(p->respawnAnim, nullptr);
    EXPECT_EQ(Calls::shakes.back(), (std::pair<int32_t, int32_t>{0, 6}));
}

TEST_F(PlayerTest, DangerCrossesFadeInAfterTheIdleDelayOverCellsThePlayerCouldEnter) {
    Board({"...", ".#.", "..."});
    Player* p = MakePlayer(Pos(1, 0));
    map().dangerMap[Pos(2, 0)] = true;  // open
    map().dangerMap[Pos(1, 1)] = true;  // a wall: never shown
    map().dangerMap[Pos(1, 0)] = true;  // the player's own cell
    // dangerCount must run out before any fading starts, so after the full delay the crosses are
    // still clear. A refusal by Stupid skips this wait by setting the count to 0.
    for (int i = 0; i < Player::DANGER_DELAY; ++i) p->UpdateDangerMap();
    EXPECT_EQ(p->danger[Tile::RIGHT]->renderer->color.a, 0);
    for (int i = 0; i < 9; ++i) p->UpdateDangerMap();
    EXPECT_LT(p->danger[Tile::RIGHT]->renderer->color.a, 1);
    p->UpdateDangerMap();
    EXPECT_EQ(p->danger[Tile::RIGHT]->renderer->color.a, 1) << "ten frames to full";
    EXPECT_EQ(p->dangerOutline[Tile::RIGHT]->renderer->color.a, 1);
    EXPECT_EQ(p->danger[Tile::NONE]->renderer->color.a, 1);
    // Down is marked as dangerous but is a wall, and left is open but carries no danger, so
    // neither cross shows.
    EXPECT_EQ(p->danger[Tile::DOWN]->renderer->color.a, 0);
    EXPECT_EQ(p->danger[Tile::LEFT]->renderer->color.a, 0);

    // A turn hides them and restarts the delay.
    gc->state = GameController::State::ENEMY_TURN;
    p->UpdateDangerMap();
    EXPECT_EQ(p->danger[Tile::RIGHT]->renderer->color, Tile::HIDE_COL);
    EXPECT_EQ(p->dangerCount, Player::DANGER_DELAY);
    EXPECT_EQ(p->dangerFade[Tile::RIGHT], 0);

    // The crosses follow the player.
    gc->state = GameController::State::IDLE;
    Hold({Key::Left});
    ASSERT_TRUE(Turn(p));
    // The crosses sit at board positions of their own and have to be moved along. The player is
    // now on cell 0, so the right cross belongs over cell 1.
    EXPECT_FLOAT_EQ(p->danger[Tile::RIGHT]->node->localPosition.x, p->ToPoint(Tile::RIGHT).x);
}

TEST_F(PlayerTest, OnOilThePlayerSlidesOnWithoutAKeyUntilBlocked) {
    Board({".ooo#"});
    Player* p = MakePlayer(Pos(0, 0));
    Hold({Key::Right});
    ASSERT_TRUE(Turn(p));
    EXPECT_EQ(p->state, State::SLIDING);
    Hold({});
    // No key is down, yet the turn is played: while the player slides, LoadInput supplies the
    // slide's direction.
    ASSERT_TRUE(Turn(p));
    ASSERT_TRUE(Turn(p));
    EXPECT_EQ(p->pos, Pos(3, 0));
    EXPECT_EQ(p->state, State::SLIDING);
    p->LoadInput();
    EXPECT_EQ(p->input, Tile::NONE) << "the wall ends the slide";
    // The one puff comes from the first step, which left the dry cell 0.
    EXPECT_EQ(CountSprites("stepDust"), 1) << "no dust is raised on oil";
}

TEST_F(PlayerTest, LeavingTheLevelHandsTheBodyToTheBalloon) {
    Board({"..."});
    Player* p = MakePlayer(Pos(1, 0));
    // Kept before the call, because ExitLevel takes the pointer away from the player.
    platform::SpriteRenderer* body = p->spriteRender;
    p->ExitLevel();
    EXPECT_EQ(CountSprites("balloon"), 1);
    // The effects list mixes kinds, so the balloon's entry is found by its type.
    const auto lift = std::find_if(gc->gfxs.begin(), gc->gfxs.end(),
                                   [](const auto& g) { return dynamic_cast<BalloonGfx*>(g.get()) != nullptr; });
    ASSERT_NE(lift, gc->gfxs.end()) << "the balloon effect lifts the player away";
    EXPECT_EQ((*lift)->renderer, body);
    EXPECT_EQ(p->spriteRender, nullptr);
    EXPECT_EQ(p->shadowRender, nullptr);
    EXPECT_EQ(p->anim, nullptr);
    EXPECT_TRUE(Asked("player_death_shock"));
    ASSERT_EQ(SoundManager::delayList.size(), 1u);
    EXPECT_EQ(SoundManager::delayList[0].clip, "escape_player");
    EXPECT_EQ(SoundManager::delayList[0].delay, 30);
    // Sprite, shadow and animation are all null by now, so this call checks that a frame runs
    // without them.
    p->Main();  // the win countdown keeps running the player's frame

    // When the lift is over, the body and the balloon go back to the pool.
    const size_t pooled = SpriteObjects::spritePool.size();
    for (int i = 0; i < 80; ++i) gc->UpdateGfx();
    EXPECT_EQ(CountSprites("balloon"), 0);
    // The pool was measured just before the lift played out, so the growth of 2 is the player's
    // body and the balloon; 80 updates are enough to finish the effect.
    EXPECT_EQ(SpriteObjects::spritePool.size(), pooled + 2);
}

}  // namespace
}  // namespace tc
