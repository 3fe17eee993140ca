#pragma once
// The synthesizer every sound of the game comes from: one oscillator per layer (square, saw,
// sine, triangle or pitched noise) with a pitch slide, vibrato and arpeggio jumps, a flanger, a
// resonant low-pass and a high-pass filter, grit (drive, bit and rate reduction) and a
// four-stage envelope. Effects are a few layers summed; music notes are the same layers with
// the note's pitch and length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tc::synth {

inline constexpr int kSampleRate = 44100;

enum class Wave { Square, Saw, Sine, Triangle, Noise };

// After `time` seconds the pitch moves by `semitones`; jumps add up.
struct Arp {
    double time = 0;
    double semitones = 0;
};

// One oscillator and everything after it. Times in seconds, frequencies in Hz, slides and
// sweeps in octaves per second.
struct Layer {
    Wave wave = Wave::Square;
    double freq = 440;
    double freqMin = 20, freqMax = 16000;  // the slide stops at these
    double slide = 0, slideAccel = 0;      // octaves / s, octaves / s^2
    double vibrato = 0, vibratoRate = 6;   // depth in semitones, Hz
    std::vector<Arp> arps;
    double repeat = 0;  // every `repeat` seconds the pitch starts over (slide and jumps)
    double duty = 0.5, dutySweep = 0;  // square only; sweep in duty units per second
    double phaser = 0, phaserSweep = 0;  // flanger delay in ms, and its change in ms / s
    double lowpass = 0, lowpassSweep = 0, resonance = 0;  // cutoff 0: no low-pass
    double highpass = 0, highpassSweep = 0;               // cutoff 0: no high-pass
    double tremolo = 0, tremoloRate = 10;  // loudness wobble: depth 0..1, Hz (rattles, crackles)
    double drive = 0;  // 0..1 soft saturation
    int bits = 0;      // 0: full resolution; else the output keeps this many bits
    int crush = 1;     // each output sample is held this many samples
    // Envelope: a linear rise, a hold (with a punch that starts the hold louder and an optional
    // exponential fall toward `floor`), then a release that eases to silence.
    double attack = 0.001, sustain = 0.1, punch = 0, release = 0.1;
    double fall = 0, floor = 0;
    double delay = 0;  // the layer starts this late in its effect
    double volume = 0.5;
    double transpose = 0;  // semitones; music notes only: the note's pitch is shifted by this
};

// A whole effect: layers summed. With a loudness the result is scaled to sound that loud (as
// Loudness measures it), its peak held at kMaxPeak at most; else, when peak > 0, it is scaled
// so its loudest sample is exactly that.
struct Recipe {
    std::vector<Layer> layers;
    double peak = 0;
    bool normalise = false;
    double loudness = 0;  // dB, when normalise
    std::string role;     // what the effect is for ("kill", "ui"): where its loudness came from
    uint32_t seed = 1;
};

// The loudest sample a loudness-normalised effect may reach.
inline constexpr double kMaxPeak = 0.95;

// Takes a clip's mean off in proportion to its own smoothed magnitude, so the clip keeps its
// silent ends and carries no offset.
void RemoveOffset(std::vector<float>& samples);

// The shortest rise and release: no clip starts or ends on a click.
inline constexpr double kMinEdge = 0.001;

// Samples a layer lasts with a hold of `hold` seconds (attack, hold and release; no delay).
size_t LayerLength(const Layer& layer, double hold);

// Renders one layer with its own hold and base frequency (freq <= 0: the layer's own) into
// out, resized to LayerLength. `seed` feeds the noise.
void RenderLayer(const Layer& layer, double freq, double hold, float gain, uint32_t seed, std::vector<float>& out);

// Renders a recipe as mono samples at kSampleRate.
std::vector<float> Render(const Recipe& recipe);

// Numbers a reviewer (or a test) reads a clip by.
struct Stats {
    double seconds = 0;
    double peak = 0;
    double rms = 0;               // over the whole clip
    double crossingsPerSec = 0;   // zero crossings per second: a rough brightness
    double rmsFreq = 0;           // root-mean-square frequency in Hz: where the energy sits
    double longestFullScale = 0;  // seconds of the longest run at |s| >= 0.99
    double tailRms = 0;           // RMS of the last 10 ms
    double loudestAt = 0;         // seconds into the clip of the loudest 10 ms
};
Stats Measure(const std::vector<float>& samples, int sampleRate = kSampleRate);

// How loud a clip sounds, in dB: the mean square of the K-weighted signal (a high shelf of
// +4 dB above about 1.7 kHz and a high-pass at 38 Hz, the weighting of broadcast loudness
// meters) over its loudest 100 ms, -0.691 dB, as in loudness units; a clip shorter than 100 ms
// counts as padded with silence. Silence is -100.
inline constexpr double kLoudnessWindow = 0.1;
inline constexpr double kPhoneCutoff = 500;  // Hz
inline constexpr double kSilentDb = -100;
struct Levels {
    double loudness = kSilentDb;  // dB as above
    double phone = kSilentDb;     // the same after a 12 dB/octave high-pass at 500 Hz: a phone speaker
    double dc = 0;                // the mean sample over the RMS, signed (0.01: 1 %)
};
Levels MeasureLevels(const std::vector<float>& samples, int sampleRate = kSampleRate);
// The first part of MeasureLevels on its own.
double Loudness(const std::vector<float>& samples, bool phoneBand = false, int sampleRate = kSampleRate);

// A small deterministic hash of text, to seed noise from a clip's name.
uint32_t HashText(const std::string& text, uint32_t h = 2166136261u);

}  // namespace tc::synth
