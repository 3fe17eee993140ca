// The SDL2_mixer audio device, heard through SDL's disk audio driver: everything the mixer plays
// lands in a raw file (16-bit mono at 44100 Hz) that the tests read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"
#include "../support/temp_dir.h"
#include "sdl_test_support.h"

namespace platform::sdl {
namespace {

constexpr int kRate = 44100;
// The disk driver writes in real time, one mix buffer (1024 frames) at a time; a sound asked for
// lands in the file within a buffer or two of the call. A quarter second covers that many times.
constexpr size_t kSlack = kRate / 4;
// However busy the machine, the file has caught up long before this.
constexpr auto kDeadline = std::chrono::seconds(20);

// A flat clip: overlapping copies add up exactly wherever they overlap, whenever each started.
AudioClip Flat(const std::string& name, float level, double seconds) {
    AudioClip c;
    c.name = name;
    c.sampleRate = kRate;
    c.samples.assign(size_t(seconds * kRate), level);
    return c;
}

struct Heard {
    std::vector<int16_t> samples;  // one a frame
    size_t Frames() const { return samples.size(); }
    int Peak() const {
        int p = 0;
        for (int16_t s : samples) p = std::max(p, std::abs(int(s)));
        return p;
    }
    // Frames with any sound in them.
    size_t LoudFrames() const { return loud_; }

    void Append(const std::vector<char>& bytes) {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        const size_t whole = pending_.size() / 2;
        if (whole == 0) return;
        const size_t old = samples.size();
        samples.resize(old + whole);
        std::memcpy(samples.data() + old, pending_.data(), whole * 2);
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(whole * 2));
        for (; counted_ < Frames(); ++counted_) loud_ += samples[counted_] != 0;
    }

private:
    std::vector<char> pending_;  // half a sample, when the file ended inside one
    size_t counted_ = 0, loud_ = 0;
};

// The disk driver's file, read as it grows.
class DiskFile {
public:
    explicit DiskFile(std::string path) : path_(std::move(path)) {}
    // Everything written so far (what was appended since the last call is read now).
    const Heard& Poll() {
        std::ifstream in(path_, std::ios::binary);
        if (!in) return heard_;
        in.seekg(std::streamoff(read_));
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        read_ += bytes.size();
        heard_.Append(bytes);
        return heard_;
    }

private:
    std::string path_;
    size_t read_ = 0;
    Heard heard_;
};

class SdlAudio : public ::testing::Test {
protected:
    // Runs the engine with the SDL back end, a frame every few milliseconds, until `during` says
    // it has heard what it waits for, or kDeadline has passed (timedOut_). `during` is called
    // once before each frame with everything the mixer has written so far. Returns all of it.
    Heard Run(const std::function<bool(Engine&, const Heard&)>& during) {
        testsupport::TempDir dir("tilecrypt-disk-audio");
        const std::string file = dir / "mixer.raw";
        sdltest::UseDrivers("disk");
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        DiskFile heard(file);
        timedOut_ = false;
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
            const auto deadline = std::chrono::steady_clock::now() + kDeadline;
            while (!during(engine, heard.Poll())) {
                if (std::chrono::steady_clock::now() > deadline) {
                    timedOut_ = true;
                    break;
                }
                engine.Frame();
                SDL_Delay(5);
            }
        }  // closing the device flushes the file
        return heard.Poll();
    }

