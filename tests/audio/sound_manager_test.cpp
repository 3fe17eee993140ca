/*
 * Drives the static SoundManager against a recording audio device and checks which device calls
 * come out. Each test starts from a reset class state, lets the fixture or the test itself run
 * Init, then queues or plays sounds by name. Effects reach the device as one-shots when PlayQueue
 * runs, while loops and music hold channels whose volumes Update steps during fades. The
 * assertions read the recorded calls together with the manager's own maps of playing, fading and
 * free channels. As the record accumulates, tests clear it before the part they want to count.
 */
#include "audio/sound_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/log.h"

namespace tc {
namespace {

using platform::AudioCall;
using Kind = AudioCall::Kind;

// The manager on the recording back end, with short clips for a few effects, the four tracks
// and sixteen loops.
class SoundManagerTest : public ::testing::Test {
  protected:
    // The manager's state is static and would carry over from the previous test, so it is reset
    // before anything else. The log is cleared too, because one test counts exact log lines.
    void SetUp() override {
        SoundManager::ResetClassState();
        platform::Log::SetEcho(false);
        platform::Log::Clear();
        auto device = std::make_unique<platform::RecordingAudioDevice>();
        // The raw pointer is taken before the move, since the Audio object owns the device
        // afterwards. It stays valid as long as audio does.
        rec = device.get();
        audio = std::make_unique<platform::Audio>(std::move(device));
        std::vector<std::string> names = {"hit",         "step",     "btn_click_2",  "btn_back_2",
                                          "marrowintro", "marrowv4", "win-fanfare1", "endless-fanfare"};
        // One loop more than the fifteen channels for loops and music, so a test can run out of
        // them.
        for (int i = 1; i <= 16; ++i) names.push_back("loop" + std::to_string(i));
        for (const std::string& n : names) audio->AddClip({n, 44100, std::vector<float>(4410, 0.1f)});
    }
    // Runs before the fixture's members are destroyed, so the static state is reset while audio
    // and prefs still exist.
    void TearDown() override { SoundManager::ResetClassState(); }

