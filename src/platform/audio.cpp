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

}  // namespace

// --- AudioSource ---

void AudioSource::PlayOneShot(const AudioClip* clip, float volume) {
    AudioDevice& d = audio_->device();
    if (!clip || !d.open()) return;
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
    volume_ = Clamp01(v);
    AudioDevice& d = audio_->device();
    if (d.open() && d.IsPlaying(id_)) d.SetVolume(id_, volume_);
}

// --- Audio ---

Audio::Audio(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    if (!device_) device_ = std::make_unique<SilentDevice>();
}

const AudioClip* Audio::AddClip(AudioClip clip) {
    auto& slot = clips_[clip.name];
    if (slot) *slot = std::move(clip);
    else slot = std::make_unique<AudioClip>(std::move(clip));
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
    const int id = static_cast<int>(sources_.size());
    sources_.push_back(std::unique_ptr<AudioSource>(new AudioSource(this, id)));
    return sources_.back().get();
}

void Audio::SetListenerVolume(float v) {
    listenerVolume_ = Clamp01(v);
    if (device_->open()) device_->SetListenerVolume(listenerVolume_);
}

}  // namespace platform
