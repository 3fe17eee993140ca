// The SDL2_mixer audio device, heard through SDL's disk audio driver: everything the mixer plays
// lands in a raw file (16-bit stereo at 44100 Hz) that the tests read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"
#include "sdl_test_support.h"

namespace platform::sdl {
namespace {

constexpr int kRate = 44100;
// A flat clip: overlapping copies add up exactly wherever they overlap, whenever each started.
AudioClip Flat(const std::string& name, float level, double seconds) {
    AudioClip c;
    c.name = name;
    c.sampleRate = kRate;
    c.samples.assign(size_t(seconds * kRate), level);
    return c;
}

struct Heard {
    std::vector<int16_t> samples;  // left, right, left, ...
    int Peak() const {
        int p = 0;
        for (int16_t s : samples) p = std::max(p, std::abs(int(s)));
        return p;
    }
    // Stereo frames with any sound in them.
    size_t LoudFrames() const {
        size_t n = 0;
        for (size_t i = 0; i + 1 < samples.size(); i += 2) n += samples[i] != 0 || samples[i + 1] != 0;
        return n;
    }
};

class SdlAudio : public ::testing::Test {
protected:
    // Runs the engine with the SDL back end for about `seconds` of real time; `during` is called
    // once per frame with the time since the start. Returns what the mixer wrote.
    Heard Run(double seconds, const std::function<void(Engine&, double)>& during) {
        const std::string file = ::testing::TempDir() + "tilecrypt_disk_audio_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
        std::remove(file.c_str());
        sdltest::UseDrivers("disk");
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        {
            SdlOptions o;
            o.hidden = true;
            o.fixedStep = true;
            std::string error;
            auto backend = CreateSdlBackend(o, atlas_, &error);
            if (!backend) {
                skipped_ = "SDL cannot open a window on its dummy video driver: " + error;
                return {};
            }
            Engine engine(std::move(backend));
            if (!engine.audio().device().open()) {
                skipped_ = "SDL cannot open its disk audio driver";
                return {};
            }
            const Uint64 start = SDL_GetTicks64();
            for (double t = 0; t < seconds; t = (SDL_GetTicks64() - start) / 1000.0) {
                during(engine, t);
                engine.Frame();
                SDL_Delay(5);
            }
        }  // closing the device flushes the file
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Heard h;
        h.samples.resize(bytes.size() / 2);
        std::memcpy(h.samples.data(), bytes.data(), h.samples.size() * 2);
        std::remove(file.c_str());
        return h;
    }

    Atlas atlas_;
    std::string skipped_;
};

#define SKIP_IF_NO_SDL()                               \
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;

TEST_F(SdlAudio, OneShotsAreHeardOverlapAndFollowEveryVolume) {
    struct Case {
        const char* name;
        int shots;
        float shotVolume, sourceVolume, listener;
        int peak;  // a flat clip at 0.25 is 8192
    };
    const Case cases[] = {
        {"one shot", 1, 1, 1, 1, 8192},
        {"two at once add up", 2, 1, 1, 1, 16384},
        {"shot at half volume", 1, 0.5f, 1, 1, 4096},
        {"source at half volume", 1, 1, 0.5f, 1, 4096},
        {"listener at half volume", 1, 1, 1, 0.5f, 4096},
        {"listener muted", 1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard h = Run(0.35, [&](Engine& e, double) {
            if (e.stepCount() != 1) return;
            const AudioClip* clip = e.audio().AddClip(Flat("flat", 0.25f, 0.15));
            e.audio().SetListenerVolume(c.listener);
            AudioSource* src = e.audio().CreateSource();
            src->SetVolume(c.sourceVolume);
            for (int i = 0; i < c.shots; ++i) src->PlayOneShot(clip, c.shotVolume);
        });
        SKIP_IF_NO_SDL();
        ASSERT_FALSE(h.samples.empty());
        EXPECT_NEAR(h.Peak(), c.peak, 2);
    }
}

TEST_F(SdlAudio, LoopingAndOnceSourcesAndStop) {
    const double clipSeconds = 0.05;
    const size_t clipFrames = size_t(clipSeconds * kRate);

    // Once: exactly the clip's length is heard, and the source stops playing by itself.
    bool playingLate = true;
    AudioSource* src = nullptr;
    Heard once = Run(0.4, [&](Engine& e, double t) {
        if (e.stepCount() == 1) {
            src = e.audio().CreateSource();
            src->SetClip(e.audio().AddClip(Flat("blip", 0.25f, clipSeconds)));
            src->SetLoop(false);
            src->Play();
            EXPECT_TRUE(src->isPlaying());
        }
        if (src && t > 0.3) playingLate = src->isPlaying();
    });
    SKIP_IF_NO_SDL();
    EXPECT_EQ(once.LoudFrames(), clipFrames);
    EXPECT_FALSE(playingLate);

    // Looping until stopped: many clip lengths, then silence to the end of the file.
    bool playingBeforeStop = false, playingAfterStop = true;
    src = nullptr;
    Heard looped = Run(0.6, [&](Engine& e, double t) {
        if (e.stepCount() == 1) {
            src = e.audio().CreateSource();
            src->SetClip(e.audio().AddClip(Flat("hum", 0.25f, clipSeconds)));
            src->SetLoop(true);
            src->Play();
        }
        if (src && t > 0.3 && src->isPlaying()) {
            playingBeforeStop = true;
            src->Stop();
            playingAfterStop = src->isPlaying();
        }
    });
    EXPECT_TRUE(playingBeforeStop);
    EXPECT_FALSE(playingAfterStop);
    EXPECT_GE(looped.LoudFrames(), 2 * clipFrames);  // more than one pass of the clip
    ASSERT_GT(looped.samples.size(), size_t(kRate / 10) * 2);
    for (size_t i = looped.samples.size() - size_t(kRate / 20) * 2; i < looped.samples.size(); ++i) {
        ASSERT_EQ(looped.samples[i], 0) << "still sounding after Stop";
    }
}

TEST(SdlAudioDevice, WithoutASoundCardTheGameGoesOnSilentWithOneLogLine) {
    struct Case {
        const char* driver;
        const char* device;
    };
    // A driver SDL does not have fails to start; ALSA starts and then cannot open a card that
    // is not there, as on a machine without sound.
    const Case cases[] = {{"no-such-driver", nullptr}, {"alsa", "hw:97,0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.device) setenv("AUDIODEV", c.device, 1);
        Log::Clear();
        ::testing::internal::CaptureStderr();
        {
            SdlAudioDevice device;
            EXPECT_FALSE(device.open());
            EXPECT_FALSE(device.failure().empty());
            AudioClip clip = Flat("x", 0.25f, 0.01);
            device.LoadClip(clip);
            device.PlayOneShot(0, clip, 1);
            device.Play(1, clip, 1, 1, true);
            EXPECT_FALSE(device.IsPlaying(1));
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        size_t lines = 0;
        for (const std::string& l : Log::Lines()) lines += l.find("no sound device") != std::string::npos;
        EXPECT_EQ(lines, 1u);
        // ALSA's own complaints about the missing card stay off the terminal: they are the log's
        // information lines (ALSA names card 97 it cannot find).
        EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
#ifdef TILECRYPT_HAVE_ALSA
        if (std::string(c.driver) == "alsa") {
            EXPECT_TRUE(Log::Contains("ALSA lib")) << "the handler saw nothing";
        }
#endif
        unsetenv("AUDIODEV");
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace platform::sdl
