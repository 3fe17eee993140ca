// How loud the clips are, and whether they can be told apart and heard on a small speaker: the
// loudness measure on known signals, rendering to a role's loudness, and the shipped clips
// measured against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "audio/clip_library.h"
#include "audio/recipe.h"
#include "audio/synth.h"
#include "platform/assets.h"
#include "platform/audio.h"

namespace tc {
namespace {

constexpr double kRate = synth::kSampleRate;

std::vector<float> Tone(double hz, double amplitude, double seconds) {
    std::vector<float> s(size_t(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / kRate));
    return s;
}

TEST(Levels, ReadKnownSignals) {
    // A full-scale 1 kHz sine reads -3 dB on a K-weighted meter; half of it 6 dB less.
    EXPECT_NEAR(synth::Loudness(Tone(1000, 1.0, 0.5)), -3.01, 0.1);
    EXPECT_NEAR(synth::Loudness(Tone(1000, 0.5, 0.5)), -9.03, 0.1);
    // Only the loudest 100 ms count: a burst and the same burst followed by a quiet tail.
    std::vector<float> burst = Tone(1000, 0.5, 0.2), tail = Tone(1000, 0.05, 1.0);
    std::vector<float> both = burst;
    both.insert(both.end(), tail.begin(), tail.end());
    EXPECT_NEAR(synth::Loudness(both), synth::Loudness(burst), 0.05);
    // A clip shorter than the window counts as padded with silence: 50 ms reads 3 dB under 100 ms.
    EXPECT_NEAR(synth::Loudness(Tone(1000, 0.5, 0.05)), synth::Loudness(Tone(1000, 0.5, 0.1)) - 3.01, 0.1);
    // The phone band: a 4 kHz tone keeps its loudness, a 100 Hz one loses 28 dB (12 dB an
    // octave over 2.3 octaves under the cutoff).
    const synth::Levels high = synth::MeasureLevels(Tone(4000, 0.5, 0.5));
    const synth::Levels low = synth::MeasureLevels(Tone(100, 0.5, 0.5));
    EXPECT_NEAR(high.phone, high.loudness, 0.2);
    EXPECT_NEAR(low.loudness - low.phone, 28, 1);
    // DC over RMS, signed; silence is silent.
    std::vector<float> offset = Tone(1000, 0.5, 0.5);
    for (float& v : offset) v += 0.05f;
    EXPECT_NEAR(synth::MeasureLevels(offset).dc, 0.05 / std::sqrt(0.125 + 0.0025), 1e-3);
    EXPECT_EQ(synth::Loudness(std::vector<float>(1000, 0.f)), synth::kSilentDb);
}

// Recipes with roles, parsed as the game parses them.
std::map<std::string, synth::Recipe> WithRoles(const std::string& text, std::vector<std::string>& errors) {
    const RoleTable roles = {{"kill", -12}, {"quiet", -30}};
    return ParseRecipes({{"it", "Audio/it.sfx", text}}, errors, roles);
}

TEST(Levels, AnEffectIsRenderedToItsRolesLoudness) {
    struct Case {
        const char* text;
        double loudness;
    } cases[] = {
        {"role kill\nwave saw\nfreq 220\nsustain 0.3\nvolume 0.1\n", -12},
        {"role quiet\nwave noise\nfreq 3000\nsustain 0.3\nvolume 2\n", -30},
        {"role kill -2\nwave square\nduty 0.2\nfreq 500\nsustain 0.3\n", -14},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        const auto recipes = WithRoles(c.text, errors);
        ASSERT_TRUE(errors.empty()) << errors[0];
        EXPECT_NEAR(synth::Loudness(synth::Render(recipes.at("it"))), c.loudness, 0.05) << c.text;
    }
    // A 2 ms click cannot be as loud as a kill without clipping: it stops at the peak limit.
    std::vector<std::string> errors;
    const std::vector<float> click =
        synth::Render(WithRoles("role kill\nwave noise\nfreq 4000\nsustain 0.002\nrelease 0\n", errors).at("it"));
    EXPECT_NEAR(synth::Measure(click).peak, synth::kMaxPeak, 1e-4);
    EXPECT_LT(synth::Loudness(click), -14);

    const char* wrong[][2] = {
        {"role boss\nwave sine\n", "Audio/it.sfx:1: role: no role 'boss' in roles.txt"},
        {"role kill 9\nwave sine\n", "Audio/it.sfx:1: role: '9' is out of range"},
        {"role\nwave sine\n", "Audio/it.sfx:1: role: a role, and a change"},
    };
    for (const auto& [text, error] : wrong) {
        std::vector<std::string> errs;
        EXPECT_TRUE(WithRoles(text, errs).empty()) << text;
        ASSERT_FALSE(errs.empty()) << text;
        EXPECT_EQ(errs[0].rfind(error, 0), 0u) << errs[0];
    }
    RoleTable roles;
    std::vector<std::string> errs;
    EXPECT_FALSE(ParseRoles("kill -12\nkill -10\nui loud\nhit -80\n", "Audio/roles.txt", roles, errs));
    EXPECT_EQ(errs, (std::vector<std::string>{"Audio/roles.txt:2: a second role 'kill'",
                                              "Audio/roles.txt:3: a role and its loudness in dB (-60 to 0)",
                                              "Audio/roles.txt:4: a role and its loudness in dB (-60 to 0)"}));
}

TEST(Levels, OscillatorsCarryNoOffset) {
    // Thin pulses and coarse noise are where an offset would hide.
    for (const char* text : {"wave square\nduty 0.1\nfreq 300\nsustain 0.5\n",
                             "wave square\nduty 0.8\nduty_sweep -1\nfreq 150\nsustain 0.5\n",
                             "wave noise\nfreq 60\nsustain 0.5\n"}) {
        std::vector<std::string> errors;
        const auto r = ParseRecipes({{"it", "Audio/it.sfx", text}}, errors);
        ASSERT_TRUE(errors.empty());
        synth::Layer layer = r.at("it").layers[0];
        std::vector<float> raw;
        synth::RenderLayer(layer, 0, layer.sustain, 1.f, 7, raw);  // the layer itself, before any correction
        EXPECT_LT(std::fabs(synth::MeasureLevels(raw).dc), 0.005) << text;
    }
}

// --- the shipped clips ---

struct Shipped {
    ClipSet set;
    std::map<std::string, synth::Recipe> recipes;
    RoleTable roles;
    std::map<std::string, const platform::AudioClip*> byName;
};

const Shipped& Ship() {
    static const Shipped s = [] {
        Shipped s;
        platform::Assets assets;
        EXPECT_TRUE(assets.SetRoot(TILECRYPT_SOURCE_ASSETS));
        s.set = SynthesizeAll(assets);
        std::vector<RecipeSource> sources;
        std::vector<std::string> errors;
        for (platform::TextAsset& a : assets.AllUnder(kAudioFolder)) {
            if (a.name == "roles") ParseRoles(a.text, a.path, s.roles, errors);
            else if (a.path.size() > 4 && a.path.compare(a.path.size() - 4, 4, ".sfx") == 0)
                sources.push_back({a.name, a.path, a.text});
        }
        s.recipes = ParseRecipes(sources, errors, s.roles);
        for (const std::string& e : errors) ADD_FAILURE() << e;
        for (const platform::AudioClip& c : s.set.clips) s.byName[c.name] = &c;
        return s;
    }();
    return s;
}

const std::vector<float>& Samples(const std::string& name) {
    auto it = Ship().byName.find(name);
    static const std::vector<float> none;
    EXPECT_NE(it, Ship().byName.end()) << name;
    return it == Ship().byName.end() ? none : it->second->samples;
}

TEST(ShippedLevels, NoClipCarriesAnOffset) {
    for (const platform::AudioClip& c : Ship().set.clips)
        EXPECT_LT(std::fabs(synth::MeasureLevels(c.samples).dc), 0.01) << c.name;
}

// Every effect has a role and sounds as loud as the role says, within 2 dB: a clip too peaky to
// get there without clipping shows here.
TEST(ShippedLevels, EveryEffectIsAsLoudAsItsRole) {
    ASSERT_FALSE(Ship().roles.empty());
    for (const auto& [name, recipe] : Ship().recipes) {
        ASSERT_TRUE(recipe.normalise) << name << " has no role";
        const double want = Ship().roles.at(recipe.role);
        EXPECT_NEAR(synth::Loudness(Samples(name)), want, 2.0) << name << " (" << recipe.role << ")";
    }
}

// A phone speaker plays little under 500 Hz: every effect keeps at least a third of its
// loudness (its K-weighted energy) above that, so it loses under 4.8 dB there.
TEST(ShippedLevels, EveryEffectIsHeardOnAPhoneSpeaker) {
    const double third = 10 * std::log10(3.0);
    for (const auto& [name, recipe] : Ship().recipes) {
        const synth::Levels l = synth::MeasureLevels(Samples(name));
        EXPECT_LE(l.loudness - l.phone, third) << name << ": " << l.loudness << " dB, " << l.phone << " dB on a phone";
    }
}

// The spectral envelope of a clip: its energy in half-octave bands from 100 Hz to 18 kHz, summed
// over Hann-windowed frames of 1024 samples (hop 512), in dB relative to the mean of the bands
// (so loudness does not count), each band no lower than 60 dB under the strongest. The distance
// of two clips is the root-mean-square difference of their envelopes, in dB.
constexpr int kBands = 15;
using Envelope = std::array<double, kBands>;

void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

Envelope SpectralEnvelope(const std::vector<float>& s) {
    constexpr size_t kFrame = 1024, kHop = 512;
    Envelope bands{};
    std::vector<std::complex<double>> buf(kFrame);
    for (size_t at = 0; at < std::max<size_t>(1, s.size()); at += kHop) {
        for (size_t i = 0; i < kFrame; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / kFrame);
            buf[i] = at + i < s.size() ? w * s[at + i] : 0.0;
        }
        Fft(buf);
        for (size_t k = 1; k < kFrame / 2; ++k) {
            const double hz = double(k) * kRate / kFrame;
            const int band = int(std::floor(2 * std::log2(hz / 100)));
            if (band >= 0 && band < kBands) bands[size_t(band)] += std::norm(buf[k]);
        }
        if (at + kFrame >= s.size()) break;
    }
    double top = 0;
    for (double& b : bands) top = std::max(top, b = 10 * std::log10(b + 1e-20));
    double mean = 0;
    for (double& b : bands) mean += b = std::max(b, top - 60);
    mean /= kBands;
    for (double& b : bands) b -= mean;
    return bands;
}

double Distance(const Envelope& a, const Envelope& b) {
    double sum = 0;
    for (int i = 0; i < kBands; ++i) sum += (a[size_t(i)] - b[size_t(i)]) * (a[size_t(i)] - b[size_t(i)]);
    return std::sqrt(sum / kBands);
}

// A kill's creature: its name without a variant's number or the gold of a gold one.
std::string Creature(std::string name) {
    if (name.size() > 5 && name.compare(name.size() - 5, 5, "_gold") == 0) name.resize(name.size() - 5);
    while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '-' || name.back() == '_'))
        name.pop_back();
    return name;
}

