#include "audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tc::synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Pitch, duty and filter settings move in steps of this many samples (0.7 ms): small enough to
// hear as a glide, and the per-sample loop stays free of exp and tan.
constexpr size_t kControlStep = 32;
constexpr size_t kFlangerSize = 1024;  // power of two

size_t Samples(double seconds) { return static_cast<size_t>(std::lround(std::max(0.0, seconds) * kSampleRate)); }

// The band-limiting correction for a step in a wave at phase t (0..1) moving dt
// per sample: removes most of the aliasing of naive square and saw waves.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// sin(2 pi p) for p in [0, 1): a parabola refined once, within 0.1 % of the true value.
inline double FastSine(double p) {
    const double u = p < 0.5 ? 2.0 * p : 2.0 * p - 2.0;  // the angle over pi, -1..1
    const double y = 4.0 * u * (1.0 - std::fabs(u));
    return 0.225 * (y * std::fabs(y) - y) + y;
}

inline double SoftClip(double x) {
    if (x <= -3.0) return -1.0;
    if (x >= 3.0) return 1.0;
    return x * (27.0 + x * x) / (27.0 + 9.0 * x * x);
}

struct XorShift {
    uint32_t s;
    explicit XorShift(uint32_t seed) : s(seed ? seed : 0x6d2b79f5u) {}
    float Next() {  // -1..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) * (2.0f / 4294967295.0f) - 1.0f;
    }
};

double ArpSemitones(const std::vector<Arp>& arps, double t) {
    double semis = 0;
    for (const Arp& a : arps)
        if (t >= a.time) semis += a.semitones;
    return semis;
}

}  // namespace

size_t LayerLength(const Layer& layer, double hold) {
    return Samples(std::max(layer.attack, kMinEdge)) + Samples(hold) + Samples(std::max(layer.release, kMinEdge));
}

namespace {

// The oscillator state carried from block to block.
struct Osc {
    double phase = 0, dt = 0, duty = 0.5;
    std::array<float, 32> noise{};
};

// A period of noise: 32 random values with their mean taken off, so a coarse rumble has no
// offset of its own.
inline void DrawNoise(Osc& o, XorShift& rng) {
    float sum = 0;
    for (float& v : o.noise) sum += v = rng.Next();
    const float mean = sum / float(o.noise.size());
    for (float& v : o.noise) v -= mean;
}

// One block of the raw wave; a template per wave keeps the per-sample loop free of branches
// on the wave kind.
template <Wave W>
void OscBlock(Osc& o, XorShift& rng, double* x, size_t m) {
    double phase = o.phase;
    const double dt = o.dt, duty = o.duty;
    for (size_t i = 0; i < m; ++i) {
        phase += dt;
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            if constexpr (W == Wave::Noise) DrawNoise(o, rng);
        }
        if constexpr (W == Wave::Square) {
            // A pulse high for `duty` of its period averages 2 duty - 1: taken off, so a thin
            // pulse carries no offset.
            double v = (phase < duty ? 1.0 : -1.0) - (2.0 * duty - 1.0);
            v += PolyBlep(phase, dt);
            double down = phase - duty;
            if (down < 0) down += 1.0;
            x[i] = v - PolyBlep(down, dt);
        } else if constexpr (W == Wave::Saw) {
            x[i] = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        } else if constexpr (W == Wave::Sine) {
            x[i] = FastSine(phase);
        } else if constexpr (W == Wave::Triangle) {
            x[i] = 1.0 - 4.0 * std::fabs(phase - 0.5);
        } else {
            x[i] = o.noise[static_cast<unsigned>(static_cast<int>(phase * 32.0)) & 31u];
        }
    }
    o.phase = phase;
}

}  // namespace

