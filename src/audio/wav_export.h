#pragma once
// Clips as WAV files, for listening to what the synthesizer makes.
#include <string>
#include <vector>

#include "platform/assets.h"

namespace tc {

// A mono 16-bit PCM WAV file of the samples (clamped to -1..1).
std::string WavBytes(const std::vector<float>& samples, int sampleRate);
bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate, std::string& error);

// Renders every effect and track under "Audio/" and writes each as DIR/<name>.wav, with
// DIR/clips.tsv listing each clip's length, peak, loudness and brightness. The folder is made
// when missing. Returns 0, or 1 when a recipe had an error or a file could not be written
// (each reason on stderr; the clips that could be made are still written).
int ExportAudio(const platform::Assets& assets, const std::string& dir);

}  // namespace tc