// The kills of two creatures are at least as far apart as unrelated effects (of different
// roles) usually are: no closer than the nearest twentieth of those pairs. So are the pairs
// that play together or stand for different things: a kill and the punch in its frame, a slime
// and a smashed mushroom, the player bursting and a gate breaking.
TEST(ShippedLevels, KillsOfDifferentCreaturesSoundDifferent) {
    std::map<std::string, Envelope> env;
    for (const auto& [name, recipe] : Ship().recipes) env[name] = SpectralEnvelope(Samples(name));
    std::vector<double> unrelated;
    for (const auto& [a, ra] : Ship().recipes)
        for (const auto& [b, rb] : Ship().recipes)
            if (a < b && ra.role != rb.role) unrelated.push_back(Distance(env[a], env[b]));
    ASSERT_GT(unrelated.size(), 100u);
    std::sort(unrelated.begin(), unrelated.end());
    const double apart = unrelated[unrelated.size() / 20];

    std::vector<std::pair<std::string, std::string>> pairs = {
        {"kill_centipede", "punch-1"}, {"kill_centipede", "punch-2"}, {"kill_centipede", "punch-3"},
        {"kill_blob_1", "shroom-hit1"}, {"kill_blob_2", "shroom-hit2"}, {"kill_blob_3", "shroom-hit1"},
        {"player_death_explode", "door_smash"}, {"player_death_explode", "door_smash_gold"}};
    for (const auto& [a, ra] : Ship().recipes)
        for (const auto& [b, rb] : Ship().recipes)
            if (a < b && ra.role == "kill" && rb.role == "kill" && Creature(a) != Creature(b)) pairs.emplace_back(a, b);
    EXPECT_GT(pairs.size(), 200u);
    for (const auto& [a, b] : pairs)
        EXPECT_GE(Distance(env.at(a), env.at(b)), apart) << a << " and " << b << " (unrelated effects: " << apart << ")";
}

