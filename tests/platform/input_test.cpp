/*
 * Drives the input state through simulated frames. Setters record what a device reports, getters
 * are asked within the same frame, and BeginFrame then drops the press and release edges, the
 * typed text and the ended touches while held state stays. Where BeginFrame stands therefore
 * decides what the checks after it may see. Tests that need an Input build their own, so nothing
 * carries over between them.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform {
namespace {

TEST(Input, KeyEdgesLastOneFrame) {
    Input in;
    in.SetKey(Key::Right, true);
    EXPECT_TRUE(in.GetKeyDown(Key::Right));
    EXPECT_TRUE(in.GetKey(Key::Right));
    EXPECT_FALSE(in.GetKeyUp(Key::Right));

    // From here on the key is held from an earlier frame, so GetKey must stay true while
    // GetKeyDown needs a real change from up to down.
    in.BeginFrame();
    in.SetKey(Key::Right, true);  // a key repeat is no new press
    EXPECT_FALSE(in.GetKeyDown(Key::Right));
    EXPECT_TRUE(in.GetKey(Key::Right));

    in.BeginFrame();
    in.SetKey(Key::Right, false);
    EXPECT_TRUE(in.GetKeyUp(Key::Right));
    EXPECT_FALSE(in.GetKey(Key::Right));
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyUp(Key::Right));

    // Pressed and released between two frames: the press is still seen once.
    in.SetKey(Key::Space, true);
    in.SetKey(Key::Space, false);
    // Both edges are stored apart from the held state. Working them out by comparing the held
    // state at two frame starts would miss this tap, since the key is up at both.
    EXPECT_TRUE(in.GetKeyDown(Key::Space));
    EXPECT_TRUE(in.GetKeyUp(Key::Space));
    EXPECT_FALSE(in.GetKey(Key::Space));
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyDown(Key::Space));

    // Unknown and out-of-range keys read nothing and change nothing.
    in.SetKey(Key::Unknown, true);
    EXPECT_FALSE(in.GetKey(Key::Unknown));
    // Key::Count is the first value past the real keys and 1000 lies far beyond it, so a range
    // check has to come before any lookup.
    EXPECT_FALSE(in.GetKeyDown(Key::Count));
    EXPECT_FALSE(in.GetKey(static_cast<Key>(1000)));
}

TEST(Input, PadButtonsMouseAndTextHaveEdgesToo) {
    Input in;
    in.SetPadButton(4, true);
    in.SetMouseButton(0, true);
    in.AddText("ab");
    EXPECT_TRUE(in.GetButtonDown(4));
    EXPECT_TRUE(in.GetButton(4));
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.inputString(), "ab");
    in.BeginFrame();
    EXPECT_FALSE(in.GetButtonDown(4));
    EXPECT_TRUE(in.GetButton(4));
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_EQ(in.inputString(), "");
    in.SetMouseButton(0, false);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    // The write to button 99 must be dropped rather than stored, and a negative index must read as
    // not held.
    in.SetPadButton(99, true);
    EXPECT_FALSE(in.GetButton(99));
    EXPECT_FALSE(in.GetButton(-1));
}

TEST(Input, AxesCombineKeysDpadAndStick) {
    struct Case {
        const char* name;
        std::function<void(Input&)> set;
        float horizontal, vertical;
    };
    // Opposite directions add up to 0, but a key and a stick do not add: -1 and 0.5 give -1, not
    // -0.5. Small stick values such as 0.1 and -0.15 read as 0, while 0.6 comes back as 0.6, so
    // the dead zone cuts off without rescaling what lies above it.
    const Case cases[] = {
        {"nothing", [](Input&) {}, 0, 0},
        {"right arrow", [](Input& i) { i.SetKey(Key::Right, true); }, 1, 0},
        {"A", [](Input& i) { i.SetKey(Key::A, true); }, -1, 0},
        {"left and right cancel", [](Input& i) { i.SetKey(Key::Left, true); i.SetKey(Key::D, true); }, 0, 0},
        {"W is up", [](Input& i) { i.SetKey(Key::W, true); }, 0, 1},
        {"down arrow", [](Input& i) { i.SetKey(Key::Down, true); }, 0, -1},
        {"d-pad up-left", [](Input& i) { i.SetPadHat(true, false, true, false); }, -1, 1},
        {"stick right", [](Input& i) { i.SetPadAxis(PadAxis::LeftX, 0.6f); }, 0.6f, 0},
        // Pads report y growing downward.
        {"stick down", [](Input& i) { i.SetPadAxis(PadAxis::LeftY, 0.8f); }, 0, -0.8f},
        {"stick drift", [](Input& i) { i.SetPadAxis(PadAxis::LeftX, 0.1f); i.SetPadAxis(PadAxis::LeftY, -0.15f); }, 0, 0},
        {"key beats a weaker stick", [](Input& i) { i.SetKey(Key::Left, true); i.SetPadAxis(PadAxis::LeftX, 0.5f); }, -1, 0},
    };
    for (const Case& c : cases) {
        Input in;
        c.set(in);
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), c.horizontal) << c.name;
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), c.vertical) << c.name;
        // An axis name that is not known reads 0 even while keys or the stick are active.
        EXPECT_FLOAT_EQ(in.GetAxisRaw("Sideways"), 0) << c.name;
    }
}

TEST(Input, TouchPhasesFollowTheFrames) {
    Input in;
    using P = Touch::Phase;
    // Returns the phase as an int so that -1 can mean that no touch has this id.
    auto phase = [&in](int id) {
        for (const Touch& t : in.touches())
            if (t.id == id) return static_cast<int>(t.phase);
        return -1;  // gone
    };
    in.TouchDown(1, {10, 10});
    in.TouchMove(1, {12, 10});  // moving on the frame it went down keeps it Began
    EXPECT_EQ(phase(1), int(P::Began));
    EXPECT_EQ(in.touches()[0].position, Vec2(12, 10));
    in.TouchMove(7, {0, 0});  // an unknown finger is ignored
    in.TouchUp(7, {0, 0});
    EXPECT_EQ(in.touches().size(), 1u);

    in.BeginFrame();
    EXPECT_EQ(phase(1), int(P::Stationary));
    in.TouchMove(1, {20, 10});
    EXPECT_EQ(phase(1), int(P::Moved));
    in.BeginFrame();
    EXPECT_EQ(phase(1), int(P::Stationary));
    // The lift carries its own position, so the touch ends at x 25 and not at the 20 of its last
    // move.
    in.TouchUp(1, {25, 10});
    EXPECT_EQ(phase(1), int(P::Ended));
    EXPECT_EQ(in.touches()[0].position, Vec2(25, 10));
    in.TouchMove(1, {30, 10});  // no moves after the lift
    EXPECT_EQ(phase(1), int(P::Ended));
    in.BeginFrame();
    EXPECT_EQ(phase(1), -1);
}

TEST(Input, ReleaseAllGivesReleaseEdges) {
    Input in;
    in.SetKey(Key::Right, true);
    in.SetPadButton(5, true);
    in.SetPadAxis(PadAxis::LeftY, -1);
    in.SetPadHat(false, false, true, false);
    in.SetMouseButton(0, true);
    in.TouchDown(3, {1, 1});
    // Clears the press edges, so what is read after ReleaseAll comes from the release alone.
    in.BeginFrame();

    in.ReleaseAll();
    EXPECT_FALSE(in.GetKey(Key::Right));
    EXPECT_TRUE(in.GetKeyUp(Key::Right));
    EXPECT_FALSE(in.GetKeyUp(Key::Left));  // was not held
    EXPECT_FALSE(in.GetButton(5));
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 0);
    // LeftY at -1 read as Vertical 1 until now. ReleaseAll must centre the stick without waiting
    // for a new report from the pad.
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Vertical"), 0);
    // The touch is ended, not erased, so a reader still sees the finger lift during this frame.
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Ended);
}

TEST(Input, KeyNamesRoundTrip) {
    // Each value needs a name of its own: if two keys shared one, it would read back as the same
    // key for both and one comparison would fail.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        const Key k = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(k)), k) << KeyName(k);
    }
    EXPECT_EQ(KeyFromName("escape"), Key::Escape);
    EXPECT_EQ(KeyFromName("Jump"), Key::Unknown);
    EXPECT_EQ(KeyFromName(""), Key::Unknown);
}

}  // namespace
}  // namespace platform
