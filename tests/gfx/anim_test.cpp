/*
 * Steps an Anim by hand, one Main call per frame, and compares the sprite pointer left on the
 * node's renderer with the one expected for that frame. Each test builds a SceneSet of named
 * scenes, starts an Anim on the fixture's node and reads both the picture and public state such as
 * name, frame, tag and active. The picture is read through the node, so a scene change counts only
 * once it reaches the renderer. Anim and Lib keep class-wide state, which the fixture resets after
 * each test.
 */
#include "gfx/anim.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {
namespace {

using platform::Sprite;

// Scenes hold the addresses of these sprites, and tests compare addresses rather than names. As
// fixture members the sprites outlive every Anim and SceneSet, which are locals of the test
// bodies.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        // The log is shared by the whole process, so it is emptied here for tests that count its
        // messages.
        platform::Log::Clear();
        for (int i = 0; i < 6; ++i) sprites[i].name = "s" + std::to_string(i);
        blank.name = "blank";
        node = platform::Node::Create("sprite", &root);
        node->AddRenderer();
    }
    void TearDown() override {
        // Tests assign the static releaseSprite a lambda that captures their locals by reference,
        // so class state must not carry over into the next test.
        Anim::ResetClassState();
        Lib::Reset();
    }

    const Sprite* S(int i) const { return &sprites[i]; }
    const Sprite* shown() const { return node->renderer()->sprite; }

    Sprite sprites[6];
    Sprite blank;
    platform::Node root{"root"};
    platform::Node* node = nullptr;
};

TEST_F(AnimTest, TwoFrameLoopAlternatesEveryFrame) {
    SceneSet set{{"walk", AnimScene({S(0), S(1)})}};
    Anim anim(node, nullptr, &set, "walk");
    EXPECT_EQ(shown(), S(0));
    // The first frame shows once more on the first step after the start.
    std::vector<const Sprite*> seen;
    // Five steps cover the repeated start frame and then two full alternations, so both the wrap
    // from 1 to 0 and the step after it are seen.
    for (int i = 0; i < 5; ++i) {
        anim.Main();
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<const Sprite*>{S(0), S(1), S(0), S(1), S(0)}));
    EXPECT_TRUE(anim.active);
}

TEST_F(AnimTest, SegueScenePlaysOnceThenItsTargetFromTheFirstFrame) {
    SceneSet set{{"spawn", AnimScene({S(0), S(1)}, true, "idle")},
                 {"idle", AnimScene({S(2), S(3), S(4)})}};
    Anim anim(node, nullptr, &set, "spawn");
    std::vector<const Sprite*> seen;
    // Steps 1 and 2 play spawn, step 3 already shows the first frame of idle, and step 6 wraps
    // idle back to S(2). No frame is lost or doubled at the handover.
    for (int i = 0; i < 6; ++i) {
        anim.Main();
        seen.push_back(shown());
    }
    // The segue wins over the loop flag and hands over on the step after the last frame.
    EXPECT_EQ(seen, (std::vector<const Sprite*>{S(0), S(1), S(2), S(3), S(4), S(2)}));
    EXPECT_EQ(anim.name, "idle");
}

TEST_F(AnimTest, SetSceneOfTheRunningNameKeepsItsFrameUnlessSuperseded) {
    SceneSet set{{"walk", AnimScene({S(0), S(1), S(2)})}};
    Anim anim(node, nullptr, &set, "walk");
    anim.Main();
    anim.Main();
    // frame is the index of the next picture, not of the one on screen: after two steps S(1) is
    // shown while frame is 2.
    ASSERT_EQ(anim.frame, 2);
    anim.SetScene("walk");
    EXPECT_EQ(anim.frame, 2);
    EXPECT_EQ(shown(), S(1));
    // The second argument forces a restart even though the name is the same. The first picture
    // appears at once, without waiting for the next Main.
    anim.SetScene("walk", true);
    EXPECT_EQ(anim.frame, 0);
    EXPECT_EQ(shown(), S(0));
}

