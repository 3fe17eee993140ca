/*
 * Checks the audio layer by reading back the calls it sends to a recording device instead of
 * listening to sound. Clips go into an Audio object, which converts them to the device's format
 * and loads them there; sources then turn play, stop and volume requests into device calls. Tests
 * keep a raw pointer to the recorder, whose ownership has moved into Audio or the engine's back
 * end, so it must not be used after its owner is gone. Further tests cover sample conversion,
 * missing devices and the step numbers stamped on calls.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace platform {
namespace {

using Kind = AudioCall::Kind;

AudioClip Clip(const char* name, double seconds = 1.0) {
    AudioClip c;
    c.name = name;
    // Silence is enough here, as the tests using this helper look at names, lengths and calls. The
    // length is seconds times the clip's default rate, rounded down.
    c.samples.assign(static_cast<size_t>(seconds * c.sampleRate), 0.f);
    return c;
}

class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        auto device = std::make_unique<RecordingAudioDevice>();
        // The pointer is taken before the move, which leaves the unique_ptr empty.
        rec = device.get();
        audio = std::make_unique<Audio>(std::move(device));
    }
    RecordingAudioDevice* rec;
    std::unique_ptr<Audio> audio;
};

TEST_F(AudioTest, ClipsAreLoadedOnTheDeviceAndReplacedInPlace) {
    const AudioClip* hit = audio->AddClip(Clip("hit"));
    audio->AddClip(Clip("beep"));
    ASSERT_EQ(rec->calls().size(), 2u);
    EXPECT_EQ(rec->calls()[0].kind, Kind::LoadClip);
    EXPECT_EQ(rec->calls()[0].clip, "hit");
    EXPECT_EQ(audio->FindClip("hit"), hit);
    EXPECT_EQ(audio->FindClip("miss"), nullptr);
    // Names come back sorted: "beep" was added after "hit" but is listed first.
    EXPECT_EQ(audio->ClipNames(), (std::vector<std::string>{"beep", "hit"}));

    // A source holding the old clip keeps a valid pointer to the new contents.
    EXPECT_EQ(audio->AddClip(Clip("hit", 2.0)), hit);
    EXPECT_DOUBLE_EQ(hit->Seconds(), 2.0);
    EXPECT_EQ(rec->calls().back().kind, Kind::LoadClip);
}

TEST_F(AudioTest, OneShotsOverlapOnOneSource) {
    const AudioClip* hit = audio->AddClip(Clip("hit"));
    const AudioClip* step = audio->AddClip(Clip("step"));
    AudioSource* sfx = audio->CreateSource();
    AudioSource* other = audio->CreateSource();
    EXPECT_NE(sfx->id(), other->id());
    // Drops the two LoadClip records, so that index 0 below is the first one-shot.
    rec->Clear();

    sfx->PlayOneShot(hit, 0.5f);
    sfx->PlayOneShot(step, 0.75f);
    // A null clip is ignored and sends nothing, which is why two calls are expected and not three.
    sfx->PlayOneShot(nullptr, 1.f);
    ASSERT_EQ(rec->calls().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rec->calls()[i].kind, Kind::OneShot);
        EXPECT_EQ(rec->calls()[i].source, sfx->id());
    }
    EXPECT_EQ(rec->calls()[0].clip, "hit");
    EXPECT_FLOAT_EQ(rec->calls()[0].volume, 0.5f);
    EXPECT_EQ(rec->calls()[1].clip, "step");
    EXPECT_FLOAT_EQ(rec->calls()[1].volume, 0.75f);

    // The source's own volume scales its one-shots.
    other->SetVolume(0.5f);
    other->PlayOneShot(hit, 0.5f);
    // 0.5 of the source times 0.5 of the shot gives 0.25. The SetVolume before it sent nothing of
    // its own, since this source is not playing.
    EXPECT_FLOAT_EQ(rec->calls().back().volume, 0.25f);
}

TEST_F(AudioTest, LoopStartsFadesAndStops) {
    AudioSource* ch = audio->CreateSource();
    ch->SetClip(audio->AddClip(Clip("music")));
    ch->SetLoop(true);
    ch->SetPitch(1.5f);
    rec->Clear();
    ch->SetVolume(0);  // not playing yet: kept for Play, nothing sent
    EXPECT_TRUE(rec->calls().empty());

    ch->Play();
    EXPECT_TRUE(ch->isPlaying());
    for (float v : {0.25f, 0.5f, 2.f}) ch->SetVolume(v);
    EXPECT_FLOAT_EQ(ch->volume(), 1.f);  // volumes stay within 0..1
    ch->Stop();
    EXPECT_FALSE(ch->isPlaying());
    ch->SetVolume(0.3f);  // stopped: nothing sent

    // Five calls remain: Play, three volume changes and Stop. Play carries the volume and pitch
    // set beforehand, and the volume set after Stop adds no call.
    const auto& calls = rec->calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, Kind::Play);
    EXPECT_EQ(calls[0].clip, "music");
    EXPECT_FLOAT_EQ(calls[0].volume, 0);
    EXPECT_FLOAT_EQ(calls[0].pitch, 1.5f);
    EXPECT_TRUE(calls[0].loop);
    // The third request was 2, so the device must receive the clamped 1.
    const float fades[] = {0.25f, 0.5f, 1.f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[1 + i].kind, Kind::SetVolume);
        EXPECT_EQ(calls[1 + i].source, ch->id());
        EXPECT_FLOAT_EQ(calls[1 + i].volume, fades[i]);
    }
    EXPECT_EQ(calls[4].kind, Kind::Stop);
}

TEST_F(AudioTest, ListenerVolumeIsForwarded) {
    audio->SetListenerVolume(0);
    audio->SetListenerVolume(1);
    ASSERT_EQ(rec->calls().size(), 2u);
    EXPECT_EQ(rec->calls()[0].kind, Kind::ListenerVolume);
    EXPECT_FLOAT_EQ(rec->calls()[0].volume, 0);
    EXPECT_FLOAT_EQ(rec->calls()[1].volume, 1);
    EXPECT_FLOAT_EQ(audio->listenerVolume(), 1);
}

// Clips become 16-bit frames of the device's format; the float samples are let go.
TEST(AudioClipFormat, FloatSamplesBecomeTheDevicesFramesOnce) {
    struct Case {
        const char* name;
        int rate;
        std::vector<float> in;
        PcmFormat to;
        std::vector<int16_t> out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Full scale is 32767: 0.5 gives 16383.5, rounded to 16384, and -3 is clamped to -1, giving
    // -32767. At twice the rate, 0 and 0.5 get 0.25 between them, which is 8192, and the last
    // sample is held to fill the sixth frame. At half the rate, five samples become three frames,
    // taken from inputs 0, 2 and 4.
    const Case cases[] = {
        {"mono at the same rate, clamped, not-a-number silent", 44100, {0.f, 0.5f, -1.f, 2.f, -3.f, nan}, {44100, 1},
         {0, 16384, -32767, 32767, -32767, 0}},
        {"every channel gets the sample", 44100, {0.25f, -0.25f}, {44100, 2}, {8192, 8192, -8192, -8192}},
        {"twice the rate: the frames between are interpolated", 22050, {0.f, 0.5f, 0.5f}, {44100, 1},
         {0, 8192, 16384, 16384, 16384, 16384}},
        {"half the rate", 44100, {0.f, 0.1f, 0.25f, 0.3f, 0.5f}, {22050, 1}, {0, 8192, 16384}},
        {"nothing", 44100, {}, {44100, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioClip clip;
        clip.sampleRate = c.rate;
        clip.samples = c.in;
        ConvertClip(clip, c.to);
        EXPECT_TRUE(clip.samples.empty());
        EXPECT_EQ(clip.pcm, c.out);
        EXPECT_EQ(clip.format(), c.to);
        // pcm holds one value per channel, so four values in stereo are two frames.
        EXPECT_EQ(clip.Frames(), c.out.size() / size_t(c.to.channels));
        // Converting again to the same format changes nothing.
        ConvertClip(clip, c.to);
        EXPECT_EQ(clip.pcm, c.out);
    }
    AudioClip stereo;
    // Going from stereo to mono averages each pair: (1000 + 3000) / 2 = 2000 and (-2000 - 4000) /
    // 2 = -3000. The clip has no float samples, so the conversion has to start from pcm.
    stereo.pcm = {1000, 3000, -2000, -4000};
    stereo.channels = 2;
    ConvertClip(stereo, {44100, 1});
    EXPECT_EQ(stereo.pcm, (std::vector<int16_t>{2000, -3000}));
}

// A device that plays at 48 kHz in stereo and checks that a clip's memory is released to it
// before the clip changes.
class StereoDevice : public RecordingAudioDevice {
public:
    PcmFormat format() const override { return {48000, 2}; }
    void LoadClip(const AudioClip& clip) override {
        RecordingAudioDevice::LoadClip(clip);
        // Notes where the samples lie at load time, to be compared on release.
        held[clip.name] = clip.pcm.data();
    }
    void ReleaseClip(const AudioClip& clip) override {
        EXPECT_EQ(held[clip.name], clip.pcm.data()) << "released after the clip changed";
        held.erase(clip.name);
        ++releases;
    }
    // Sample addresses by clip name; the memory belongs to the clips.
    std::map<std::string, const int16_t*> held;
    int releases = 0;
};

TEST(AudioClipFormat, AudioKeepsEachClipOnceInTheDevicesFormat) {
    auto device = std::make_unique<StereoDevice>();
    StereoDevice* dev = device.get();
    Audio audio(std::move(device));
    const AudioClip* hit = audio.AddClip(Clip("hit", 0.5));
    EXPECT_TRUE(hit->samples.empty());
    EXPECT_EQ(hit->format(), (PcmFormat{48000, 2}));
    // Half a second at 48000 frames per second is 24000 frames; the duration stays the same
    // although the rate has changed.
    EXPECT_EQ(hit->Frames(), 24000u);
    EXPECT_DOUBLE_EQ(hit->Seconds(), 0.5);
    EXPECT_EQ(dev->held["hit"], hit->pcm.data());
    EXPECT_EQ(dev->releases, 0);

    EXPECT_EQ(audio.AddClip(Clip("hit", 1.0)), hit);
    // Replacing the clip releases the old samples once, then loads the new ones, so the noted
    // address matches the clip again.
    EXPECT_EQ(dev->releases, 1);
    EXPECT_EQ(hit->Frames(), 48000u);
    EXPECT_EQ(dev->held["hit"], hit->pcm.data());
}

TEST(AudioRecorder, AClipThatDoesNotLoopEndsWhenItRunsOut) {
    RecordingAudioDevice rec;
    const AudioClip fanfare = Clip("fanfare", 0.1);  // 3 frames
    // The recorder works out the end from its frame counter: started at frame 10 with 3 frames to
    // play, the clip still sounds at 12 and has ended at 13. The looping one goes on, and source 2
    // was never started.
    rec.frame = 10;
    rec.Play(0, fanfare, 1, 1, false);
    rec.Play(1, fanfare, 1, 1, true);
    rec.frame = 12;
    EXPECT_TRUE(rec.IsPlaying(0));
    rec.frame = 13;
    EXPECT_FALSE(rec.IsPlaying(0));
    rec.frame = 1000;
    EXPECT_TRUE(rec.IsPlaying(1));
    EXPECT_FALSE(rec.IsPlaying(2));
}

// A device that reports no sound card but would still record anything sent to it.
class ClosedDevice : public RecordingAudioDevice {
public:
    bool open() const override { return false; }
};

TEST(AudioSilent, NoDeviceMeansEveryCallIsHarmless) {
    auto device = std::make_unique<ClosedDevice>();
    ClosedDevice* rec = device.get();
    Audio closed(std::move(device));
    Audio none(nullptr);
    // Both ways of having no sound are tried: a device that reports itself closed, and no device
    // at all.
    for (Audio* a : {&closed, &none}) {
        const AudioClip* clip = a->AddClip(Clip("hit"));
        EXPECT_EQ(a->FindClip("hit"), clip);  // clips are still kept
        AudioSource* s = a->CreateSource();
        s->SetClip(clip);
        s->PlayOneShot(clip, 1);
        s->Play();
        s->SetVolume(0.5f);
        EXPECT_FALSE(s->isPlaying());
        s->Stop();
        a->SetListenerVolume(0.5f);
        // device() still returns an object when Audio was given null, so callers can ask it
        // without a check.
        EXPECT_FALSE(a->device().open());
    }
    // ClosedDevice would have recorded anything it received, so an empty list shows that Audio
    // itself holds the calls back, clip loading included.
    EXPECT_TRUE(rec->calls().empty());
}

TEST(AudioInTheLoop, CallsCarryTheStepTheyWereMadeIn) {
    auto backend = std::make_unique<HeadlessBackend>();
    HeadlessBackend* headless = backend.get();
    Engine engine(std::move(backend));
    RecordingAudioDevice* rec = headless->recorder();
    ASSERT_NE(rec, nullptr);
    // The engine must use the recorder its back end handed out, or the calls below would be
    // recorded elsewhere.
    ASSERT_EQ(&engine.audio().device(), rec);
    const AudioClip* hit = engine.audio().AddClip(Clip("hit"));
    AudioSource* sfx = engine.audio().CreateSource();
    engine.onStep = [&](Engine& e) {
        // stepCount() counts the steps already finished, so it is 0 in the first step and 4 in the
        // last of the five.
        if (e.stepCount() == 2) sfx->PlayOneShot(hit, 0.5f);
        if (e.stepCount() == 4) e.audio().SetListenerVolume(0);
    };
    engine.Run(5);
    ASSERT_EQ(rec->calls().size(), 3u);
    EXPECT_EQ(rec->calls()[0].frame, -1);  // loaded before the loop ran
    EXPECT_EQ(rec->calls()[1].kind, Kind::OneShot);
    EXPECT_EQ(rec->calls()[1].frame, 2);
    EXPECT_EQ(rec->calls()[2].kind, Kind::ListenerVolume);
    EXPECT_EQ(rec->calls()[2].frame, 4);
}

}  // namespace
}  // namespace platform