    void Init() {
        SoundManager::Init(*audio, prefs);
        // Adding the clips in SetUp left one recorded call per clip; dropping them lets tests
        // count from zero.
        rec->Clear();
    }
    std::vector<AudioCall> Calls(Kind kind) const {
        std::vector<AudioCall> out;
        for (const AudioCall& c : rec->calls())
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    // The one-shots since the last look, as (clip, volume).
    std::vector<std::pair<std::string, float>> TakeShots() {
        std::vector<std::pair<std::string, float>> out;
        for (const AudioCall& c : Calls(Kind::OneShot)) {
            // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function
            // that returns a value.
            EXPECT_EQ(c.source, SoundManager::sfxChannel->id()) << "every one-shot shares the effects channel";
            out.emplace_back(c.clip, c.volume);
        }
        // Clears the whole record, not just the one-shots, so Play and Stop calls must be read
        // before calling this.
        rec->Clear();
        return out;
    }
    using Shots = std::vector<std::pair<std::string, float>>;

    platform::RecordingAudioDevice* rec = nullptr;
    std::unique_ptr<platform::Audio> audio;
    platform::Prefs prefs;  // in memory only
};

TEST_F(SoundManagerTest, QueueKeepsTheLoudestCallOfEachGroupAndTheFirstOnATie) {
    Init();
    // The volumes expected are half of those asked for: 0.7 comes out as 0.35. Halving a float is
    // exact, so the pairs can be compared with plain equality. Without a group argument the name
    // serves as the group, which is why two different names both sound. On a tie the later call
    // doesn't replace the earlier one, so "hit" wins over "step".
    struct Case {
        const char* what;
        std::function<void()> queue;
        Shots expected;
    } cases[] = {
        {"0.4 then 0.7", [] { SoundManager::QueueSound("hit", 0.4f); SoundManager::QueueSound("hit", 0.7f); },
         {{"hit", 0.35f}}},
        {"0.7 then 0.4", [] { SoundManager::QueueSound("hit", 0.7f); SoundManager::QueueSound("hit", 0.4f); },
         {{"hit", 0.35f}}},
        {"a tie in one group", [] { SoundManager::QueueSound("hit", 0.7f, "g"); SoundManager::QueueSound("step", 0.7f, "g"); },
         {{"hit", 0.35f}}},
        {"two names, two groups", [] { SoundManager::QueueSound("hit"); SoundManager::QueueSound("step", 0.5f); },
         {{"hit", 0.5f}, {"step", 0.25f}}},
        {"a name without a clip neither plays nor holds its group",
         [] { SoundManager::QueueSound("nope", 1, "g"); SoundManager::QueueSound("step", 0.2f, "g"); },
         {{"step", 0.1f}}},
    };
    for (const Case& c : cases) {
        c.queue();
        SoundManager::PlayQueue();
        EXPECT_EQ(TakeShots(), c.expected) << c.what;
        EXPECT_TRUE(SoundManager::queue.empty()) << c.what;
        // A second pass with nothing queued in between shows that playing a sound also removes it.
        SoundManager::PlayQueue();
        EXPECT_TRUE(TakeShots().empty()) << c.what << ": played twice";
    }
}

// The record of calls serves tests; over a long session it must not grow without bound.
TEST_F(SoundManagerTest, TheRecordOfCallsStaysBounded) {
    for (size_t i = 0; i < 3 * SoundManager::kMaxRequests; ++i)
        SoundManager::QueueDistSound("step1", static_cast<int32_t>(i % 10), "");
    EXPECT_LE(SoundManager::requests.size(), SoundManager::kMaxRequests);
    // The last call has i = 3 * kMaxRequests - 1, so finding its distance at the back shows that
    // the oldest records are dropped and the newest kept.
    EXPECT_EQ(SoundManager::requests.back().dist, static_cast<int32_t>((3 * SoundManager::kMaxRequests - 1) % 10));
}

TEST_F(SoundManagerTest, DistanceSoundsFallOffToSilenceAtTenCells) {
    Init();
    // The volume is 1 - distance / 10, then halved: distance 3 gives 0.7 and sounds at 0.35,
    // distance 9 gives 0.1 and sounds at 0.05. From 10 on there is no call at all, rather than one
    // at volume zero.
    const std::pair<int, Shots> cases[] = {
        {0, {{"hit", 0.5f}}}, {3, {{"hit", 0.35f}}}, {9, {{"hit", 0.05f}}}, {10, {}}, {25, {}}};
    for (const auto& [dist, expected] : cases) {
        SoundManager::QueueDistSound("hit", dist);
        SoundManager::PlayQueue();
        Shots got = TakeShots();
        ASSERT_EQ(got.size(), expected.size()) << "distance " << dist;
        if (!got.empty()) {
            // The fall-off is computed in floats and may round, so this allows a tiny error where
            // the queue test compares exactly.
            EXPECT_FLOAT_EQ(got[0].second, expected[0].second) << "distance " << dist;
        }
    }
    // The louder of a near and a far call of one name wins.
    SoundManager::QueueDistSound("hit", 8);
    SoundManager::QueueDistSound("hit", 2);
    SoundManager::PlayQueue();
    ASSERT_EQ(TakeShots().size(), 1u);
}

TEST_F(SoundManagerTest, DelayedCallsSoundOnTheFrameAfterTheirDelayRunsOut) {
    Init();
    // The last argument is the delay in PlayQueue calls: 0 sounds on the first call, 2 on the
    // third. At distance 10 the fourth call is silent, so frame 0 holds a single shot. The fifth
    // is at distance 5, which gives 0.5, halved to 0.25 on frame 1.
    SoundManager::QueueDelaySound("hit", 1, 0);
    SoundManager::QueueDelaySound("step", 0.5f, 2);
    SoundManager::QueueDelaySound("step", 1, 2);  // delayed calls are not grouped
    SoundManager::QueueDistDelaySound("hit", 10, 1, 0);
    SoundManager::QueueDistDelaySound("hit", 5, 1, 1);

    std::vector<Shots> frames;
    for (int i = 0; i < 4; ++i) {
        SoundManager::PlayQueue();
        frames.push_back(TakeShots());
    }
    EXPECT_EQ(frames[0], (Shots{{"hit", 0.5f}}));
    EXPECT_EQ(frames[1], (Shots{{"hit", 0.25f}}));
    ASSERT_EQ(frames[2].size(), 2u);
    EXPECT_TRUE(frames[3].empty());
    EXPECT_TRUE(SoundManager::delayList.empty());

    // While effects are muted the delays stand still, and run on after unmuting.
    SoundManager::QueueDelaySound("hit", 1, 1);
    SoundManager::ToggleSFX();
    for (int i = 0; i < 3; ++i) SoundManager::PlayQueue();
    SoundManager::ToggleSFX();
    // This call only uses up the delay of 1, and the next one plays the sound. Had the three muted
    // calls counted, it would have sounded here or been lost.
    SoundManager::PlayQueue();
    EXPECT_TRUE(TakeShots().empty());
    SoundManager::PlayQueue();
    EXPECT_EQ(TakeShots(), (Shots{{"hit", 0.5f}}));
}

TEST_F(SoundManagerTest, MutedEffectsAreSilentAndStored) {
    Init();
    SoundManager::PlayLoop("loop1", 0.8f, 1, true);
    SoundManager::PlayMusic("marrowv4");
    rec->Clear();

    SoundManager::ToggleSFX();
    EXPECT_EQ(prefs.GetInt("muteSfx"), 1);
    // Direct, queued and button sounds take separate entry points, and muting has to hold for all
    // three.
    SoundManager::PlaySound("hit");
    SoundManager::QueueSound("hit");
    SoundManager::PlayQueue();
    SoundManager::UIButtonSound();
    EXPECT_TRUE(Calls(Kind::OneShot).empty());
    // The effect loop stops but keeps its channel; the music plays on.
    ASSERT_EQ(Calls(Kind::Stop).size(), 1u);
    // Matching the source id shows that the one Stop went to the loop's channel and not to the
    // music's.
    EXPECT_EQ(Calls(Kind::Stop)[0].source, SoundManager::playing.at("loop1")->source->id());
    EXPECT_EQ(SoundManager::playing.count("loop1"), 1u);
    rec->Clear();

    SoundManager::ToggleSFX();
    EXPECT_EQ(prefs.GetInt("muteSfx"), 0);
    ASSERT_EQ(Calls(Kind::Play).size(), 1u);
    // Exactly one Play, for the loop, at 0.8 halved to 0.4. The music never stopped, so it must
    // not be started again.
    EXPECT_EQ(Calls(Kind::Play)[0].clip, "loop1");
    EXPECT_FLOAT_EQ(Calls(Kind::Play)[0].volume, 0.4f);
}

TEST_F(SoundManagerTest, PlayMusicSwitchesTracksButNeverRestartsTheCurrentOne) {
    Init();
    SoundManager::PlayMusic(SoundManager::TITLE_MUSIC);
    ASSERT_EQ(Calls(Kind::Play).size(), 1u);
    const AudioCall first = Calls(Kind::Play)[0];
    EXPECT_EQ(first.clip, "marrowintro");
    EXPECT_TRUE(first.loop);
    EXPECT_FLOAT_EQ(first.volume, 0.5f);

    SoundManager::PlayMusic("marrowintro");
    // An unknown name is ignored entirely: the current track neither stops nor loses its place as
    // currentMusic.
    SoundManager::PlayMusic("no such track");
    EXPECT_EQ(Calls(Kind::Play).size(), 1u);
    EXPECT_TRUE(Calls(Kind::Stop).empty());
    EXPECT_EQ(SoundManager::currentMusic, "marrowintro");

    // With a fade speed of 0 the old track stops at once, so its Stop is already on record here.
    SoundManager::PlayMusic(SoundManager::WIN_FANFARE, 0, false);
    ASSERT_EQ(Calls(Kind::Stop).size(), 1u);
    EXPECT_EQ(Calls(Kind::Stop)[0].source, first.source);
    EXPECT_EQ(Calls(Kind::Play).back().clip, "win-fanfare1");
    EXPECT_FALSE(Calls(Kind::Play).back().loop);
    EXPECT_EQ(SoundManager::playing.count("marrowintro"), 0u);

    // After StopMusic the same track starts again from the beginning.
    SoundManager::StopMusic();
    EXPECT_EQ(SoundManager::currentMusic, "");
    EXPECT_TRUE(SoundManager::playing.empty());
    SoundManager::PlayMusic("win-fanfare1", 0, false);
    // The three are the intro, the fanfare and the fanfare again; the second fanfare counts
    // because StopMusic forgot the current track.
    EXPECT_EQ(Calls(Kind::Play).size(), 3u);
    // Fifteen channels less the one in use: the switched and stopped tracks gave theirs back.
    EXPECT_EQ(SoundManager::freeChannels.size(), 14u);
}

TEST_F(SoundManagerTest, MutedMusicRegistersTheTrackSilentlyAndUnmutingStartsIt) {
    // The preference has to be set before Init, which reads the mute flags from it.
    prefs.SetInt("muteMusic", 1);
    Init();
    EXPECT_TRUE(SoundManager::muteMusic);
    EXPECT_FALSE(SoundManager::muteSfx);

    SoundManager::PlayMusic("marrowv4");
    EXPECT_TRUE(Calls(Kind::Play).empty());
    EXPECT_EQ(SoundManager::currentMusic, "marrowv4");
    // A muted track still takes an entry and a source, which is what unmuting starts later.
    ASSERT_EQ(SoundManager::playing.count("marrowv4"), 1u);
    // Effects are not muted: a loop outside the music plays.
    SoundManager::PlayLoop("loop1", 1, 1, true);
    EXPECT_EQ(Calls(Kind::Play).size(), 1u);
    rec->Clear();

    SoundManager::ToggleMusic();
    EXPECT_EQ(prefs.GetInt("muteMusic"), 0);
    ASSERT_EQ(Calls(Kind::Play).size(), 1u);
    EXPECT_EQ(Calls(Kind::Play)[0].clip, "marrowv4");
    EXPECT_FLOAT_EQ(Calls(Kind::Play)[0].volume, 0.5f);

    SoundManager::ToggleMusic();
    EXPECT_EQ(prefs.GetInt("muteMusic"), 1);
    ASSERT_EQ(Calls(Kind::Stop).size(), 1u);
    EXPECT_EQ(Calls(Kind::Stop)[0].source, SoundManager::playing.at("marrowv4")->source->id());
}

TEST_F(SoundManagerTest, TheSixteenthLoopIsRefusedWithALogLine) {
    Init();
    for (int i = 1; i <= 15; ++i) SoundManager::PlayLoop("loop" + std::to_string(i), 1, 1, true);
    EXPECT_EQ(Calls(Kind::Play).size(), 15u);
    EXPECT_TRUE(SoundManager::freeChannels.empty());

    SoundManager::PlayLoop("loop16", 1, 1, true);
    EXPECT_EQ(Calls(Kind::Play).size(), 15u);
    EXPECT_EQ(SoundManager::playing.count("loop16"), 0u);
    EXPECT_EQ(platform::Log::Count("ran out of sound channels for:loop16"), 1u);
    // The effects channel is not one of the fifteen.
    SoundManager::PlaySound("hit");
    EXPECT_EQ(Calls(Kind::OneShot).size(), 1u);

    // A freed channel takes the next loop.
    SoundManager::StopLoop("loop3");
    SoundManager::PlayLoop("loop16", 1, 1, true);
    EXPECT_EQ(SoundManager::playing.count("loop16"), 1u);
    // Still one line, so the second request for loop16 got a channel without a new complaint.
    EXPECT_EQ(platform::Log::Count("ran out of sound channels for:loop16"), 1u);
}

TEST_F(SoundManagerTest, FadesStepOncePerFrameAndAFadeOutFreesTheChannel) {
    Init();
    SoundManager::FadeLoop("loop1", 1, 0, true);  // no speed, no fade
    EXPECT_EQ(SoundManager::playing.count("loop1"), 0u);

    // In from silence: the first step at once, then one per frame, ending on the target exactly.
    SoundManager::FadeLoop("loop1", 1, 0.15f, true);
    platform::AudioSource* src = SoundManager::playing.at("loop1")->source;
    std::vector<float> volumes{src->volume()};
    // The limit of 20 keeps a fade that never ends from hanging the test.
    while (SoundManager::fadingSounds.count("loop1") && volumes.size() < 20) {
        SoundManager::Update();
        volumes.push_back(src->volume());
    }
    // The target is 1 halved to 0.5. Steps of 0.15 pass it at 0.6, and the next frame sets 0.5
    // exactly and ends the fade.
    const std::vector<float> expected{0.15f, 0.3f, 0.45f, 0.6f, 0.5f};
    ASSERT_EQ(volumes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(volumes[i], expected[i], 1e-6) << i;
    // The entry keeps the volume asked for, while the source carries the halved one.
    EXPECT_FLOAT_EQ(SoundManager::playing.at("loop1")->volume, 1);

    // Out to nothing: the loop stops and its channel is free again.
    SoundManager::FadeLoop("loop1", 0, 0.2f, true);
    for (int i = 0; i < 10; ++i) SoundManager::Update();
    EXPECT_EQ(SoundManager::playing.count("loop1"), 0u);
    EXPECT_TRUE(SoundManager::fadingSounds.empty());
    EXPECT_EQ(SoundManager::freeChannels.size(), 15u);
    EXPECT_EQ(Calls(Kind::Stop).size(), 1u);

    // Music crossfades run on the same routine.
    SoundManager::PlayMusic("marrowintro", 0.25f);
    SoundManager::PlayMusic("marrowv4", 0.25f);
    for (int i = 0; i < 5; ++i) SoundManager::Update();
    EXPECT_EQ(SoundManager::playing.count("marrowintro"), 0u);
    EXPECT_FLOAT_EQ(SoundManager::playing.at("marrowv4")->source->volume(), 0.5f);
}

TEST_F(SoundManagerTest, FocusAndPauseSilenceTheGameAndOnlyFocusBringsItBack) {
    Init();
    auto listener = [&] { return audio->listenerVolume(); };
    platform::AppEvents e;
    e.focusLost = true;
    SoundManager::HandleAppEvents(e);
    EXPECT_EQ(listener(), 0.f);
    SoundManager::OnApplicationFocus(true);
    EXPECT_EQ(listener(), 1.f);
    // The event flags are reset each time; otherwise focusLost would still be set and the pause
    // would not be tested alone.
    e = {};
    e.paused = true;
    SoundManager::HandleAppEvents(e);
    EXPECT_EQ(listener(), 0.f);
    e = {};
    e.resumed = true;
    SoundManager::HandleAppEvents(e);
    // Resuming alone leaves the listener at zero; it takes the focus event below to restore it.
    EXPECT_EQ(listener(), 0.f);
    e = {};
    e.focusGained = true;
    SoundManager::HandleAppEvents(e);
    EXPECT_EQ(listener(), 1.f);
}

TEST_F(SoundManagerTest, ButtonsClickAndBackButtonsSoundTheirOwnClip) {
    Init();
    // A local type with only AddPressAction is enough for AddUIButtonSound, so the test needs no
    // real UI. The null entry in the list checks that empty slots are skipped.
    struct FakeButton {
        std::vector<std::function<void()>> actions;
        void AddPressAction(std::function<void()> f) { actions.push_back(std::move(f)); }
        void Press() {
            for (auto& f : actions) f();
        }
    } a, b;
    SoundManager::AddUIButtonSound(std::vector<FakeButton*>{&a, nullptr, &b});
    a.Press();
    b.Press();
    SoundManager::UIBackButtonSound();
    EXPECT_EQ(TakeShots(), (Shots{{"btn_click_2", 0.5f}, {"btn_click_2", 0.5f}, {"btn_back_2", 0.5f}}));
}

TEST_F(SoundManagerTest, BeforeInitTheQueueKeepsNamesAndNothingPlays) {
    SoundManager::QueueSound("anything", 0.3f);
    SoundManager::QueueDistSound("else", 4);
    EXPECT_EQ(SoundManager::queue.size(), 2u);
    // The queue holds 1 - 4 / 10 = 0.6 without the halving, which therefore happens only when the
    // sound is played.
    EXPECT_FLOAT_EQ(SoundManager::queue["else"].volume, 0.6f);
    SoundManager::PlayQueue();
    SoundManager::PlayMusic("marrowv4");
    EXPECT_TRUE(SoundManager::queue.empty());
    EXPECT_EQ(rec->calls().size(), audio->ClipNames().size());  // only the clip loads
    // Init takes every clip Audio holds, and only the first call acts.
    Init();
    EXPECT_EQ(SoundManager::clipLookup.size(), audio->ClipNames().size());
    platform::AudioSource* sfx = SoundManager::sfxChannel;
    SoundManager::Init(*audio, prefs);
    // A repeated Init must not replace the effects channel, so the pointer is the same as before.
    EXPECT_EQ(SoundManager::sfxChannel, sfx);
}

// On one thread the clips are handed over still rendering: a step renders a little, and a sound
// asked for before they are done has the rest rendered at once, so it plays.
TEST_F(SoundManagerTest, PendingClipsAreFinishedWhenASoundIsAskedFor) {
    auto device = std::make_unique<platform::RecordingAudioDevice>();
    platform::RecordingAudioDevice* empty = device.get();
    platform::Audio fresh(std::move(device));
    // Init is called directly, not through the fixture's helper, because only the first call acts
    // and the manager has to be bound to this Audio, which has no clips yet.
    SoundManager::Init(fresh, prefs);
    platform::Assets assets;
    ASSERT_TRUE(assets.SetRoot(TILECRYPT_SOURCE_ASSETS));
    auto renderer = std::make_unique<ClipRenderer>();
    renderer->Start(assets, 1);
    SoundManager::TakeClips(std::move(renderer));
    EXPECT_FALSE(SoundManager::AdvanceClips(0));
    EXPECT_TRUE(SoundManager::clipLookup.empty());

    empty->Clear();
    SoundManager::PlaySound("sword_swipe_1", 1);
    std::vector<std::string> shots;
    for (const AudioCall& c : empty->calls())
        if (c.kind == Kind::OneShot) shots.push_back(c.clip);
    EXPECT_EQ(shots, std::vector<std::string>{"sword_swipe_1"});
    // PlaySound finished the pending clips, so the same zero step that returned false above now
    // reports that all is done.
    EXPECT_TRUE(SoundManager::AdvanceClips(0));
    EXPECT_EQ(SoundManager::clipLookup.size(), fresh.ClipNames().size());
    // Guards the comparison above, which two empty sets would also pass.
    EXPECT_GT(fresh.ClipNames().size(), 50u);
}

}  // namespace
}  // namespace tc