    Atlas atlas_;
    std::string skipped_;
    bool timedOut_ = false;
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
    const double clipSeconds = 0.15;
    const size_t clipFrames = size_t(clipSeconds * kRate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool played = false;
        size_t playedAt = 0;
        Heard h = Run([&](Engine& e, const Heard& soFar) {
            if (played) return soFar.Frames() >= playedAt + clipFrames + kSlack;  // the whole clip is in
            if (e.stepCount() != 1) return false;
            const AudioClip* clip = e.audio().AddClip(Flat("flat", 0.25f, clipSeconds));
            e.audio().SetListenerVolume(c.listener);
            AudioSource* src = e.audio().CreateSource();
            src->SetVolume(c.sourceVolume);
            for (int i = 0; i < c.shots; ++i) src->PlayOneShot(clip, c.shotVolume);
            played = true;
            playedAt = soFar.Frames();
            return false;
        });
        SKIP_IF_NO_SDL();
        ASSERT_FALSE(timedOut_) << "the disk driver wrote " << h.Frames() << " frames in " << kDeadline.count()
                                << " s";
        EXPECT_NEAR(h.Peak(), c.peak, 2);
        // One shot is heard once, for exactly its length (two may start a mix buffer apart).
        if (c.shots == 1 && c.peak > 0) {
            EXPECT_EQ(h.LoudFrames(), clipFrames);
        }
    }
}

TEST_F(SdlAudio, LoopingAndOnceSourcesAndStop) {
    const double clipSeconds = 0.05;
    const size_t clipFrames = size_t(clipSeconds * kRate);

    // Once: exactly the clip's length is heard, and the source stops playing by itself.
    AudioSource* src = nullptr;
    bool playingAtFirst = false, stillPlaying = true;
    size_t playedAt = 0;
    Heard once = Run([&](Engine& e, const Heard& soFar) {
        if (src) {
            stillPlaying = src->isPlaying();
            return !stillPlaying && soFar.Frames() >= playedAt + clipFrames + kSlack;
        }
        if (e.stepCount() != 1) return false;
        src = e.audio().CreateSource();
        src->SetClip(e.audio().AddClip(Flat("blip", 0.25f, clipSeconds)));
        src->SetLoop(false);
        src->Play();
        playingAtFirst = src->isPlaying();
        playedAt = soFar.Frames();
        return false;
    });
    SKIP_IF_NO_SDL();
    EXPECT_TRUE(playingAtFirst);
    EXPECT_FALSE(stillPlaying) << "after " << kDeadline.count() << " s";
    EXPECT_EQ(once.LoudFrames(), clipFrames);

    // Looping until stopped: more than one pass of the clip, then nothing but silence.
    src = nullptr;
    bool stopped = false, playingBeforeStop = false, playingAfterStop = true;
    size_t stoppedAt = 0;
    Heard looped = Run([&](Engine& e, const Heard& soFar) {
        if (stopped) return soFar.Frames() >= stoppedAt + kSlack + kRate / 10;  // a tenth of a second past the slack
        if (src) {
            if (soFar.LoudFrames() <= 2 * clipFrames) return false;
            playingBeforeStop = src->isPlaying();
            src->Stop();
            playingAfterStop = src->isPlaying();
            stopped = true;
            stoppedAt = soFar.Frames();
            return false;
        }
        if (e.stepCount() != 1) return false;
        src = e.audio().CreateSource();
        src->SetClip(e.audio().AddClip(Flat("hum", 0.25f, clipSeconds)));
        src->SetLoop(true);
        src->Play();
        return false;
    });
    ASSERT_FALSE(timedOut_) << (stopped ? "the file stopped growing after Stop"
                                        : "two passes of the looping clip were never heard");
    EXPECT_TRUE(playingBeforeStop);
    EXPECT_FALSE(playingAfterStop);
    EXPECT_GT(looped.LoudFrames(), 2 * clipFrames);
    ASSERT_GE(looped.Frames(), stoppedAt + kSlack + kRate / 10);
    for (size_t i = stoppedAt + kSlack; i < looped.samples.size(); ++i) {
        ASSERT_EQ(looped.samples[i], 0) << "still sounding after Stop, at frame " << i;
    }
}

