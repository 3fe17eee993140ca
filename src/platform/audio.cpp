/*
 * Turns clips into the device's 16-bit format, keeps them by name, and forwards playback from
 * sources to the device. AddClip converts a clip before the device is told of it, and a source
 * then hands over its own id with the clip and settings it holds. Sources share the one device and
 * check open() first, so with SilentDevice their calls end early.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// No sound card: the game goes on silent.
class SilentDevice : public AudioDevice {
public:
    bool open() const override { return false; }
    void LoadClip(const AudioClip&) override {}
    void PlayOneShot(int, const AudioClip&, float) override {}
    void Play(int, const AudioClip&, float, float, bool) override {}
    void SetVolume(int, float) override {}
    void Stop(int) override {}
    bool IsPlaying(int) const override { return false; }
    void SetListenerVolume(float) override {}
};

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

int16_t ToPcm(float v) {
    if (!std::isfinite(v)) return 0;
    // Scaling by 32767 on both sides puts -1 at -32767, so the result always fits 16 bits.
    return static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

void ConvertClip(AudioClip& clip, PcmFormat to) {
    to.channels = std::max(1, to.channels);
    if (clip.samples.empty() && clip.format() == to) return;
    // The source as mono floats: the clip's own, or its pcm folded down.
    std::vector<float> mono = std::move(clip.samples);
    // A moved-from vector has no promised contents, and Frames() counts samples whenever that is
    // not empty, so it is emptied outright.
    clip.samples = {};
    if (mono.empty() && !clip.pcm.empty()) {
        const size_t ch = size_t(std::max(1, clip.channels));
        mono.resize(clip.pcm.size() / ch);
        for (size_t f = 0; f < mono.size(); ++f) {
            float sum = 0;
            for (size_t k = 0; k < ch; ++k) sum += clip.pcm[f * ch + k];
            // Averages the channels: a stereo frame of 32767 and 0 becomes 0.5.
            mono[f] = sum / (32767.0f * float(ch));
        }
    }
    std::vector<int16_t> out;
    const size_t ch = size_t(to.channels);
    if (clip.sampleRate == to.rate || clip.sampleRate <= 0 || to.rate <= 0) {
        out.resize(mono.size() * ch);
        for (size_t f = 0; f < mono.size(); ++f) {
            const int16_t q = ToPcm(mono[f]);
            for (size_t k = 0; k < ch; ++k) out[f * ch + k] = q;
        }
    } else if (!mono.empty()) {
        // Source samples per output frame. Going from 22050 to 44100 the step is 0.5, so 3 samples
        // give 6 frames; frame 1 lies halfway between samples 0 and 1, and frame 5, at 2.5, has i
        // and j both held at 2 and repeats the last sample.
        const double step = double(clip.sampleRate) / to.rate;
        const size_t frames = size_t(std::ceil(double(mono.size()) / step));
        out.resize(frames * ch);
        for (size_t f = 0; f < frames; ++f) {
            const double at = double(f) * step;
            const size_t i = std::min(size_t(at), mono.size() - 1);
            const size_t j = std::min(i + 1, mono.size() - 1);
            const float t = float(at - double(i));
            const int16_t q = ToPcm(mono[i] + (mono[j] - mono[i]) * t);
            for (size_t k = 0; k < ch; ++k) out[f * ch + k] = q;
        }
    }
    clip.pcm = std::move(out);
    clip.channels = to.channels;
    if (clip.sampleRate > 0 && to.rate > 0) clip.sampleRate = to.rate;
}

// --- AudioSource ---

void AudioSource::PlayOneShot(const AudioClip* clip, float volume) {
    AudioDevice& d = audio_->device();
    if (!clip || !d.open()) return;
    // No upper limit here: 2 on a source at 0.5 plays at 1.
    d.PlayOneShot(id_, *clip, std::max(0.f, volume) * volume_);
}

void AudioSource::Play() {
    AudioDevice& d = audio_->device();
    if (!clip_ || !d.open()) return;
    d.Play(id_, *clip_, volume_, pitch_, loop_);
}

void AudioSource::Stop() {
    AudioDevice& d = audio_->device();
    if (d.open()) d.Stop(id_);
}

bool AudioSource::isPlaying() const {
    const AudioDevice& d = audio_->device();
    return d.open() && d.IsPlaying(id_);
}

void AudioSource::SetVolume(float v) {
    // Kept even when nothing is playing; the next Play passes it on.
    volume_ = Clamp01(v);
    AudioDevice& d = audio_->device();
    if (d.open() && d.IsPlaying(id_)) d.SetVolume(id_, volume_);
}

// --- Audio ---

Audio::Audio(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    if (!device_) device_ = std::make_unique<SilentDevice>();
}

// Members are destroyed in reverse order of declaration, which would free the clips before the
// device, hence the explicit reset.
Audio::~Audio() { device_.reset(); }

const AudioClip* Audio::AddClip(AudioClip clip) {
    ConvertClip(clip, device_->format());
    auto& slot = clips_[clip.name];
    // The lookup leaves a null slot for a new name; a filled one must be released before its pcm
    // is overwritten.
    if (slot) {
        if (device_->open()) device_->ReleaseClip(*slot);
        *slot = std::move(clip);
    } else {
        slot = std::make_unique<AudioClip>(std::move(clip));
    }
    if (device_->open()) device_->LoadClip(*slot);
    return slot.get();
}

const AudioClip* Audio::FindClip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Audio::ClipNames() const {
    std::vector<std::string> names;
    names.reserve(clips_.size());
    for (const auto& [name, clip] : clips_) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

AudioSource* Audio::CreateSource() {
    // The id is the index in sources_, which only grows, so ids stay unique.
    const int id = static_cast<int>(sources_.size());
    sources_.push_back(std::unique_ptr<AudioSource>(new AudioSource(this, id)));
    return sources_.back().get();
}

void Audio::SetListenerVolume(float v) {
    listenerVolume_ = Clamp01(v);
    if (device_->open()) device_->SetListenerVolume(listenerVolume_);
}

}  // namespace platform
