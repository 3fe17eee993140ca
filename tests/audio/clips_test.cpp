// The clips the game ships: every name it plays has one, and each sounds like what it is for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/clip_library.h"
#include "audio/synth.h"

namespace tc {
namespace {

namespace fs = std::filesystem;

const ClipSet& Shipped() {
    static const ClipSet set = [] {
        platform::Assets assets;
        EXPECT_TRUE(assets.SetRoot(TILECRYPT_SOURCE_ASSETS));
        return SynthesizeAll(assets);
    }();
    return set;
}

const platform::AudioClip* Find(const std::string& name) {
    for (const platform::AudioClip& c : Shipped().clips)
        if (c.name == name) return &c;
    return nullptr;
}

// The names in assets/Audio/sounds.txt.
std::set<std::string> Listed() {
    std::ifstream f(std::string(TILECRYPT_SOURCE_ASSETS) + "/Audio/sounds.txt");
    EXPECT_TRUE(f.good());
    std::set<std::string> names;
    std::string line;
    while (std::getline(f, line)) {
        line.erase(std::find(line.begin(), line.end(), '#'), line.end());
        std::istringstream words(line);
        std::string w;
        while (words >> w) names.insert(w);
    }
    return names;
}

TEST(ShippedClips, EveryListedNameHasAClipAndEveryClipIsListed) {
    for (const std::string& e : Shipped().errors) ADD_FAILURE() << e;
    std::set<std::string> made;
    for (const platform::AudioClip& c : Shipped().clips) made.insert(c.name);
    const std::set<std::string> listed = Listed();
    for (const std::string& n : listed) EXPECT_TRUE(made.count(n)) << "no recipe or track for " << n;
    for (const std::string& n : made) EXPECT_TRUE(listed.count(n)) << n << " is not in sounds.txt";
    for (const char* track : {"marrowintro", "marrowv4", "win-fanfare1", "endless-fanfare"})
        EXPECT_TRUE(Shipped().music.count(track)) << track;
    EXPECT_EQ(Shipped().loops, (std::set<std::string>{"marrowintro", "marrowv4"}));
}

// Every sound name in the game's code is listed: literal names passed to the sound manager,
// names built from a literal and a number ("thud_" + n) and the music constants.
// On one thread the clips can be rendered a slice of time at a time: the same clips, sample for
// sample, as the renderer spread over every core; and Finish completes a renderer partway.
TEST(ShippedClips, RenderedInSlicesOnOneThreadTheyAreTheSame) {
    platform::Assets assets;
    ASSERT_TRUE(assets.SetRoot(TILECRYPT_SOURCE_ASSETS));
    auto same = [](const ClipSet& a, const ClipSet& b) {
        ASSERT_EQ(a.clips.size(), b.clips.size());
        for (size_t i = 0; i < a.clips.size(); ++i) {
            EXPECT_EQ(a.clips[i].name, b.clips[i].name);
            EXPECT_TRUE(a.clips[i].samples == b.clips[i].samples) << a.clips[i].name;
        }
        EXPECT_EQ(a.music, b.music);
        EXPECT_EQ(a.loops, b.loops);
        EXPECT_EQ(a.errors, b.errors);
    };
    ClipRenderer sliced;
    sliced.Start(assets, 1);
    int slices = 1;
    while (!sliced.Advance(0.002)) ++slices;
    EXPECT_GT(slices, 3);
    same(sliced.Finish(), Shipped());

    ClipRenderer partway;
    partway.Start(assets, 1);
    EXPECT_FALSE(partway.Advance(0));
    EXPECT_FALSE(partway.Advance(0.002));
    same(partway.Finish(), Shipped());

    ClipRenderer threaded;
    threaded.Start(assets, 4);
    EXPECT_FALSE(threaded.Advance(1)) << "a renderer with workers is not advanced by its caller";
    same(threaded.Finish(), Shipped());
}

TEST(ShippedClips, EveryNameTheCodePlaysIsListed) {
    // Each place a call or constant starts is found by plain search, and only the text from
    // there on is matched: the patterns over whole files are slow in a debug build.
    const std::vector<std::string> starts = {"QueueSound", "QueueDistSound", "QueueDelaySound", "QueueDistDelaySound",
                                             "PlaySound",  "PlayMusic",      "PlayLoop",        "FadeLoop",
                                             "TITLE_MUSIC", "GAME_MUSIC",    "ENDLESS_FANFARE", "WIN_FANFARE"};
    const std::regex call(R"re([A-Za-z_]+\s*\(\s*"([^"]*)"(\s*\+)?)re");
    const std::regex constant(R"re([A-Z_]+\s*=\s*"([^"]*)")re");
    const std::set<std::string> listed = Listed();
    size_t found = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TILECRYPT_SOURCE_ASSETS).parent_path() / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream f(entry.path());
        std::stringstream text;
        text << f.rdbuf();
        const std::string src = text.str();
        for (const std::string& start : starts) {
            for (size_t at = src.find(start); at != std::string::npos; at = src.find(start, at + 1)) {
                // Whole words only: QueueSound is not the end of QueueDistSound.
                if (at > 0 && (std::isalnum(static_cast<unsigned char>(src[at - 1])) || src[at - 1] == '_')) continue;
                const std::string window = src.substr(at, 200);
                std::smatch m;
                const std::regex& re = std::isupper(static_cast<unsigned char>(start[1])) ? constant : call;
                if (!std::regex_search(window, m, re, std::regex_constants::match_continuous)) continue;
                const std::string name = m[1];
                ++found;
                if (m.size() > 2 && m[2].matched) {
                    // A prefix with a number after it: at least the 1 must exist.
                    EXPECT_TRUE(listed.count(name + "1")) << entry.path() << ": " << name << "<n>";
                } else {
                    EXPECT_TRUE(listed.count(name)) << entry.path() << ": " << name;
                }
            }
        }
    }
    // The button sounds, the music constants and the spawn puff at least.
    EXPECT_GE(found, 7u);
}

TEST(ShippedClips, NoneIsSilentClippedOrTooLong) {
    for (const platform::AudioClip& c : Shipped().clips) {
        const synth::Stats st = synth::Measure(c.samples, c.sampleRate);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sampleRate, synth::kSampleRate);
        EXPECT_GT(st.peak, 0.1);
        EXPECT_GT(st.rms, 0.02);
        EXPECT_LE(st.peak, 0.99);
        EXPECT_LT(st.longestFullScale, 0.0005);
        if (Shipped().loops.count(c.name)) {
            EXPECT_GE(st.seconds, 40.0);
            EXPECT_LT(st.seconds, 120.0);
        } else if (Shipped().music.count(c.name)) {
            EXPECT_LT(st.seconds, 10.0);
        } else {
            EXPECT_LT(st.seconds, 3.0);
            // Effects start from silence and fade out to it: no click at either end.
            EXPECT_LT(std::fabs(c.samples.front()), 0.01f);
            EXPECT_LT(std::fabs(c.samples.back()), 0.01f);
            EXPECT_LT(st.tailRms, 0.02);
        }
    }
}

TEST(ShippedClips, LoopsHaveNoJumpAtTheirLoopPoint) {
    for (const std::string& name : Shipped().loops) {
        const std::vector<float>& s = Find(name)->samples;
        std::vector<float> jumps;
        for (size_t i = 1; i < s.size(); ++i) jumps.push_back(std::fabs(s[i] - s[i - 1]));
        std::nth_element(jumps.begin(), jumps.begin() + std::ptrdiff_t(jumps.size() * 999 / 1000), jumps.end());
        const float usual = jumps[jumps.size() * 999 / 1000];
        EXPECT_LE(std::fabs(s.front() - s.back()), usual) << name;
    }
}

// What each kind of sound is for, in numbers: soft steps, dull knocking thuds, bright coins, noisy
// long-tailed explosions.
TEST(ShippedClips, EachSoundsLikeWhatItIsFor) {
    using Check = std::function<bool(const synth::Stats&)>;
    struct Family {
        const char* what;
        std::vector<const char*> names;
        Check ok;
    } families[] = {
        {"soft, short steps", {"step1", "step2", "footstep_1", "footstep_2"},
         [](const synth::Stats& s) { return s.seconds < 0.15 && s.rmsFreq < 2000; }},
        {"dull thuds with a knock on top", {"thud_1", "thud_2", "thud_3"},
         [](const synth::Stats& s) { return s.seconds < 0.3 && s.rmsFreq < 900 && s.loudestAt < 0.03; }},
        {"bright, ringing coins and keys", {"coin_collect", "coin_release", "key_collect", "buy"},
         [](const synth::Stats& s) { return s.rmsFreq > 1400 && s.seconds > 0.2 && s.seconds < 0.7; }},
        {"punchy hits", {"punch-1", "punch-2", "punch-3"},
         [](const synth::Stats& s) { return s.seconds < 0.2 && s.loudestAt < 0.02 && s.peak >= 0.7; }},
        {"crunchy, noisy breaks", {"kill_skull", "pot_smash", "crab-death1"},
         [](const synth::Stats& s) { return s.crossingsPerSec > 3000 && s.loudestAt < 0.05; }},
        {"heavy, low doors", {"door_slide_down", "door_slide_up", "push_crate"},
         [](const synth::Stats& s) { return s.rmsFreq < 1200 && s.seconds >= 0.28; }},
        {"a long-tailed explosion", {"bomb_explode"},
         [](const synth::Stats& s) { return s.seconds > 1.2 && s.loudestAt < 0.1; }},
        {"quick button ticks", {"btn_click_2", "btn_back_2"},
         [](const synth::Stats& s) { return s.seconds < 0.1; }},
    };
    for (const Family& f : families) {
        for (const char* name : f.names) {
            const platform::AudioClip* c = Find(name);
            ASSERT_NE(c, nullptr) << name;
            const synth::Stats st = synth::Measure(c->samples);
            EXPECT_TRUE(f.ok(st)) << name << " should be " << f.what << ": " << st.seconds << " s, peak " << st.peak
                                  << ", " << st.rmsFreq << " Hz, " << st.crossingsPerSec << " crossings/s, loudest at "
                                  << st.loudestAt << " s";
        }
    }
    // The explosion's rumble is still there half a second on, and gone by its end.
    const std::vector<float>& boom = Find("bomb_explode")->samples;
    auto rmsAt = [&](double t) {
        std::vector<float> w(boom.begin() + std::ptrdiff_t(t * 44100), boom.begin() + std::ptrdiff_t(t * 44100 + 4410));
        return synth::Measure(w).rms;
    };
    EXPECT_GT(rmsAt(0.5), rmsAt(0.0) / 6);
    EXPECT_LT(rmsAt(1.4), rmsAt(0.0) / 20);
}

}  // namespace
}  // namespace tc