TEST_F(AnimTest, UnknownSceneLogsAndChangesNothing) {
    SceneSet set{{"walk", AnimScene({S(0), S(1), S(2)})}};
    Anim anim(node, nullptr, &set, "walk");
    anim.Main();
    anim.Main();
    anim.SetScene("fly");
    EXPECT_EQ(anim.name, "walk");
    EXPECT_EQ(anim.frame, 2);
    EXPECT_EQ(shown(), S(1));
    EXPECT_EQ(platform::Log::Count("anim scene not found: fly"), 1u);

    // Without a scene set there is nothing to play, and stepping is harmless.
    Anim bare(node, nullptr, nullptr, "walk");
    bare.SetScene("walk");
    bare.Main();
    // A null scene set leaves scene null, yet the Anim stays active: having nothing to play does
    // not count as finishing.
    EXPECT_EQ(bare.scene, nullptr);
    EXPECT_TRUE(bare.active);
}

// With loop off and destroyOnFinish set, a longer scene would end after its last frame. A single
// frame has no step past its end, so 20 steps leave it active and nothing is released.
TEST_F(AnimTest, OneFrameSceneNeverChangesAndNeverFinishes) {
    int released = 0;
    Anim::releaseSprite = [&](platform::Node*, DepthSorter*) { ++released; };
    SceneSet set{{"idle", AnimScene({S(3)}, false)}};
    Anim anim(node, nullptr, &set, "idle");
    anim.destroyOnFinish = true;
    for (int i = 0; i < 20; ++i) anim.Main();
    EXPECT_EQ(shown(), S(3));
    EXPECT_TRUE(anim.active);
    EXPECT_EQ(released, 0);
}

// Both flags make the Anim inactive at the end of the scene, but destroyOnFinish alone also
// releases the sprite. With neither flag the Anim stays active and holds its last picture.
TEST_F(AnimTest, NonLoopingSceneEndsByItsFinishFlags) {
    struct Case {
        const char* what;
        bool destroyOnFinish, destroyAnimOnFinish;
        bool activeAfter;
        int releases;
    };
    const Case cases[] = {
        {"neither", false, false, true, 0},
        {"destroyAnimOnFinish", false, true, false, 0},
        {"destroyOnFinish", true, false, false, 1},
    };
    // There is no DepthSorter at this address. The test merely checks that the pointer given to
    // the constructor reaches releaseSprite unchanged.
    auto* sorter = reinterpret_cast<DepthSorter*>(0x1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<platform::Node*, DepthSorter*>> released;
        // Recording the call in place of a real release leaves the shared node intact for the next
        // case. The lambda is assigned anew per case because the vector it captures lives for one
        // pass of the loop.
        Anim::releaseSprite = [&](platform::Node* n, DepthSorter* d) { released.emplace_back(n, d); };
        SceneSet set{{"bang", AnimScene({S(0), S(1), S(2)}, false)}};
        Anim anim(node, sorter, &set, "bang");
        anim.destroyOnFinish = c.destroyOnFinish;
        anim.destroyAnimOnFinish = c.destroyAnimOnFinish;
        // Three steps show S(0), S(1) and S(2). The end is noticed on the fourth, so the last
        // frame gets its full time on screen.
        for (int i = 0; i < 3; ++i) anim.Main();
        EXPECT_TRUE(anim.active) << "still on its last frame";
        // The first of these steps finishes the scene; the other four prove that a finished Anim
        // does not release its sprite again.
        for (int i = 0; i < 5; ++i) anim.Main();
        EXPECT_EQ(anim.active, c.activeAfter);
        EXPECT_EQ(shown(), S(2));
        ASSERT_EQ(released.size(), static_cast<size_t>(c.releases));
        if (c.releases) {
            EXPECT_EQ(released[0].first, node);
            EXPECT_EQ(released[0].second, sorter);
        }
    }
}

// No releaseSprite is assigned here, so the built-in behaviour runs: the third step, one past the
// two frames, destroys the node itself.
TEST_F(AnimTest, FinishedTemporaryAnimationDestroysItsNodeByDefault) {
    SceneSet set{{"bang", AnimScene({S(0), S(1)}, false)}};
    Anim anim(node, nullptr, &set, "bang");
    anim.destroyOnFinish = true;
    for (int i = 0; i < 3; ++i) anim.Main();
    EXPECT_FALSE(anim.active);
    EXPECT_TRUE(node->destroyed());
}