// Music started and stopped through the engine's fade: from silence into the loop's first
// sample, and out of it at its loudest sample, no step is larger than the loop's ordinary
// sample-to-sample change (its 99.9th percentile).
TEST(ShippedLevels, MusicStartsAndStopsWithoutAStep) {
    for (const char* name : {"marrowv4", "marrowintro"}) {
        SCOPED_TRACE(name);
        const std::vector<float>& s = Samples(name);
        ASSERT_GT(s.size(), size_t(kRate));
        std::vector<float> jumps;
        for (size_t i = 1; i < s.size(); ++i) jumps.push_back(std::fabs(s[i] - s[i - 1]));
        std::nth_element(jumps.begin(), jumps.begin() + std::ptrdiff_t(jumps.size() * 999 / 1000), jumps.end());
        const float usual = jumps[jumps.size() * 999 / 1000];
        // Through the fade, no step is bigger than the music's own there (or the usual one)
        // by more than the fade's own change, a 265th of the level a sample.
        auto fadedSteps = [&](const std::vector<float>& raw, const std::vector<float>& heard) {
            for (size_t i = 1; i < heard.size(); ++i)
                EXPECT_LE(std::fabs(heard[i] - heard[i - 1]), std::max(usual, std::fabs(raw[i] - raw[i - 1])) + 0.004f)
                    << i;
        };
        platform::GainRamp ramp;
        ramp.Start(synth::kSampleRate);
        const std::vector<float> rawStart(s.begin(), s.begin() + 4410);
        std::vector<float> start = rawStart;
        ramp.Apply(start.data(), start.size(), 1);
        EXPECT_LE(std::fabs(start.front()), usual);
        fadedSteps(rawStart, start);
        EXPECT_EQ(start.back(), rawStart.back());  // full after the fade

        const size_t loudest = size_t(std::max_element(s.begin(), s.end(), [](float a, float b) {
                                          return std::fabs(a) < std::fabs(b);
                                      }) - s.begin());
        const size_t end = std::min(s.size(), loudest + 4410);
        const std::vector<float> rawStop(s.begin() + std::ptrdiff_t(loudest), s.begin() + std::ptrdiff_t(end));
        EXPECT_GT(std::fabs(rawStop.front()), usual) << "stopped with no fade, it would step";
        std::vector<float> stop = rawStop;
        ramp.Release();
        ramp.Apply(stop.data(), stop.size(), 1);
        fadedSteps(rawStop, stop);
        EXPECT_EQ(stop.back(), 0.f);
    }
}

}  // namespace
}  // namespace tc
