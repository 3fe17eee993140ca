/*
 * Steps easing curves and sprite effects through their frames and checks the positions, colours,
 * depth offsets and final fate of the sprites. The curve tests call the functions directly with
 * time, start, change and duration; the others run on a fixture with a controller and a 10 x 10
 * board. An effect is either stepped by its own Main or put on gc->gfxs and driven by UpdateGfx.
 * On that list an effect that finishes goes inactive in one walk and is killed and dropped by the
 * next, so tests make one more call after the end. Process-wide state is reset around each fixture
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/map.h"
#include "board/tile.h"
#include "core/rng.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "gfx/anim.h"
#include "gfx/balloon.h"
#include "gfx/depth_sorter.h"
#include "gfx/ease.h"
#include "gfx/gfx.h"
#include "gfx/score_gfx.h"
#include "platform/log.h"

namespace tc {
namespace {

using platform::Vec3;

// --- ease curves ---

struct CurveCase {
    const char* name;
    Easing::Func f;
    double at0, atQuarter, atHalf, atEnd;  // b = 2, c = 8, d = 4
};

TEST(EasingCurves, TheCurvesTheEffectsUseGiveTheirValues) {
    const CurveCase cases[] = {
        {"Linear", &Easing::Linear, 2, 4, 6, 10},
        // Out to half the change at the midpoint, back home at the end.
        {"Nope", &Easing::Nope, 2, 4, 6, 2},
        // The whole change at a quarter of the time, then a straight fall back.
        {"Stab", &Easing::Stab, 2, 10, 6, 2},
        {"QuadEaseInOut", &Easing::QuadEaseInOut, 2, 3, 6, 10},
        {"CubicEaseIn", &Easing::CubicEaseIn, 2, 2.125, 3, 10},
        {"CubicEaseOut", &Easing::CubicEaseOut, 2, 6.625, 9, 10},
        {"QuintEaseIn", &Easing::QuintEaseIn, 2, 2.0078125, 2.25, 10},
        // Overshoots the change before settling.
        {"BackEaseOut", &Easing::BackEaseOut, 2, 8.5392775, 10.70158, 10},
    };
    for (const CurveCase& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_NEAR(k.f(0, 2, 8, 4), k.at0, 1e-9);
        // Time 1 of 4 is a quarter of the way: CubicEaseIn gives 2 + 8 * (1/4)^3 = 2.125, and
        // Linear gives 2 + 8/4 = 4.
        EXPECT_NEAR(k.f(1, 2, 8, 4), k.atQuarter, 1e-9);
        EXPECT_NEAR(k.f(2, 2, 8, 4), k.atHalf, 1e-9);
        EXPECT_NEAR(k.f(4, 2, 8, 4), k.atEnd, 1e-9);
    }
}

TEST(EasingCurves, EveryFamilyRunsFromItsStartToItsEndThroughTheMiddleWhenSymmetric) {
    struct Family {
        const char* name;
        // The initialisers below follow this order. All four have the same type, so a swapped pair
        // would still compile and only show up as failed checks.
        Easing::Func out, in, inOut, outIn;
    };
    const Family families[] = {
        {"Expo", &Easing::ExpoEaseOut, &Easing::ExpoEaseIn, &Easing::ExpoEaseInOut, &Easing::ExpoEaseOutIn},
        {"Circ", &Easing::CircEaseOut, &Easing::CircEaseIn, &Easing::CircEaseInOut, &Easing::CircEaseOutIn},
        {"Quad", &Easing::QuadEaseOut, &Easing::QuadEaseIn, &Easing::QuadEaseInOut, &Easing::QuadEaseOutIn},
        {"Sine", &Easing::SineEaseOut, &Easing::SineEaseIn, &Easing::SineEaseInOut, &Easing::SineEaseOutIn},
        {"Cubic", &Easing::CubicEaseOut, &Easing::CubicEaseIn, &Easing::CubicEaseInOut,
         &Easing::CubicEaseOutIn},
        {"Quart", &Easing::QuartEaseOut, &Easing::QuartEaseIn, &Easing::QuartEaseInOut,
         &Easing::QuartEaseOutIn},
        {"Quint", &Easing::QuintEaseOut, &Easing::QuintEaseIn, &Easing::QuintEaseInOut,
         &Easing::QuintEaseOutIn},
        {"Elastic", &Easing::ElasticEaseOut, &Easing::ElasticEaseIn, &Easing::ElasticEaseInOut,
         &Easing::ElasticEaseOutIn},
        {"Bounce", &Easing::BounceEaseOut, &Easing::BounceEaseIn, &Easing::BounceEaseInOut,
         &Easing::BounceEaseOutIn},
        {"Back", &Easing::BackEaseOut, &Easing::BackEaseIn, &Easing::BackEaseInOut, &Easing::BackEaseOutIn},
    };
    // An odd frame count, so the midpoint falls between frames.
    const double b = -3, c = 10, d = 7;
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        // All four variants must start at -3 and reach -3 + 10 = 7 at time 7, overshooting ones
        // included.
        for (Easing::Func e : {f.out, f.in, f.inOut, f.outIn}) {
            EXPECT_NEAR(e(0, b, c, d), b, 1e-9);
            EXPECT_NEAR(e(d, b, c, d), b + c, 1e-9);
        }
        // Only the two-sided curves have a fixed midpoint: time 3.5 gives -3 + 5 = 2. Plain Out
        // and In curves are ahead of or behind it there.
        EXPECT_NEAR(f.inOut(d / 2, b, c, d), b + c / 2, 1e-9);
        EXPECT_NEAR(f.outIn(d / 2, b, c, d), b + c / 2, 1e-9);
        // OutIn is the Out curve squeezed into the first half of the change.
        EXPECT_NEAR(f.outIn(d / 4, b, c, d), f.out(d / 2, b, c / 2, d), 1e-9);
        // The second half is the In curve begun at half the change: time 5.25 here equals In at
        // time 3.5, starting from 2 with a change of 5.
        EXPECT_NEAR(f.outIn(3 * d / 4, b, c, d), f.in(d / 2, b + c / 2, c / 2, d), 1e-9);
    }
}

// --- the board fixture: a controller with a 10 x 10 board and the camera over it ---

class BoardEffects : public ::testing::Test {
  protected:
    void SetUp() override {
        // Runs before the controller is built, so that it starts from clean process-wide state and
        // not from what an earlier test left.
        ResetProcessState();
        platform::Log::SetEcho(false);
        // The middle of the board: ten cells of 16 units make 160 on each axis.
        stage.camera.position = {80, 80, 0};
        gc = std::make_unique<GameController>(stage);
        gc->map = std::make_unique<Map>(10, 10);
    }
    void TearDown() override {
        // The controller goes first, while the process-wide state it was using is still in place.
        gc.reset();
        ResetProcessState();
    }
    // A depth-sorted sprite at p with depth offset z; its depth entry is DepthSorter::last.
    platform::SpriteRenderer* MakeSprite(const std::string& name, Vec3 p = {40.05f, 96.05f, 0}, float z = 0) {
        platform::SpriteRenderer* r = gc->CreateSpriteObj(&sprite, p, "tile", name, nullptr, true);
        // The next sprite made replaces DepthSorter::last, so a test that needs this entry later
        // must copy the pointer before it creates another sprite.
        DepthSorter::last->zPos = z;
        return r;
    }
    bool Pooled(const platform::SpriteRenderer* r) const {
        // Compares pointers, so it tells whether this very renderer was given back, not one like
        // it.
        return std::find(GameController::spritePool.begin(), GameController::spritePool.end(), r) !=
               GameController::spritePool.end();
    }

    platform::Sprite sprite;
    platform::Stage stage;
    // Declared after the stage it refers to, so it would also be destroyed before the stage if
    // TearDown had not already released it.
    std::unique_ptr<GameController> gc;
};

// --- ease effect ---

TEST_F(BoardEffects, AGlideMovesATileSpriteToTheNextCellAndLandsOnItsAnchor) {
    Tile* t = gc->map->Make<Tile>("Skeleton", 2, 3, "entity");
    const Vec3 from = t->ToPoint(Tile::NONE), to = t->ToPoint(Tile::RIGHT);
    t->gfx = std::make_shared<EaseGfx>(t->spriteObj, from, to, &Easing::Linear, 3);
    EXPECT_EQ(t->spriteObj->localPosition, from);

    // The tile's owner runs the ease while it is active.
    std::vector<Vec3> seen;
    // The count is a guard: an ease that never went inactive would stop at ten steps and fail the
    // size check instead of hanging the test.
    while (t->gfx->active && seen.size() < 10) {
        t->gfx->Main();
        seen.push_back(t->spriteObj->localPosition);
    }
    // A duration of 3 takes exactly three calls. The first one already moves the sprite by a
    // third, and the one that lands also clears active.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0].x, from.x + 16.f / 3, 1e-4);
    EXPECT_NEAR(seen[1].x, from.x + 32.f / 3, 1e-4);
    for (const Vec3& p : seen) EXPECT_EQ(p.y, from.y);
    // Compared exactly, unlike the steps between: the sprite must end on the anchor with no
    // rounding error left to build up over many moves.
    EXPECT_EQ(seen[2], to);
}

TEST_F(BoardEffects, BumpsAndStabsComeBackExactlyWhereTheyBegan) {
    struct Case {
        const char* name;
        Easing::Func ease;
        float first, second;  // fraction of the way after frames 1 and 2
    };
    // Three frames read the curves at 1/3 and 2/3 of the time. Those lie equally far from Nope's
    // turning point, so both give 1/3. Stab is past its peak at a quarter and already falling,
    // giving 1 - 1/3 and then 1 - 2/3.
    const Case cases[] = {{"Nope", &Easing::Nope, 1.f / 3, 1.f / 3},
                          {"Stab", &Easing::Stab, 2.f / 3, 1.f / 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Tile* t = gc->map->Make<Tile>("Skeleton", 4, 4, "entity");
        const Vec3 from = t->ToPoint(Tile::NONE), toward = t->ToPoint(Tile::DOWN);
        EaseGfx ease(t->spriteObj, from, toward, k.ease, 3);
        ease.Main();
        // Down is towards smaller y. For Stab the first frame is 16 * 2/3, about 10.67 units below
        // the start.
        EXPECT_NEAR(t->spriteObj->localPosition.y, from.y - 16 * k.first, 1e-4);
        ease.Main();
        EXPECT_NEAR(t->spriteObj->localPosition.y, from.y - 16 * k.second, 1e-4);
        EXPECT_TRUE(ease.active);
        ease.Main();
        EXPECT_FALSE(ease.active);
        EXPECT_EQ(t->spriteObj->localPosition, from);

        // Done: a further step reports the end and leaves the sprite alone.
        t->spriteObj->localPosition = {99, 99, 0};
        EXPECT_TRUE(ease.UpdateMove());
        EXPECT_EQ(t->spriteObj->localPosition, Vec3(99, 99, 0));
    }
}

TEST_F(BoardEffects, AnEaseWithoutAStartScalesOrTurnsFromWhereTheObjectIs) {
    platform::Node* node = platform::Node::Create("panel", gc->overlayAnchor);
    node->localPosition = {5, 6, 0};

    EaseGfx shrink(node, {0, 0, 1}, &Easing::CubicEaseIn, 2, EaseGfx::Transit::SCALE);
    // Without a start argument the ease takes it from the property it will change, here the scale,
    // when it is constructed.
    EXPECT_EQ(shrink.start, Vec3(1, 1, 1));
    shrink.Main();
    // Frame 1 of 2 is half the time, where the cubic has done (1/2)^3 = 1/8 of the change from 1
    // to 0, leaving 0.875.
    EXPECT_FLOAT_EQ(node->localScale.x, 0.875f);
    EXPECT_FLOAT_EQ(node->localScale.y, 0.875f);
    shrink.Main();
    EXPECT_EQ(node->localScale, Vec3(0, 0, 1));
    // A scale ease must leave the position alone; the two share one class and differ only by the
    // Transit value.
    EXPECT_EQ(node->localPosition, Vec3(5, 6, 0));

    // Set before the ease is built, since that is when the starting angle is read. Halfway from 30
    // to 90 is then 60.
    node->localRotation = platform::Rotation::Z(30);
    EaseGfx turn(node, {0, 0, 90}, &Easing::Linear, 2, EaseGfx::Transit::ROTATION);
    turn.Main();
    EXPECT_FLOAT_EQ(node->localRotation.degrees, 60);
    EXPECT_FALSE(node->localRotation.mirrored);
    turn.Main();
    EXPECT_EQ(node->localRotation, platform::Rotation::Z(90));
}

// --- rise ---

TEST_F(BoardEffects, ARiseWaitsThenRisesIntoPlaceAndIsWholeOnceKilled) {
    const Vec3 cell{40.05f, 96.05f, 0};
    platform::SpriteRenderer* r = MakeSprite("floor", cell, Tile::FLAT_Z);
    DepthSorter* ds = DepthSorter::last;
    r->color = {0.5f, 0.6f, 0.7f, 1};
    gc->gfxs.push_back(std::make_shared<RiseGfx>(r, ds, 2));
    // Construction alone already hides the sprite and lowers it by one cell, so it cannot flash at
    // its final place during the wait.
    EXPECT_EQ(r->node->localPosition, cell - Vec3(0, 16, 0));
    EXPECT_EQ(r->color.a, 0);

    // The delay of 2 uses up two walks in which nothing moves.
    for (int i = 0; i < 2; ++i) {
        gc->UpdateGfx();
        EXPECT_EQ(r->node->localPosition, cell - Vec3(0, 16, 0)) << i;
    }
    // What is left of the 16 unit drop after one and two thirds of the rise.
    const float drops[] = {32.f / 3, 16.f / 3};
    for (int k = 0; k < 2; ++k) {
        gc->UpdateGfx();
        EXPECT_NEAR(r->node->localPosition.y, cell.y - drops[k], 1e-4) << k;
        // The depth offset sinks by the same amount as the sprite. A lower y brings a sprite
        // forward in the draw order and a smaller offset sends it back, so the two changes work
        // against each other while the tile rises.
        EXPECT_NEAR(ds->zPos, Tile::FLAT_Z - drops[k], 1e-4) << k;
        EXPECT_NEAR(r->color.a, (k + 1) / 3.f, 1e-6) << k;
    }
    gc->UpdateGfx();  // ends
    ASSERT_EQ(gc->gfxs.size(), 1u);
    gc->UpdateGfx();  // the walk kills it
    EXPECT_TRUE(gc->gfxs.empty());
    // The tile must be back to its exact place and original colour, because it stays on the board
    // as ordinary floor.
    EXPECT_EQ(r->node->localPosition, cell);
    EXPECT_FLOAT_EQ(ds->zPos, Tile::FLAT_Z);
    EXPECT_EQ(r->color, platform::Color(0.5f, 0.6f, 0.7f, 1));
    // The effect only borrowed the sprite, so its end neither destroys nor pools it.
    EXPECT_FALSE(r->node->destroyed());
    EXPECT_FALSE(Pooled(r));
}

TEST_F(BoardEffects, ARiseWhoseSpriteWasDestroyedWhileItWaitedEndsQuietly) {
    platform::SpriteRenderer* r = MakeSprite("wall");
    // Copied now because the flush below frees the object, while the log line is still matched by
    // its name.
    const std::string name = r->node->name();
    gc->gfxs.push_back(std::make_shared<RiseGfx>(r, DepthSorter::last, 1));
    gc->DestroySpriteObj(r, DepthSorter::last, false);
    stage.FlushDestroyed();  // the object is freed

    gc->UpdateGfx();  // still waiting
    // With a delay of 1 the first walk only waits, so the loss is not reported yet. The second
    // walk logs it once and ends the effect, and the third drops it.
    EXPECT_FALSE(platform::Log::Contains("Transform destroyed?"));
    gc->UpdateGfx();
    EXPECT_EQ(platform::Log::Count("Transform destroyed? " + name), 1u);
    gc->UpdateGfx();
    EXPECT_TRUE(gc->gfxs.empty());
}

// --- balloon ---

TEST_F(BoardEffects, ABalloonBobsUpThenLiftsAwayFadingWithTheBalloonAbove) {
    platform::Sprite idle, lift;
    // The animations below keep a pointer to this set, so it has to outlive them.
    const SceneSet scenes{{"idle", AnimScene(&idle)}, {"lift", AnimScene(&lift)}};
    const Vec3 start{40.05f, 96.05f, 0};
    platform::SpriteRenderer* body = MakeSprite("player", start, Tile::OBJ_Z);
    DepthSorter* bodyDs = DepthSorter::last;
    platform::SpriteRenderer* balloon = MakeSprite("balloon", start, Tile::OBJ_Z);
    DepthSorter* balloonDs = DepthSorter::last;
    Anim bodyAnim(body->node, bodyDs, &scenes, "idle");
    Anim balloonAnim(balloon->node, balloonDs, &scenes, "idle");
    gc->gfxs.push_back(
        std::make_shared<BalloonGfx>(body, balloon, bodyDs, balloonDs, &bodyAnim, &balloonAnim, "lift"));
    // Locked entries are skipped when the sorter applies lighting, so the colour and fade set by
    // the effect are not overwritten.
    EXPECT_TRUE(bodyDs->lockCol);
    EXPECT_TRUE(balloonDs->lockCol);

    auto expectBalloonAbove = [&](int frame) {
        const Vec3 p = body->node->localPosition;
        EXPECT_EQ(balloon->node->localPosition, Vec3(p.x, p.y + 28, p.z)) << frame;
        // The body's offset grows by as much as it has risen, while the balloon's stays at OBJ_Z +
        // 28 for the whole flight.
        EXPECT_FLOAT_EQ(bodyDs->zPos, Tile::OBJ_Z + (p.y - start.y)) << frame;
        EXPECT_FLOAT_EQ(balloonDs->zPos, Tile::OBJ_Z + 28) << frame;
        // On the pixel grid, plus the cell offset.
        EXPECT_NEAR(p.y - 0.05f, std::round(p.y - 0.05f), 1e-4) << frame;
    };

    float highest = 0;
    // The bob takes 29 frames. It goes past 16 units on the way and settles at exactly 16, fully
    // opaque throughout.
    for (int frame = 1; frame <= 29; ++frame) {
        gc->UpdateGfx();
        expectBalloonAbove(frame);
        highest = std::max(highest, body->node->localPosition.y - start.y);
        EXPECT_EQ(body->color.a, 1) << frame;
    }
    EXPECT_GT(highest, 16);  // the bob overshoots a little
    EXPECT_FLOAT_EQ(body->node->localPosition.y, start.y + 16);
    EXPECT_EQ(bodyAnim.name, "idle");

    // The turn to leaving draws nothing new but starts the lift scene.
    const Vec3 held = body->node->localPosition;
    gc->UpdateGfx();
    EXPECT_EQ(body->node->localPosition, held);
    EXPECT_EQ(bodyAnim.name, "lift");

    float lastY = held.y, lastAlpha = 1;
    for (int frame = 31; frame <= 47; ++frame) {
        gc->UpdateGfx();
        expectBalloonAbove(frame);
        // Heights are snapped to whole pixels, so two frames may share one and equality is
        // allowed. Alpha is not snapped and must fall on every frame.
        EXPECT_GE(body->node->localPosition.y, lastY) << frame;
        EXPECT_LT(body->color.a, lastAlpha) << frame;
        EXPECT_EQ(balloon->color, body->color) << frame;
        lastY = body->node->localPosition.y;
        lastAlpha = body->color.a;
    }
    EXPECT_GT(lastY, start.y + 16 + 50);
    EXPECT_LE(lastY, start.y + 16 + 100);

    // The effect ends here but still holds both sprites; the walk after this one gives them back
    // to the pool.
    gc->UpdateGfx();  // frame 48: gone
    ASSERT_EQ(gc->gfxs.size(), 1u);
    EXPECT_FALSE(gc->gfxs[0]->active);
    gc->UpdateGfx();
    EXPECT_TRUE(gc->gfxs.empty());
    EXPECT_TRUE(Pooled(body));
    EXPECT_TRUE(Pooled(balloon));
    // The animations belong to the test and the effect has only pointers to them, yet its end must
    // stop them too, since their sprites are now free for reuse.
    EXPECT_FALSE(bodyAnim.active);
    EXPECT_FALSE(balloonAnim.active);
}

// --- room number ---

class RoomNumber : public BoardEffects {
  protected:
    void SetUp() override {
        // The override replaces the base version, so it has to be called by hand or there would be
        // no controller to make the digit sprites.
        BoardEffects::SetUp();
        for (int k = 0; k < 10; ++k) {
            // The name is the digit itself, which lets Shown read the number back from the
            // sprites.
            digitArt[k].name = std::to_string(k);
            digitArt[k].w = 6;
            // Pushed in order, so the index in digits equals the digit it shows.
            digits.push_back(&digitArt[k]);
        }
    }
    static std::string Shown(const ScoreGfx& s) {
        std::string out;
        for (const platform::SpriteRenderer* r : s.renderers) out += r->sprite->name;
        return out;
    }

    platform::Sprite digitArt[10];
    ScoreGfx::Sprites digits;
};

TEST_F(RoomNumber, ShowsTheValuePaddedAndCutAndCentred) {
    struct Case {
        int32_t value, maxDigits, minDigits;
        const char* shown;
    };
    // Too many digits are cut at the end, so 1234 with at most 3 shows its leading 123. Too few
    // are padded with zeros in front, so 5 with at least 2 shows 05.
    const Case cases[] = {{7, 3, 1, "7"}, {1234, 3, 1, "123"}, {5, 3, 2, "05"}, {42, 2, 1, "42"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        ScoreGfx s({100, 50, 0}, digits, k.value, k.maxDigits, k.minDigits, 1);
        EXPECT_EQ(Shown(s), k.shown);
        EXPECT_TRUE(s.active);
        for (const platform::SpriteRenderer* r : s.renderers) {
            // Searching backwards from position 0 can only match at the start, so this tests for a
            // prefix.
            EXPECT_EQ(r->node->name().rfind("scoreGfx", 0), 0u);
            EXPECT_EQ(r->sortingLayer, "tile");
        }
        s.Kill(true);
    }

    // Two digits 6 wide with one unit between them sit 3.5 either side of the centre.
    ScoreGfx two({100, 50, 2}, digits, 42, 3, 1, 1);
    ASSERT_EQ(two.renderers.size(), 2u);
    EXPECT_EQ(two.renderers[0]->node->localPosition, Vec3(96.5f, 50, 2));
    EXPECT_EQ(two.renderers[1]->node->localPosition, Vec3(103.5f, 50, 2));
    // The name includes the digit the sprite shows, here the 4 of 42.
    EXPECT_EQ(two.renderers[0]->node->name().rfind("scoreGfx4-sc", 0), 0u);
}

TEST_F(RoomNumber, FadesOutInSixStepsOnceToldAndGivesItsDigitsBack) {
    auto owned = std::make_shared<ScoreGfx>(Vec3{100, 50, 0}, digits, 12, 3, 1, 1);
    // The reference stays valid after the list drops the number because owned still holds it.
    ScoreGfx& s = *owned;
    s.SetColor({1, 0.8f, 0.2f, 1});
    gc->gfxs.push_back(owned);
    // Until fade is set the number stays fully visible, however many walks pass.
    for (int i = 0; i < 5; ++i) gc->UpdateGfx();
    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.renderers[0]->color.a, 1);

    s.fade = true;  // the gate has gone
    const float steps[] = {0.8f, 0.6f, 0.4f, 0.2f};
    for (float a : steps) {
        gc->UpdateGfx();
        for (const platform::SpriteRenderer* r : s.renderers) {
            EXPECT_NEAR(r->color.a, a, 1e-5);
            EXPECT_FLOAT_EQ(r->color.g, 0.8f);  // keeps its colour
        }
    }
    gc->UpdateGfx();
    // Five float steps of 0.2 do not quite reach zero. Alpha is tested before it is lowered, so
    // this sliver allows a sixth step down to about -0.2, and only the seventh walk finds it used
    // up and ends the effect.
    EXPECT_GT(s.alpha, 0);  // single precision leaves a sliver
    EXPECT_LT(s.alpha, 1e-5);
    gc->UpdateGfx();
    EXPECT_LT(s.renderers[0]->color.a, 0);
    EXPECT_TRUE(s.active);
    gc->UpdateGfx();
    EXPECT_FALSE(s.active);

    // Both lists are copied before the walk that kills the number, so the checks do not depend on
    // what the kill leaves in them.
    const std::vector<platform::SpriteRenderer*> shown = s.renderers;
    const std::vector<DepthSorter*> entries = s.depthSorters;
    gc->UpdateGfx();
    EXPECT_TRUE(gc->gfxs.empty());
    for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_TRUE(Pooled(shown[k]));
        EXPECT_FALSE(entries[k]->active);
    }
}

// --- every listed kind ends and leaves the controller's list ---

TEST_F(BoardEffects, EveryListedEffectEndsAndTheWalkDropsItWithItsSpriteWhereItBelongs) {
    // Gives all 100 cells a floor tile, so there are no gaps in the board under the moving
    // effects.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) gc->map->tiles[Pos(x, y)] = gc->map->Make<Tile>("Floor", x, y, "tile");
    // A fixed seed makes random draws, and so the frame counts, the same on each run.
    Rng::Init(77);

    // KEPT means neither pooled nor destroyed; the other two exclude each other. The two checks at
    // the end of the loop tell all three apart.
    enum class Fate { KEPT, POOLED, DESTROYED };
    struct Case {
        const char* name;
        Fate fate;
        std::function<std::shared_ptr<Gfx>(platform::SpriteRenderer*, DepthSorter*)> make;
    };
    platform::Sprite balloonArt;
    const Case cases[] = {
        {"fade out", Fate::DESTROYED,
         [](auto* r, auto* ds) { return std::make_shared<FadeGfx>(r, ds, 1.f, 0.f, 3, 0, true); }},
        {"fade in", Fate::KEPT,
         [](auto* r, auto* ds) { return std::make_shared<FadeGfx>(r, ds, 0.f, 1.f, 6, 4, false); }},
        {"rise", Fate::KEPT, [](auto* r, auto* ds) { return std::make_shared<RiseGfx>(r, ds, 3); }},
        {"spawn hop", Fate::KEPT, [](auto* r, auto* ds) { return std::make_shared<SpawnGfx>(r, ds); }},
        {"debris", Fate::POOLED,
         [](auto* r, auto* ds) {
             return std::make_shared<DebrisGfx>(r, ds, Vec3(72, 72, 0), Vec3(0.5f, 0.5f, -3), Vec3(4, 2, 0));
         }},
        {"leaf", Fate::POOLED,
         [](auto* r, auto* ds) { return std::make_shared<LeafDebrisGfx>(r, ds, Vec3(72, 72, -10)); }},
        {"balloon", Fate::POOLED,
         [&](auto* r, auto* ds) {
             platform::SpriteRenderer* b =
                 gc->CreateSpriteObj(&balloonArt, {}, "tile", "balloon", nullptr, true);
             // Creating the balloon has just moved DepthSorter::last on to it, while ds still
             // names the body's entry. The null pointers show that the effect also runs without
             // animations.
             return std::make_shared<BalloonGfx>(r, b, ds, DepthSorter::last, nullptr, nullptr, "lift");
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        platform::SpriteRenderer* r = MakeSprite(k.name);
        std::shared_ptr<Gfx> g = k.make(r, DepthSorter::last);
        // The local pointer keeps the effect alive after the list lets go of it, so that active
        // can still be read.
        gc->gfxs.push_back(g);
        int frames = 0;
        // The limit stops an effect that never ends from hanging the run. For scale, a rise
        // delayed by 3 takes 7 walks: 3 waiting, 2 moving, 1 ending and 1 dropping it.
        while (!gc->gfxs.empty() && frames < 200) {
            gc->UpdateGfx();
            ++frames;
        }
        EXPECT_TRUE(gc->gfxs.empty());
        EXPECT_FALSE(g->active);
        EXPECT_LT(frames, 100);
        EXPECT_EQ(Pooled(r), k.fate == Fate::POOLED);
        // The stage is not flushed in this test, so a destroyed node still exists and can be asked
        // about its state.
        EXPECT_EQ(r->node->destroyed(), k.fate == Fate::DESTROYED);
    }
}

}  // namespace
}  // namespace tc