TEST_F(AnimTest, HideDelayFourHidesThreeFramesThenShowsAndAdvances) {
    SceneSet set{{"walk", AnimScene({S(0), S(1), S(2)})}};
    Anim anim(node, nullptr, &set, "walk");
    anim.Main();  // frame 0 shown, next is 1
    // A delay of n hides n - 1 steps, because the step that brings the count to 0 already shows
    // the sprite: 4 gives three hidden steps and a visible fourth.
    anim.hideDelay = 4;
    for (int i = 0; i < 3; ++i) {
        anim.Main();
        EXPECT_EQ(node->renderer()->color.a, 0.f) << "step " << i;
        // Hiding works through the colour's alpha and leaves the sprite in place. The scene also
        // stands still meanwhile, so the fourth step goes on with S(1) and skips nothing.
        EXPECT_EQ(shown(), S(0));
    }
    anim.Main();
    EXPECT_EQ(node->renderer()->color, platform::Color::White());
    EXPECT_EQ(shown(), S(1));
    EXPECT_EQ(anim.hideDelay, 0);
}

TEST_F(AnimTest, DelaySceneShowsBlankThenPlaysFromTheFirstFrame) {
    auto lib = std::make_unique<Lib>();
    lib->blank = &blank;
    // The blank picture comes from the library, so inst has to be set before DelayScene is called.
    Lib::inst = lib.get();
    SceneSet set{{"idle", AnimScene(S(5))}, {"in", AnimScene({S(0), S(1), S(2)}, true, "idle")}};
    Anim anim(node, nullptr, &set, "idle");
    anim.DelayScene(25, "in");
    EXPECT_EQ(shown(), &blank);
    // Blank shows at once and stays for all 25 steps; step 26 shows S(0) without the repeat that a
    // plain start has.
    for (int i = 0; i < 25; ++i) {
        anim.Main();
        ASSERT_EQ(shown(), &blank) << "step " << i;
    }
    anim.Main();
    EXPECT_EQ(shown(), S(0));
    anim.Main();
    EXPECT_EQ(shown(), S(1));
}

// The mirror is keyed to frame 0 alone, so frames 1 and 2 must inherit it. Leaving for a scene
// without a transform has to put the rotation back to identity.
TEST_F(AnimTest, MirroredSceneStaysMirroredAndOverrideWinsOnEveryFrame) {
    const Trans mirror{platform::Rotation::MirrorX(), {1, 1, 1}};
    SceneSet set{{"right", AnimScene({S(0), S(1), S(2)}, true, {}, {}, {{{0, mirror}}})},
                 {"left", AnimScene({S(0), S(1), S(2)})}};
    Anim anim(node, nullptr, &set, "left");
    anim.SetScene("right");
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(node->localRotation.mirrored) << "step " << i;
        anim.Main();
    }
    anim.SetScene("left");
    EXPECT_EQ(node->localRotation, platform::Rotation::Identity());

    const Trans turned{platform::Rotation::Z(90), {2, 2, 1}};
    // An explicit transform must beat the scene's own, above all on frame 0, where the mirror
    // would otherwise be applied again. Four checks cover the start and one pass through the
    // frames.
    anim.SetScene("right", false, {}, turned);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(node->localRotation, platform::Rotation::Z(90)) << "step " << i;
        EXPECT_EQ(node->localScale, (platform::Vec3{2, 2, 1}));
        anim.Main();
    }
}

TEST_F(AnimTest, TagComesFromTheSceneUnlessGivenAndSurvivesTheSegue) {
    SceneSet set{{"a", AnimScene({S(0), S(1)}, true, "b", "hop")}, {"b", AnimScene({S(2), S(3)}, true, {}, "rest")}};
    Anim anim(node, nullptr, &set, "a");
    EXPECT_EQ(anim.tag, "hop");
    // The third step takes the segue into b, whose own tag is "rest". The tag of the scene that
    // was asked for stays, so "hop" is still expected.
    for (int i = 0; i < 3; ++i) anim.Main();
    EXPECT_EQ(anim.name, "b");
    EXPECT_EQ(anim.tag, "hop");
    anim.SetScene("a", true, "mine");
    EXPECT_EQ(anim.tag, "mine");
}

}  // namespace
}  // namespace tc
