/*
 * Encodes float samples as mono 16-bit WAV files and dumps every synthesized clip into a folder,
 * with a table of measurements beside them. ExportAudio synthesizes the whole set once, then sends
 * each clip through WriteWav, which has WavBytes build the complete file in memory first. Only a
 * missing folder stops the run early; later failures go to stderr, turn the return code to 1 and
 * leave the remaining clips to be written.
 */
#include "audio/wav_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "audio/clip_library.h"
#include "audio/synth.h"

namespace tc {
namespace {

// WAV numbers are little-endian, so the low byte goes first whatever the host's order: 0x1234 is
// stored as 34 12.
void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

std::string WavBytes(const std::vector<float>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte chunk header: 44 header bytes less 8 is 36, plus the
    // data.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second, at 2 bytes a sample: 44100 Hz gives 88200.
    Put32(out, static_cast<uint32_t>(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (float s : samples) {
        // NaN would pass through clamp unchanged and has no defined rounding, so non-finite
        // samples become silence.
        const float c = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
        // Scaling by 32767 keeps both ends inside int16: -1 gives -32767, 0.5 gives 16384.
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.f))));
    }
    return out;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate, std::string& error) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = WavBytes(samples, sampleRate);
    if (f) f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

int ExportAudio(const platform::Assets& assets, const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "tilecrypt: cannot make the folder %s\n", dir.c_str());
        return 1;
    }
    ClipSet set = SynthesizeAll(assets);
    int rc = set.errors.empty() ? 0 : 1;
    for (const std::string& e : set.errors) std::fprintf(stderr, "tilecrypt: %s\n", e.c_str());

    std::string table = "name\tkind\tseconds\tpeak\trms\tcrossings_per_s\trms_freq_hz\tloudest_at_s\tloudness_db\tphone_db\tdc_percent\n";
    for (const platform::AudioClip& c : set.clips) {
        std::string error;
        if (!WriteWav(dir + "/" + c.name + ".wav", c.samples, c.sampleRate, error)) {
            std::fprintf(stderr, "tilecrypt: %s\n", error.c_str());
            rc = 1;
        }
        // Measured on the float samples, before WavBytes clamps them, so a peak above 1 still
        // shows in the table.
        const synth::Stats st = synth::Measure(c.samples, c.sampleRate);
        const synth::Levels lv = synth::MeasureLevels(c.samples, c.sampleRate);
        // Loops are tested first: a clip in both sets is listed as a loop.
        const char* kind = set.loops.count(c.name) ? "loop" : set.music.count(c.name) ? "music" : "effect";
        char row[256];
        std::snprintf(row, sizeof row, "%s\t%s\t%.3f\t%.3f\t%.3f\t%.0f\t%.0f\t%.3f\t%.1f\t%.1f\t%.2f\n", c.name.c_str(),
                      kind, st.seconds, st.peak, st.rms, st.crossingsPerSec, st.rmsFreq, st.loudestAt, lv.loudness,
                      lv.phone, 100.0 * lv.dc);
        table += row;
    }
    std::ofstream f(dir + "/clips.tsv", std::ios::trunc);
    f << table;
    if (!f) {
        std::fprintf(stderr, "tilecrypt: cannot write %s/clips.tsv\n", dir.c_str());
        rc = 1;
    }
    std::printf("wrote %zu clips to %s\n", set.clips.size(), dir.c_str());
    return rc;
}

}  // namespace tc
