#include "audio/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tc::music {
namespace {

constexpr double kRate = synth::kSampleRate;

// The head of every small song here: a one-bar loop at 120 with a plain tone and a drum.
const std::string kHead =
    "tempo 120\nsteps 4\nbar 16\nbars 1\nloop yes\n"
    "instrument tone\nwave sine\nattack 0.002\nrelease 0.01\nend\ninstrument drum\noneshot\nwave noise\nsustain 0.01\nend\n";
constexpr int kHeadLines = 15;

Song ParseOk(const std::string& text) {
    Song s;
    std::vector<std::string> errors;
    EXPECT_TRUE(ParseSong(text, "song", "Audio/song.song", s, errors)) << (errors.empty() ? "" : errors[0]);
    return s;
}

TEST(MusicFormat, ErrorsNameTheFileAndLine) {
    struct Case {
        std::string body;
        int line;  // counted from the first line after the head
        const char* error;
    } cases[] = {
        {"voice v tone\n| a4:3 |\nend\n", 2, "bar line 3 steps into a bar of 16"},
        {"voice v tone\nh4:16\nend\n", 2, "'h4:16' is not a note"},
        {"voice v tone\n-:4 a4:12\nend\n", 2, "'-' holds a note, and there is none just before it"},
        {"voice v tone\nplay nope\nend\n", 2, "no pattern 'nope'"},
        {"pattern p\nplay p\nend\nvoice v tone\nplay p\nend\n", 2, "pattern 'p' plays itself"},
        {"voice v flute\na4:16\nend\n", 1, "no instrument 'flute'"},
        {"voice v tone\na4:8\nend\n", 1, "voice 'v' lasts 8 steps, the track 16"},
        {"voice v tone\nplay p*x\nend\n", 2, "'p*x': the count after '*' is a whole number"},
        {"tempi 100\nvoice v tone\na4:16\nend\n", 1, "unknown key 'tempi'"},
        {"instrument more\nwave sine\nvoice v tone\na4:16\nend\n", 3, "'voice' inside the instrument"},
        {"voice v tone\na4:16\n", 1, "the voice begun here has no 'end'"},
    };
    for (const Case& c : cases) {
        Song s;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseSong(kHead + c.body, "song", "Audio/song.song", s, errors)) << c.body;
        const std::string want = "Audio/song.song:" + std::to_string(kHeadLines + c.line) + ": " + c.error;
        bool found = false;
        for (const std::string& e : errors) found = found || e.rfind(want, 0) == 0;
        EXPECT_TRUE(found) << "wanted: " << want << "\ngot: " << (errors.empty() ? "nothing" : errors[0]);
    }
    std::vector<std::string> errors;
    Song s;
    EXPECT_FALSE(ParseSong("tempo 100\n", "x", "Audio/x.song", s, errors));
    EXPECT_EQ(errors.at(0), "Audio/x.song:1: no 'bars' line: the track needs a length");
}

TEST(MusicFormat, NotesSoundAtTheirPitch) {
    struct Case {
        const char* body;
        double hz;
    } cases[] = {
        {"voice v tone\na4:16\nend\n", 440.0},
        {"voice v tone\nc5:16\nend\n", 523.25},
        {"voice v tone\nbb3:16\nend\n", 233.08},
        {"voice v tone\nc#5:16\nend\n", 554.37},
        {"pattern low\n| a3:16 |\nend\nvoice v tone\nplay low^12\nend\n", 440.0},
        {"voice v tone\na4:4 - - -\nend\n", 440.0},
    };
    for (const Case& c : cases) {
        const std::vector<float> s = Render(ParseOk(kHead + c.body));
        // Away from the note's edges: from 0.2 s to 1.6 s.
        std::vector<float> mid(s.begin() + 8820, s.begin() + 70560);
        EXPECT_NEAR(synth::Measure(mid).crossingsPerSec / 2, c.hz, c.hz * 0.01) << c.body;
    }
}

TEST(MusicFormat, NotesStartOnTheirStepAndHoldForTheirLength) {
    const Song song = ParseOk(kHead + "voice v drum\n.:3 x:1 .:12\nend\nvoice w tone\n.:8 a4:2 .:6\nend\n");
    // 120 beats a minute, four steps a beat: 5512.5 samples a step, kept whole.
    ASSERT_EQ(StepSamples(song), 5513u);
    ASSERT_EQ(TrackSamples(song), 16u * 5513u);
    const std::vector<float> s = Render(song);
    auto firstSound = [&](size_t from) {
        for (size_t i = from; i < s.size(); ++i)
            if (s[i] != 0.f) return i;
        return s.size();
    };
    const size_t hit = firstSound(0);
    EXPECT_GE(hit, 3u * 5513u);
    EXPECT_LE(hit, 3u * 5513u + 1);
    const size_t tone = firstSound(4u * 5513u);
    EXPECT_GE(tone, 8u * 5513u);
    EXPECT_LE(tone, 8u * 5513u + 1);
    // The tone holds for 0.9 of its two steps, then releases in 10 ms.
    const size_t end = 8u * 5513u + size_t(0.9 * 2 * 5513) + size_t(0.01 * kRate);
    EXPECT_GT(std::fabs(s[end - 300]), 0.f);
    for (size_t i = end + 3; i < 16u * 5513u; ++i) ASSERT_EQ(s[i], 0.f) << i;
}

TEST(MusicRender, ALoopRunsIntoItselfWithNoSeam) {
    // Notes ring and echo well past the loop's end.
    const Song song = ParseOk(
        "tempo 120\nsteps 4\nbar 16\nbars 2\nloop yes\n"
        "instrument ring\nwave triangle\nattack 0.005\nfall 0.3\nfloor 0.2\nrelease 0.9\nlayer\nwave noise\n"
        "freq 900\nlowpass 2000\nattack 0.001\nrelease 0.2\nvolume 0.2\nend\n"
        "voice v ring 0.6\necho 0.31 0.5\n| a4:4 c5:4 e5:4 a5:4 | .:8 g5:4 e5:4 |\nend\n");
    const std::vector<float> loop = Render(song);
    ASSERT_EQ(loop.size(), TrackSamples(song));
    const std::vector<float> straight = RenderStraight(song, 2);
    ASSERT_GE(straight.size(), 2 * loop.size());

    // The loop is exactly what a second pass of a performance played straight through sounds like.
    float worst = 0, wrapped = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        worst = std::max(worst, std::fabs(loop[i] - straight[loop.size() + i]));
        wrapped = std::max(wrapped, std::fabs(loop[i] - straight[i]));
    }
    EXPECT_LT(worst, 1e-5f);
    // And not the first pass: the end's ringing is carried on at the start.
    EXPECT_GT(wrapped, 0.01f);
}

TEST(MusicRender, ATrackPlayedOnceRingsOutAndStopsInSilence) {
    const Song song = ParseOk(
        "tempo 120\nsteps 4\nbar 16\nbars 1\nloop no\npeak 0.8\n"
        "instrument ring\nwave triangle\nrelease 1.5\nend\nvoice v ring\necho 0.2 0.4\n.:12 a4:4\nend\n");
    const std::vector<float> s = Render(song);
    // The last note starts at 1.5 s, holds 0.45 s, releases over 1.5 s, and echoes four times
    // before the repeats fall under 2 %.
    EXPECT_NEAR(double(s.size()) / kRate, 1.5 + 0.45 + 1.5 + 4 * 0.2, 0.01);
    EXPECT_FLOAT_EQ(float(synth::Measure(s).peak), 0.8f);
    EXPECT_LT(std::fabs(s.back()), 1e-4f);
}

}  // namespace
}  // namespace tc::music