void RenderLayer(const Layer& L, double freq, double hold, float gain, uint32_t seed, std::vector<float>& out) {
    const size_t na = Samples(std::max(L.attack, kMinEdge));
    const size_t ns = Samples(hold);
    const size_t nr = Samples(std::max(L.release, kMinEdge));
    const size_t n = na + ns + nr;
    out.resize(n);

    const double sr = kSampleRate;
    const double baseLog = std::log2(std::max(1.0, freq > 0 ? freq : L.freq));
    const double peakLevel = 1.0 + std::max(0.0, L.punch);
    const double fallMul = L.fall > 0 ? std::exp(-1.0 / (L.fall * sr)) : 1.0;
    const double floorLevel = std::clamp(L.floor, 0.0, 1.0);
    const double driveGain = 1.0 + 8.0 * std::clamp(L.drive, 0.0, 1.0);
    const double driveNorm = 1.0 / SoftClip(driveGain);
    const double bitsScale = L.bits > 0 ? double(1u << std::min(L.bits - 1, 23)) : 0.0;
    const size_t crush = static_cast<size_t>(std::max(1, L.crush));
    const double amp = L.volume * gain;
    const double invNa = 1.0 / double(na), invNs = ns > 0 ? 1.0 / double(ns) : 0.0, invNr = 1.0 / double(nr);

    XorShift rng(seed);
    Osc osc;
    DrawNoise(osc, rng);
    std::array<float, kFlangerSize> flanger{};
    const bool useFlanger = L.phaser != 0 || L.phaserSweep != 0;
    void (*oscBlock)(Osc&, XorShift&, double*, size_t) = OscBlock<Wave::Noise>;
    switch (L.wave) {
        case Wave::Square: oscBlock = OscBlock<Wave::Square>; break;
        case Wave::Saw: oscBlock = OscBlock<Wave::Saw>; break;
        case Wave::Sine: oscBlock = OscBlock<Wave::Sine>; break;
        case Wave::Triangle: oscBlock = OscBlock<Wave::Triangle>; break;
        case Wave::Noise: break;
    }

    struct {
        double c11, c12, b1, c21, c22, b2, y1, y2, yx;
    } lp{};
    double ic1 = 0, ic2 = 0;                               // low-pass state
    double hpA = 1, hpX = 0, hpY = 0;                      // one-pole high-pass
    size_t flangerOffset = 0;
    double fall = 1, envEnd = peakLevel, held = 0;
    double rise = 0, punch = peakLevel, left = 1;
    const double riseStep = peakLevel * invNa, punchStep = (peakLevel - 1.0) * invNs;
    double x[kControlStep];
    const bool pitchMoves = L.slide != 0 || L.slideAccel != 0 || !L.arps.empty() || L.vibrato != 0;

    for (size_t b = 0; b < n; b += kControlStep) {
        const size_t m = std::min(kControlStep, n - b);
        const double t = double(b) / sr;
        // Settings that do not move are worked out once: most music notes hold a steady pitch
        // and filter, and exp, sin and tan would cost more than the samples themselves.
        if (b == 0 || pitchMoves) {
            const double tp = L.repeat > 0 ? std::fmod(t, L.repeat) : t;
            double f =
                std::clamp(std::exp2(baseLog + L.slide * tp + 0.5 * L.slideAccel * tp * tp), L.freqMin, L.freqMax);
            double rel = ArpSemitones(L.arps, tp);
            if (L.vibrato != 0) rel += L.vibrato * std::sin(2 * kPi * L.vibratoRate * t);
            if (rel != 0) f *= std::exp2(rel / 12.0);
            osc.dt = L.wave == Wave::Noise ? f / sr : std::min(f / sr, 0.45);
        }
        if (b == 0 || L.dutySweep != 0) osc.duty = std::clamp(L.duty + L.dutySweep * t, 0.02, 0.98);
        oscBlock(osc, rng, x, m);

        if (useFlanger) {
            const double ms = L.phaser + L.phaserSweep * t;
            flangerOffset = static_cast<size_t>(std::clamp(ms * sr / 1000.0, 0.0, double(kFlangerSize - 1)));
            for (size_t i = 0; i < m; ++i) {
                const size_t w = (b + i) & (kFlangerSize - 1);
                flanger[w] = static_cast<float>(x[i]);
                x[i] -= flanger[(w - flangerOffset) & (kFlangerSize - 1)];
            }
        }
        if (L.lowpass > 0) {
            // A state-variable (trapezoidal) low-pass, its update written out as one 2 x 2 step
            // so each sample waits on a single multiply-add per state.
            if (b == 0 || L.lowpassSweep != 0) {
                const double fc = std::clamp(L.lowpass * std::exp2(L.lowpassSweep * t), 20.0, 0.45 * sr);
                const double g = std::tan(kPi * fc / sr);
                const double k = 2.0 - 1.95 * std::clamp(L.resonance, 0.0, 1.0);
                const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
                lp = {2 * a1 - 1, -2 * a2, 2 * a2, 2 * a2, 1 - 2 * a3, 2 * a3, a2, 1 - a3, a3};
            }
            for (size_t i = 0; i < m; ++i) {
                const double in = x[i];
                x[i] = lp.y1 * ic1 + lp.y2 * ic2 + lp.yx * in;
                const double n1 = lp.b1 * in + (lp.c11 * ic1 + lp.c12 * ic2);
                const double n2 = lp.b2 * in + (lp.c21 * ic1 + lp.c22 * ic2);
                ic1 = n1;
                ic2 = n2;
            }
        }
        if (L.highpass > 0) {
            if (b == 0 || L.highpassSweep != 0) {
                const double fc = std::clamp(L.highpass * std::exp2(L.highpassSweep * t), 5.0, 0.45 * sr);
                hpA = 1.0 / (1.0 + 2 * kPi * fc / sr);
            }
            for (size_t i = 0; i < m; ++i) {
                hpY = hpA * (hpY + x[i] - hpX);
                hpX = x[i];
                x[i] = hpY;
            }
        }
        if (L.drive > 0)
            for (size_t i = 0; i < m; ++i) x[i] = SoftClip(x[i] * driveGain) * driveNorm;
        if (bitsScale > 0)
            for (size_t i = 0; i < m; ++i) x[i] = std::round(x[i] * bitsScale) / bitsScale;
        if (crush > 1) {
            for (size_t i = 0; i < m; ++i) {
                if ((b + i) % crush == 0) held = x[i];
                x[i] = held;
            }
        }

        if (L.tremolo > 0) {
            // The wobble is worked out at both ends of the block and drawn straight between.
            auto wobble = [&](double at) {
                return 1.0 - L.tremolo * (0.5 + 0.5 * std::sin(2 * kPi * L.tremoloRate * at));
            };
            double g = wobble(t);
            const double dg = (wobble(t + double(m) / sr) - g) / double(m);
            for (size_t i = 0; i < m; ++i, g += dg) x[i] *= g;
        }

        // Envelope, stage by stage within the block; every level moves by a constant step or
        // ratio per sample, so the loops hold no division and no integer conversion.
        float* o = out.data() + b;
        size_t i = 0;
        for (; i < m && b + i < na; ++i) {
            o[i] = static_cast<float>(x[i] * amp * rise);
            rise += riseStep;
        }
        for (; i < m && b + i < na + ns; ++i) {
            const double env = punch * (floorLevel + (1.0 - floorLevel) * fall);
            punch -= punchStep;
            fall *= fallMul;
            envEnd = env;
            o[i] = static_cast<float>(x[i] * amp * env);
        }
        for (; i < m; ++i) {
            o[i] = static_cast<float>(x[i] * amp * envEnd * left * left);
            left -= invNr;
        }
    }
}

