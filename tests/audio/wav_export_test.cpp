/*
 * Checks the path from recipe text to sound: a folder of small recipes is written to a temporary
 * directory, synthesized into clips, and the clips are then read back as WAV bytes, as exported
 * files with a table, or as names registered in the engine's audio. The byte readers at the top
 * decode the files independently of the writer. Broken recipes are added only after the good run,
 * so each test first proves the clean result and then the error report.
 */
#include "audio/wav_export.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "audio/clip_library.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"

namespace tc {
namespace {

uint32_t U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    // Starts at the highest byte because WAV numbers are little-endian: bytes 2C 01 00 00 give
    // 0x12C, or 300. The cast stops a byte above 0x7F from being sign-extended over the others.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + size_t(i)]);
    return v;
}
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
// Samples start after the 44-byte header and take two bytes each, so sample 2 is read at offset
// 48.
int16_t Sample(const std::string& b, size_t i) { return static_cast<int16_t>(U16(b, 44 + 2 * i)); }

void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so the file is flushed and closed before the function returns and
    // can be read at once.
    std::ofstream(path) << text;
}

// A small asset folder: two effects, one built on the other, and a short looping track long
// enough to be mixed in several slices.
struct AudioFolder : testsupport::TempDir {
    AudioFolder() : testsupport::TempDir("tilecrypt-audio") {
        Write(*this / "Audio/blip.sfx", "wave square\nfreq 880\nsustain 0.05\nrelease 0.05\n");
        Write(*this / "Audio/blop.sfx", "like blip\npitch -12\n");
        Write(*this / "Audio/tune.song",
              "tempo 100\nsteps 4\nbar 16\nbars 4\nloop yes\n"
              "instrument t\nwave triangle\nrelease 0.6\nlayer\nwave noise\nfreq 500\nrelease 0.1\nvolume 0.1\nend\n"
              "pattern p\n| a4:4 c5:4 e5:4 a5:4 |\nend\n"
              "voice v t\necho 0.2 0.4\nplay p p^3 p^5 p^7\nend\n");
        // A file with another extension must not become a clip or an error; the tests expect
        // exactly three clips.
        Write(*this / "Audio/README.md", "not a sound\n");
        assets.SetRoot(path());
    }
    platform::Assets assets;
};

TEST(WavExport, BytesAreAMono16BitPcmFile) {
    const std::string b = WavBytes({0.f, 0.5f, -1.f, 2.f, -3.f}, 22050);
    // Five mono samples of two bytes make 10 data bytes.
    ASSERT_EQ(b.size(), 44u + 10u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(b, 4), 36u + 10u);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U16(b, 20), 1);  // PCM
    EXPECT_EQ(U16(b, 22), 1);  // mono
    EXPECT_EQ(U32(b, 24), 22050u);
    // Bytes per second: 22050 samples of two bytes each.
    EXPECT_EQ(U32(b, 28), 44100u);
    EXPECT_EQ(U16(b, 34), 16);
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(U32(b, 40), 10u);
    // The scale is 32767 on both sides, so -1 gives -32767 and not -32768; 0.5 gives 16383.5,
    // which rounds up to 16384.
    const int16_t want[] = {0, 16384, -32767, 32767, -32767};  // out of range is clamped
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Sample(b, i), want[i]) << i;
}

TEST(WavExport, WritesEveryClipAndATableOfThem) {
    AudioFolder folder;
    testsupport::TempDir out("tilecrypt-wavs");
    const std::string dir = out / "review/wavs";  // made when missing
    EXPECT_EQ(ExportAudio(folder.assets, dir), 0);
    for (const char* name : {"blip", "blop", "tune"}) {
        std::ifstream f(dir + "/" + name + ".wav", std::ios::binary);
        std::stringstream bytes;
        bytes << f.rdbuf();
        ASSERT_GT(bytes.str().size(), 44u) << name;
        EXPECT_EQ(bytes.str().substr(0, 4), "RIFF") << name;
    }
    std::ifstream table(dir + "/clips.tsv");
    std::string header, line;
    std::getline(table, header);
    EXPECT_EQ(header.rfind("name\tkind\tseconds\tpeak", 0), 0u);
    // Cuts each row at its second tab, keeping name and kind, since the measured seconds and peak
    // are not pinned here.
    std::vector<std::string> rows;
    while (std::getline(table, line)) rows.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
    EXPECT_EQ(rows, (std::vector<std::string>{"blip\teffect", "blop\teffect", "tune\tloop"}));

    // A broken recipe fails the export, and everything else is still written.
    Write(folder / "Audio/broken.sfx", "wave sine\nfreq loud\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExportAudio(folder.assets, out / "again"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Audio/broken.sfx:2: freq: 'loud' is not a number"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists(out / "again/tune.wav"));
    EXPECT_FALSE(std::filesystem::exists(out / "again/broken.wav"));
}

TEST(ClipLibrary, AnyNumberOfWorkersMakesTheSameClips) {
    AudioFolder folder;
    const ClipSet one = SynthesizeAll(folder.assets, 1);
    ASSERT_TRUE(one.errors.empty());
    ASSERT_EQ(one.clips.size(), 3u);
    // Seven workers outnumber the three clips, so some have nothing to render.
    for (unsigned threads : {2u, 7u}) {
        // Started early and finished later, as start-up does around opening the window.
        ClipRenderer r;
        r.Start(folder.assets, threads);
        const ClipSet many = r.Finish();
        ASSERT_EQ(many.clips.size(), one.clips.size());
        for (size_t i = 0; i < one.clips.size(); ++i) {
            EXPECT_EQ(many.clips[i].name, one.clips[i].name);
            // Samples are compared exactly, without tolerance: the split between workers may not
            // change even one value.
            EXPECT_EQ(many.clips[i].samples, one.clips[i].samples) << one.clips[i].name << " with " << threads;
        }
    }
    // Into the engine's Audio, where a broken file is logged and skipped.
    Write(folder / "Audio/broken.song", "tempo 100\n");
    platform::Log::SetEcho(false);
    // Cleared so that the message looked for below can only come from this AddClips run.
    platform::Log::Clear();
    platform::Audio audio(std::make_unique<platform::RecordingAudioDevice>());
    // Four recipes are in the folder, but only the three that rendered are counted.
    EXPECT_EQ(AddClips(SynthesizeAll(folder.assets), audio), 3);
    EXPECT_EQ(audio.ClipNames(), (std::vector<std::string>{"blip", "blop", "tune"}));
    EXPECT_TRUE(platform::Log::Contains("audio: Audio/broken.song:1: no 'bars' line"));
}

}  // namespace
}  // namespace tc
