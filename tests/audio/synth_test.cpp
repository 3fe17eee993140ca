/*
 * Checks the recipe text format and the synthesizer that turns a parsed recipe into samples. Most
 * tests pass a short recipe through Parse and synth::Render, then compare figures from
 * synth::Measure, such as peak, zero crossings and rms frequency, with values worked out by hand.
 * Tests of errors call the parsing functions directly, since Parse expects none. Times in seconds
 * become sample positions through the shared rate.
 */
#include "audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "audio/recipe.h"

namespace tc {
namespace {

using synth::Layer;
using synth::Recipe;
using synth::Wave;

constexpr double kRate = synth::kSampleRate;

// Adds the text under the name "it" after the other sources, so it can build on them with 'like'.
// On failure it records the errors and returns an empty recipe, so the test goes on instead of
// throwing at the lookup.
Recipe Parse(const std::string& text, const std::vector<RecipeSource>& others = {}) {
    std::vector<RecipeSource> sources = others;
    sources.push_back({"it", "Audio/it.sfx", text});
    std::vector<std::string> errors;
    auto recipes = ParseRecipes(sources, errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    return recipes.count("it") ? recipes.at("it") : Recipe{};
}

// Only the end is clamped to the signal, so from must lie inside it and not after to. From 0.5 to
// 1.0 covers samples 22050 up to, but not including, 44100.
std::vector<float> Slice(const std::vector<float>& s, double from, double to) {
    const size_t a = static_cast<size_t>(from * kRate), b = std::min(s.size(), static_cast<size_t>(to * kRate));
    return {s.begin() + std::ptrdiff_t(a), s.begin() + std::ptrdiff_t(b)};
}

TEST(RecipeFormat, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"wave sine\natack 0.1\n", "Audio/it.sfx:2: unknown key 'atack'"},
        {"freq high\n", "Audio/it.sfx:1: freq: 'high' is not a number"},
        {"freq 0\n", "Audio/it.sfx:1: freq: '0' is out of range"},
        {"duty 0.5 0.6\n", "Audio/it.sfx:1: duty: too many values"},
        {"wave sawtooth\n", "Audio/it.sfx:1: wave: unknown wave 'sawtooth'"},
        {"arp 12\n", "Audio/it.sfx:1: arp: missing value"},
        {"bits 4.5\n", "Audio/it.sfx:1: bits: '4.5' is not a whole number"},
        {"# nothing but a comment\n", "Audio/it.sfx: no layers"},
        {"volume 1\nlike other\n", "Audio/it.sfx:2: 'like' must come first"},
        {"like missing\n", "Audio/it.sfx:1: no usable recipe 'missing' to be like"},
        {"volume 1\nlayer 3\n", "Audio/it.sfx:2: 'layer' takes nothing"},
        {"sustain 30\n", "Audio/it.sfx: a layer lasts longer than 20 s"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        Recipe r;
        EXPECT_FALSE(ParseRecipe(c.text, "it", "Audio/it.sfx", nullptr, r, errors)) << c.text;
        ASSERT_FALSE(errors.empty()) << c.text;
        // rfind with position 0 matches only at the start, so the expected text is a prefix and
        // the message may say more. Faults of the recipe as a whole, such as having no layers,
        // carry no line number.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
}

TEST(RecipeFormat, LikeCopiesAnotherRecipeAndPitchShiftsEveryLayer) {
    const std::vector<RecipeSource> base = {
        {"base", "Audio/base.sfx", "wave sine\nfreq 200\n# the second layer\nlayer\nwave noise\nfreq 1000 # a word comment\n"}};
    // A pitch of 12 semitones doubles both copied layers, 200 to 400 and 1000 to 2000. 'layer 2'
    // then goes back to the second copied layer instead of adding one, so only its volume changes.
    const Recipe r = Parse("like base\npitch 12\nlayer 2\nvolume 0.25\n", base);
    ASSERT_EQ(r.layers.size(), 2u);
    EXPECT_EQ(r.layers[0].wave, Wave::Sine);
    EXPECT_DOUBLE_EQ(r.layers[0].freq, 400);
    EXPECT_DOUBLE_EQ(r.layers[1].freq, 2000);
    EXPECT_DOUBLE_EQ(r.layers[1].volume, 0.25);
    EXPECT_DOUBLE_EQ(r.layers[0].volume, Layer{}.volume);
    // A variant gets noise of its own.
    std::vector<std::string> errors;
    auto pair = ParseRecipes({base[0], {"it", "Audio/it.sfx", "like base\n"}}, errors);
    EXPECT_NE(pair.at("it").seed, pair.at("base").seed);

    // A recipe built on one that has an error, or on itself through another, is left out.
    errors.clear();
    auto all = ParseRecipes({{"a", "Audio/a.sfx", "like b\n"},
                             {"b", "Audio/b.sfx", "like a\n"},
                             {"c", "Audio/c.sfx", "freq -1\n"},
                             {"d", "Audio/d.sfx", "like c\n"},
                             {"e", "Audio/e.sfx", "freq 300\n"}},
                            errors);
    // Only "e" survives: "a" and "b" refer to each other, "c" has a negative frequency, and "d"
    // builds on "c".
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(all.count("e"), 1u);
    bool circle = false;
    for (const std::string& e : errors) circle = circle || e.find("goes round in a circle") != std::string::npos;
    EXPECT_TRUE(circle);
}

TEST(Synth, LengthFollowsTheEnvelopeAndNeitherEndClicks) {
    const Recipe r = Parse(
        "wave square\nfreq 300\nattack 0.01\nsustain 0.1\nrelease 0.2\nvolume 0.8\n"
        "layer\nwave noise\ndelay 0.3\nattack 0\nsustain 0.05\nrelease 0\n");
    // The first layer ends at 0.01 + 0.1 + 0.2 = 0.31 s, before the delayed one. The tolerance is
    // one and a half samples, which leaves room for rounding only.
    const std::vector<float> s = synth::Render(r);
    // The delayed layer ends last: 0.3 + the shortest edges of 1 ms each + 0.05.
    EXPECT_NEAR(double(s.size()) / kRate, 0.352, 1.5 / kRate);
    EXPECT_EQ(s.front(), 0.f);
    EXPECT_LT(std::fabs(s.back()), 0.01f);
    const synth::Stats st = synth::Measure(s);
    EXPECT_GT(st.peak, 0.5);
    EXPECT_LT(st.peak, 1.0);
    // The same recipe renders the same samples.
    EXPECT_EQ(synth::Render(r), s);
}

TEST(Synth, PitchFollowsFrequencySlideAndArpeggio) {
    struct Case {
        const char* what;
        const char* text;
        double firstHalfHz, secondHalfHz;  // from zero crossings over the first and second half second
    } cases[] = {
        {"sine", "wave sine\nfreq 440\nsustain 1\n", 440, 440},
        {"square", "wave square\nfreq 220\nsustain 1\n", 220, 220},
        {"triangle", "wave triangle\nfreq 330\nsustain 1\n", 330, 330},
        {"saw", "wave saw\nfreq 150\nsustain 1\n", 150, 150},
        {"an octave up after half a second", "wave sine\nfreq 300\narp 12 0.5\nsustain 1\n", 300, 600},
        {"a slide of an octave a second", "wave sine\nfreq 200\nslide 1\nsustain 1\n", 239, 338},
    };
    // A cycle crosses zero twice, hence the division by 2. The slide is 200 * 2^t, and its mean
    // over a half second is the difference between the end frequencies divided by 0.5 * ln 2:
    // (282.8 - 200) / 0.3466 = 239, then (400 - 282.8) / 0.3466 = 338.
    for (const Case& c : cases) {
        const std::vector<float> s = synth::Render(Parse(c.text));
        const double a = synth::Measure(Slice(s, 0.0, 0.5)).crossingsPerSec / 2;
        const double b = synth::Measure(Slice(s, 0.5, 1.0)).crossingsPerSec / 2;
        EXPECT_NEAR(a, c.firstHalfHz, c.firstHalfHz * 0.03) << c.what;
        EXPECT_NEAR(b, c.secondHalfHz, c.secondHalfHz * 0.03) << c.what;
    }
}

TEST(Synth, FiltersMoveWhereTheEnergySits) {
    const double white = synth::Measure(synth::Render(Parse("wave noise\nfreq 2000\nsustain 0.5\n"))).rmsFreq;
    const double low = synth::Measure(synth::Render(Parse("wave noise\nfreq 2000\nlowpass 500\nsustain 0.5\n"))).rmsFreq;
    const double high = synth::Measure(synth::Render(Parse("wave noise\nfreq 2000\nhighpass 6000\nsustain 0.5\n"))).rmsFreq;
    const double lowNoise = synth::Measure(synth::Render(Parse("wave noise\nfreq 40\nsustain 0.5\n"))).rmsFreq;
    EXPECT_LT(low, white / 4);
    EXPECT_GT(high, white);
    // Pitched noise: a low frequency makes a rumble.
    EXPECT_LT(lowNoise, white / 4);

    // A low-pass passes a tone well under its cutoff nearly untouched, and all but stops one far above.
    auto rms = [&](const char* text) { return synth::Measure(Slice(synth::Render(Parse(text)), 0.1, 0.4)).rms; };
    // The slice from 0.1 to 0.4 s leaves out the edges of the envelope and the filter's settling,
    // so the levels compare steady tones.
    const double open = rms("wave sine\nfreq 200\nsustain 0.5\n");
    EXPECT_NEAR(rms("wave sine\nfreq 200\nlowpass 2000\nsustain 0.5\n"), open, open * 0.05);
    // 8000 Hz lies four octaves above the cutoff. A first-order slope would still pass about a
    // sixteenth, or 6 %, so the 2 % limit calls for a steeper filter.
    EXPECT_LT(rms("wave sine\nfreq 8000\nlowpass 500\nsustain 0.5\n"), open * 0.02);
}

TEST(Synth, PeakScalesTheLoudestSampleExactly) {
    for (const char* peak : {"0.3", "0.9"}) {
        // A volume of 2 makes the layer's level differ from either target, so the result can match
        // only if the finished sound is scaled to 'peak'.
        const std::vector<float> s =
            synth::Render(Parse(std::string("peak ") + peak + "\nwave saw\nfreq 100\nvolume 2\nsustain 0.2\n"));
        EXPECT_FLOAT_EQ(float(synth::Measure(s).peak), std::stof(peak));
    }
}

TEST(Synth, MeasureReadsKnownSignals) {
    std::vector<float> s(44100, 0.f);
    // One second of a 1000 Hz sine at half scale, so only the stretch pinned below reaches full
    // scale.
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(0.5 * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / kRate));
    for (size_t i = 1000; i < 1000 + 441; ++i) s[i] = 1.f;  // 10 ms pinned at full scale
    const synth::Stats st = synth::Measure(s);
    EXPECT_DOUBLE_EQ(st.seconds, 1.0);
    EXPECT_FLOAT_EQ(float(st.peak), 1.f);
    EXPECT_NEAR(st.longestFullScale, 0.01, 1e-4);
    // 1000 cycles give 2000 crossings, and the pinned 10 ms hides about 20 of them, which the
    // tolerance allows for.
    EXPECT_NEAR(st.crossingsPerSec, 2000, 20);
    EXPECT_NEAR(st.loudestAt, 1000 / kRate, 0.002);
}

}  // namespace
}  // namespace tc
