#pragma once
// The note-sequence format of the game's music: a tempo and bar grid, instruments made of
// synthesizer layers, patterns of notes, and voices that play patterns. The format is described
// in assets/Audio/README.md. A looping track is rendered so that its end runs into its start
// with no seam: notes still ringing at the end carry on at the start.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/synth.h"

namespace tc::music {

struct Instrument {
    std::string name;
    std::vector<synth::Layer> layers;
    double gate = 0.9;     // share of a note's length that is held before the release
    bool oneshot = false;  // the note's length does not matter: each layer holds its own sustain
};

struct Note {
    int64_t step = 0;            // from the start of the track
    int64_t length = 1;          // steps
    std::vector<double> freqs;   // Hz; a 0 is a hit at the instrument's own pitch
    float gain = 1;
};

struct Voice {
    std::string name;
    size_t instrument = 0;       // index into Song::instruments
    double volume = 0.5;
    double echoTime = 0, echoFeedback = 0;
    std::vector<Note> notes;
    int64_t steps = 0;           // the voice's length
};

struct Song {
    std::string name;
    double tempo = 120;          // beats per minute
    int stepsPerBeat = 4;
    int barSteps = 16;
    int bars = 0;
    bool loop = false;
    double peak = 0;             // > 0: the mix is scaled so its loudest sample is this
    std::vector<Instrument> instruments;
    std::vector<Voice> voices;
};

// Errors are "path:line: message"; false when there was any.
bool ParseSong(std::string_view text, const std::string& name, const std::string& path, Song& out,
               std::vector<std::string>& errors);

// Whole samples per step, so that every note and the loop point fall on a sample.
size_t StepSamples(const Song& song);
// The samples of the track from its start to its last bar line.
size_t TrackSamples(const Song& song);

// A track is rendered as its distinct sounds, each once, then copied into place: music repeats
// itself, and a bass note or a drum hit heard fifty times is made once.
struct Sound {
    size_t instrument = 0, layer = 0;
    double freq = 0;    // Hz
    size_t hold = 0;    // samples held before the release
    size_t length = 0;  // samples in all
};
struct Placement {
    size_t sound = 0;
    size_t at = 0;  // sample of the track where it starts (a loop's may lie past its end)
    float gain = 1;
};
struct Plan {
    std::vector<Sound> sounds;
    std::vector<Placement> placements;
    size_t length = 0;  // a loop: TrackSamples; a track played once: until its last sound ends
};
Plan MakePlan(const Song& song);
std::vector<float> RenderSound(const Song& song, const Sound& sound);
// Adds every placement's samples that fall in [from, to) of the track to mix[from..to); a loop's
// sounds that ring past its end carry on at its start. Slices can be mixed in parallel.
void MixSlice(const Song& song, const Plan& plan, const std::vector<std::vector<float>>& sounds, size_t from, size_t to,
              float* mix);
// Scales the mix so its loudest sample is the song's peak (when it has one).
void ScaleToPeak(const Song& song, std::vector<float>& mix);
// All of it in one call.
std::vector<float> Render(const Song& song);

// The song played `times` times in a row as one straight performance with no wrapping: what a
// listener would hear if the loop were played out. A loop's render matches any middle pass.
std::vector<float> RenderStraight(const Song& song, int times);

}  // namespace tc::music
