// Songs: any text parses or gives "path:line: message" errors; a song that parsed makes its plan,
// and when its sounds are few and short they render and mix into the track's first samples.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/music.h"
#include "audio/synth.h"
#include "fuzz_support.h"

namespace {

// A plan with more sounds than this is checked for its placements but neither rendered nor mixed.
constexpr size_t kMaxSounds = 16;
// Half a second of samples at the synth's rate. One longer sound ends the run for the whole plan,
// since the mix needs every buffer.
constexpr size_t kMaxSoundSamples = tc::synth::kSampleRate / 2;
constexpr size_t kMixSamples = 8192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tc::music::Song song;
    std::vector<std::string> errors;
    const bool ok = tc::music::ParseSong(text, "fuzz", "fuzz.song", song, errors);
    // ParseSong must answer true exactly when it lists no error, so this catches both a silent
    // failure and a success that still complains.
    if (ok != errors.empty()) fuzz::Broken("ParseSong's answer and its errors disagree");
    for (const std::string& e : errors) {
        if (e.rfind("fuzz.song", 0) != 0) fuzz::Broken("error does not name its file: " + e);
    }
    if (!ok) return 0;

    const tc::music::Plan plan = tc::music::MakePlan(song);
    for (const tc::music::Placement& p : plan.placements) {
        // `sound` is an index, so one equal to the size is already out of range. MixSlice gets the
        // plan only after this.
        if (p.sound >= plan.sounds.size()) fuzz::Broken("a placement names a sound the plan lacks");
    }
    if (plan.sounds.size() > kMaxSounds) return 0;
    for (const tc::music::Sound& s : plan.sounds) {
        if (s.length > kMaxSoundSamples) return 0;
    }
    std::vector<std::vector<float>> sounds;
    for (const tc::music::Sound& s : plan.sounds) {
        sounds.push_back(tc::music::RenderSound(song, s));
        if (sounds.back().size() != s.length) fuzz::Broken("a sound renders to another length than planned");
    }
    // A plan of 3000 samples is mixed whole, a longer one up to 8192, and an empty plan leaves
    // nothing to check.
    const size_t to = std::min(plan.length, kMixSamples);
    std::vector<float> mix(to, 0.0f);
    tc::music::MixSlice(song, plan, sounds, 0, to, mix.data());
    for (float s : mix) {
        if (!std::isfinite(s)) fuzz::Broken("the mix holds a sample that is not a number");
    }
    return 0;
}