// A source's clip, started and stopped away from silence (as music is), rises and falls over a
// few milliseconds instead of jumping: no step between two frames comes near the clip's level.
TEST_F(SdlAudio, ASourceFadesInWhenItStartsAndOutWhenItStops) {
    AudioSource* src = nullptr;
    bool stopped = false;
    size_t stoppedAt = 0;
    Heard h = Run([&](Engine& e, const Heard& soFar) {
        if (stopped) return soFar.Frames() >= stoppedAt + kSlack + kRate / 10;
        if (src) {
            if (soFar.LoudFrames() < size_t(kRate / 10)) return false;
            src->Stop();
            stopped = true;
            stoppedAt = soFar.Frames();
            return false;
        }
        if (e.stepCount() != 1) return false;
        src = e.audio().CreateSource();
        src->SetClip(e.audio().AddClip(Flat("drone", 0.25f, 0.05)));
        src->SetLoop(true);
        src->Play();
        return false;
    });
    SKIP_IF_NO_SDL();
    ASSERT_FALSE(timedOut_);
    ASSERT_TRUE(stopped);
    EXPECT_NEAR(h.Peak(), 8192, 2);
    int biggestStep = 0;
    size_t rising = 0, falling = 0;  // frames strictly between silence and full level
    for (size_t f = 0; f < h.Frames(); ++f) {
        const int now = h.samples[f], before = f > 0 ? h.samples[f - 1] : 0;
        biggestStep = std::max(biggestStep, std::abs(now - before));
        if (now > 0 && now < 8190) ++(falling > 0 || (rising > 0 && before >= 8190) ? falling : rising);
    }
    // 6 ms is 265 frames: about 31 a frame for a clip at 8192.
    EXPECT_LT(biggestStep, 8192 / 100);
    EXPECT_GT(rising, 200u);
    EXPECT_GT(falling, 200u);
}

// A clip is kept once: Audio holds it as 16-bit frames in the device's format with the float
// samples it was made from let go, and the mixer plays that memory with no copy of its own.
// Replacing a clip while it plays halts the old sound before its memory goes (the sanitizer
// build sees any read of it after), and the new contents play.
TEST_F(SdlAudio, AClipIsKeptOnceInTheDevicesFormatAndReplacedWhilePlaying) {
    const double clipSeconds = 0.05;
    AudioSource* src = nullptr;
    const AudioClip* clip = nullptr;
    SdlAudioDevice* device = nullptr;
    bool replaced = false, formatOk = false;
    int chunksAtFirst = -1;
    size_t ownedAtFirst = 1, replacedAt = 0;
    Heard h = Run([&](Engine& e, const Heard& soFar) {
        if (replaced) return soFar.Frames() >= replacedAt + kSlack + kRate / 10;
        if (src) {
            if (soFar.LoudFrames() < size_t(kRate / 10)) return false;
            // The new contents reach the same pointer; the old sound has been halted.
            EXPECT_EQ(e.audio().AddClip(Flat("hum", 0.5f, clipSeconds)), clip);
            EXPECT_FALSE(src->isPlaying());
            src->Play();
            replaced = true;
            replacedAt = soFar.Frames();
            return false;
        }
        if (e.stepCount() != 1) return false;
        device = dynamic_cast<SdlAudioDevice*>(&e.audio().device());
        if (!device) return true;
        clip = e.audio().AddClip(Flat("hum", 0.25f, clipSeconds));
        formatOk = clip->samples.empty() && clip->format() == device->format() && device->format().channels == 1 &&
                   clip->pcm.size() == size_t(clipSeconds * kRate);
        chunksAtFirst = device->sharedChunks();
        ownedAtFirst = device->ownedBytes();
        src = e.audio().CreateSource();
        src->SetClip(clip);
        src->SetLoop(true);
        src->Play();
        return false;
    });
    SKIP_IF_NO_SDL();
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(timedOut_);
    EXPECT_TRUE(formatOk);
    EXPECT_EQ(chunksAtFirst, 1);
    EXPECT_EQ(ownedAtFirst, 0u);
    // Before the replacement the clip at 0.25, after it the new one at 0.5.
    int before = 0, after = 0;
    for (size_t f = 0; f < h.Frames(); ++f) {
        int& peak = f < replacedAt ? before : after;
        peak = std::max(peak, int(h.samples[f]));
    }
    EXPECT_NEAR(before, 8192, 2);
    EXPECT_NEAR(after, 16384, 2);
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