std::vector<float> Render(const Recipe& recipe) {
    size_t total = 0;
    for (const Layer& l : recipe.layers) total = std::max(total, Samples(l.delay) + LayerLength(l, l.sustain));
    std::vector<float> mix(total, 0.f);
    std::vector<float> one;
    for (size_t k = 0; k < recipe.layers.size(); ++k) {
        const Layer& l = recipe.layers[k];
        RenderLayer(l, 0, l.sustain, 1.f, recipe.seed + 0x9e3779b9u * uint32_t(k + 1), one);
        const size_t at = Samples(l.delay);
        for (size_t i = 0; i < one.size(); ++i) mix[at + i] += one[i];
    }
    RemoveOffset(mix);
    auto peakOf = [&] {
        float peak = 0;
        for (float s : mix) peak = std::max(peak, std::fabs(s));
        return double(peak);
    };
    double scale = 1;
    if (recipe.normalise) {
        const double now = Loudness(mix);
        if (now > kSilentDb) scale = std::pow(10.0, (recipe.loudness - now) / 20.0);
        const double peak = peakOf() * scale;
        if (peak > kMaxPeak) scale *= kMaxPeak / peak;
    } else if (recipe.peak > 0) {
        const double peak = peakOf();
        if (peak > 0) scale = recipe.peak / peak;
    }
    if (scale != 1)
        for (float& s : mix) s = static_cast<float>(s * scale);
    return mix;
}

void RemoveOffset(std::vector<float>& s) {
    if (s.empty()) return;
    // The magnitude smoothed both ways over about 3 ms: it follows the envelope, not the wave,
    // and is near zero wherever the clip is.
    std::vector<float> env(s.size());
    const double a = std::exp(-1.0 / (0.003 * kSampleRate));
    double e = 0;
    for (size_t i = 0; i < s.size(); ++i) env[i] = static_cast<float>(e = a * e + (1 - a) * std::fabs(s[i]));
    e = 0;
    for (size_t i = s.size(); i-- > 0;) env[i] = static_cast<float>(e = a * e + (1 - a) * env[i]);
    // Nothing is taken off the first and last samples, which stay what the envelope made them.
    env.front() = env.back() = 0;
    double sum = 0, envSum = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += s[i];
        envSum += env[i];
    }
    if (envSum <= 0) return;
    const double k = sum / envSum;
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(s[i] - k * env[i]);
}

