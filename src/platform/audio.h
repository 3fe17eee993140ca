#pragma once
// Audio: clips by name made from sample buffers in memory; sources that play one-shots at a volume
// (overlapping) or a clip with volume, pitch and loop; a global listener volume. The game talks to
// Audio; Audio forwards to a device (SDL2_mixer, or the headless recorder).
//
// A clip is kept once, as 16-bit samples in the device's own format (PcmFormat); the device plays
// that memory as it is. The float samples a clip is made from are converted when the clip is
// added and let go.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// The sample format a device plays: 16-bit signed, native byte order, `channels` interleaved.
struct PcmFormat {
    int rate = 44100;
    int channels = 1;
    bool operator==(const PcmFormat&) const = default;
};

struct AudioClip {
    AudioClip() = default;
    AudioClip(std::string n, int rate, std::vector<float> s)
        : name(std::move(n)), sampleRate(rate), samples(std::move(s)) {}

    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1: what a clip is made from (empty once it is in Audio)
    // What Audio keeps: 16-bit frames of `channels` interleaved samples at sampleRate.
    std::vector<int16_t> pcm;
    int channels = 1;

    size_t Frames() const {
        return samples.empty() ? pcm.size() / size_t(std::max(1, channels)) : samples.size();
    }
    double Seconds() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0; }
    PcmFormat format() const { return {sampleRate, channels}; }
};

// The clip's float samples as 16-bit frames of `to` (resampled linearly when the rates differ,
// the one channel copied to every channel); the float samples are released. A clip that already
// holds pcm of another format is converted from it.
void ConvertClip(AudioClip& clip, PcmFormat to);

// What a back end must do. Source ids are small integers handed out by Audio.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual bool open() const = 0;  // false: silent (no sound card), every call is a no-op
    // The format clips are kept in for this device.
    virtual PcmFormat format() const { return {}; }
    // The device may play the clip's pcm from where it lies until ReleaseClip, which comes before
    // the clip's contents change or go.
    virtual void LoadClip(const AudioClip& clip) = 0;
    virtual void ReleaseClip(const AudioClip& /*clip*/) {}
    virtual void PlayOneShot(int source, const AudioClip& clip, float volume) = 0;
    virtual void Play(int source, const AudioClip& clip, float volume, float pitch, bool loop) = 0;
    virtual void SetVolume(int source, float volume) = 0;
    virtual void Stop(int source) = 0;
    virtual bool IsPlaying(int source) const = 0;
    virtual void SetListenerVolume(float volume) = 0;
};

// The few milliseconds of fade a source's clip gets when it starts and when it is stopped, so
// a clip that starts or is cut off away from silence does not tick. The gain moves toward its
// target by the same step every sample frame. Start and Release are called by the game's thread,
// Apply by the mixer's.
class GainRamp {
public:
    static constexpr double kSeconds = 0.006;
    // From silence up to full over kSeconds; the first frame already has one step.
    void Start(int sampleRate) {
        step_ = float(1.0 / (kSeconds * std::max(1, sampleRate)));
        gain_.store(0.f, std::memory_order_relaxed);
        target_.store(1.f, std::memory_order_release);
    }
    // Down to silence over kSeconds, and silence after.
    void Release() { target_.store(0.f, std::memory_order_release); }
    bool Released() const { return target_.load(std::memory_order_acquire) == 0.f; }
    // Scales `frames` frames of `channels` interleaved samples.
    template <class T>
    void Apply(T* samples, size_t frames, int channels) {
        const float target = target_.load(std::memory_order_acquire);
        float g = gain_.load(std::memory_order_relaxed);
        const size_t ch = size_t(std::max(1, channels));
        for (size_t f = 0; f < frames; ++f) {
            if (g != target) g = g < target ? std::min(target, g + step_) : std::max(target, g - step_);
            if (g == 1.f && g == target) break;  // full from here on: the rest stands as it is
            for (size_t k = 0; k < ch; ++k) samples[f * ch + k] = static_cast<T>(samples[f * ch + k] * g);
        }
        gain_.store(g, std::memory_order_relaxed);
    }

private:
    std::atomic<float> gain_{1.f}, target_{1.f};
    float step_ = 1.f;
};

class Audio;

// Every call is harmless when the device is not open. A null clip plays nothing.
class AudioSource {
public:
    // Plays the clip once, overlapping whatever this source plays, at volume times the
    // source's volume.
    void PlayOneShot(const AudioClip* clip, float volume = 1.f);
    // Starts the source's clip with its volume, pitch and loop flag.
    void Play();
    void Stop();
    bool isPlaying() const;

    const AudioClip* clip() const { return clip_; }
    void SetClip(const AudioClip* c) { clip_ = c; }
    float volume() const { return volume_; }
    void SetVolume(float v);  // 0..1; applies at once to a playing clip
    float pitch() const { return pitch_; }
    void SetPitch(float p) { pitch_ = p; }  // taken when Play starts
    bool loop() const { return loop_; }
    void SetLoop(bool l) { loop_ = l; }
    int id() const { return id_; }

private:
    friend class Audio;
    AudioSource(Audio* a, int id) : audio_(a), id_(id) {}
    Audio* audio_;
    int id_;
    const AudioClip* clip_ = nullptr;
    float volume_ = 1.f, pitch_ = 1.f;
    bool loop_ = false;
};

class Audio {
public:
    // A null device stands for no sound card: everything goes on, silent.
    explicit Audio(std::unique_ptr<AudioDevice> device);
    ~Audio();  // the device goes first: it may be playing the clips' memory
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    AudioDevice& device() { return *device_; }

    // Clips by name; adding a clip of a name already held replaces its contents, so pointers
    // handed out before stay valid. Every added clip is converted to the device's format (its
    // float samples let go) and given to the device.
    const AudioClip* AddClip(AudioClip clip);
    const AudioClip* FindClip(const std::string& name) const;
    std::vector<std::string> ClipNames() const;  // sorted

    AudioSource* CreateSource();
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float v);  // 0..1

private:
    std::unique_ptr<AudioDevice> device_;
    std::unordered_map<std::string, std::unique_ptr<AudioClip>> clips_;
    std::vector<std::unique_ptr<AudioSource>> sources_;
    float listenerVolume_ = 1.f;
};

}  // namespace platform