Stats Measure(const std::vector<float>& s, int sampleRate) {
    Stats st;
    if (s.empty() || sampleRate <= 0) return st;
    const double sr = sampleRate;
    st.seconds = double(s.size()) / sr;
    double sum2 = 0, diff2 = 0;
    size_t crossings = 0, run = 0, longest = 0;
    int lastSign = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double v = s[i];
        st.peak = std::max(st.peak, std::fabs(v));
        sum2 += v * v;
        if (i > 0) diff2 += (v - s[i - 1]) * (v - s[i - 1]);
        const int sign = v > 0 ? 1 : v < 0 ? -1 : 0;
        if (sign != 0) {
            if (lastSign != 0 && sign != lastSign) ++crossings;
            lastSign = sign;
        }
        run = std::fabs(v) >= 0.99 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    st.rms = std::sqrt(sum2 / double(s.size()));
    st.crossingsPerSec = double(crossings) / st.seconds;
    st.rmsFreq = sum2 > 0 ? sr / (2 * kPi) * std::sqrt(diff2 / sum2) : 0;
    st.longestFullScale = double(longest) / sr;

    const size_t win = std::max<size_t>(1, static_cast<size_t>(sr / 100));
    double tail = 0;
    const size_t from = s.size() > win ? s.size() - win : 0;
    for (size_t i = from; i < s.size(); ++i) tail += double(s[i]) * s[i];
    st.tailRms = std::sqrt(tail / double(s.size() - from));

    double best = -1, acc = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        acc += double(s[i]) * s[i];
        if (i >= win) acc -= double(s[i - win]) * s[i - win];
        if (acc > best) {
            best = acc;
            st.loudestAt = double(i + 1 > win ? i + 1 - win : 0) / sr;
        }
    }
    return st;
}

namespace {

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of K-weighting, from their analogue prototypes so any rate works.
Biquad KShelf(double sr) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / sr), vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

// A second-order high-pass (q 0.7071: Butterworth).
Biquad HighPass(double f0, double q, double sr) {
    const double k = std::tan(kPi * f0 / sr), a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = 1.0 / a0;
    f.b1 = -2.0 / a0;
    f.b2 = 1.0 / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

double LoudestWindowDb(const std::vector<double>& squares, double sr) {
    const size_t win = std::max<size_t>(1, static_cast<size_t>(std::lround(kLoudnessWindow * sr)));
    double acc = 0, best = 0;
    for (size_t i = 0; i < squares.size(); ++i) {
        acc += squares[i];
        if (i >= win) acc -= squares[i - win];
        best = std::max(best, acc);
    }
    const double ms = best / double(win);
    return ms > 1e-10 ? -0.691 + 10.0 * std::log10(ms) : kSilentDb;
}

}  // namespace

double Loudness(const std::vector<float>& s, bool phoneBand, int sampleRate) {
    if (s.empty() || sampleRate <= 0) return kSilentDb;
    const double sr = sampleRate;
    Biquad shelf = KShelf(sr), low = HighPass(38.13547087602444, 0.5003270373238773, sr);
    Biquad phone = HighPass(kPhoneCutoff, 0.7071067811865476, sr);
    std::vector<double> sq(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        double v = s[i];
        if (phoneBand) v = phone.Step(v);
        v = low.Step(shelf.Step(v));
        sq[i] = v * v;
    }
    return LoudestWindowDb(sq, sr);
}

Levels MeasureLevels(const std::vector<float>& s, int sampleRate) {
    Levels l;
    if (s.empty()) return l;
    l.loudness = Loudness(s, false, sampleRate);
    l.phone = Loudness(s, true, sampleRate);
    double sum = 0, sum2 = 0;
    for (float v : s) {
        sum += v;
        sum2 += double(v) * v;
    }
    const double rms = std::sqrt(sum2 / double(s.size()));
    l.dc = rms > 0 ? sum / double(s.size()) / rms : 0;
    return l;
}

uint32_t HashText(const std::string& text, uint32_t h) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

}  // namespace tc::synth
