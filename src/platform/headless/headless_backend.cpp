/*
 * Runs the engine with no real time or sound: each pump feeds scripted events in and reports
 * exactly one clock step, and the audio device logs calls instead of playing them. Pump stamps its
 * frame number on the recorder, so calls made in the step that follows carry that number, and
 * IsPlaying measures a clip's end against it.
 */
#include "platform/headless/headless_backend.h"

#include <cmath>
#include <utility>

namespace platform {

// --- RecordingAudioDevice ---

namespace {
AudioCall MakeCall(AudioCall::Kind kind, long long frame, int source = -1, std::string clip = {}, float volume = 0) {
    AudioCall c;
    c.kind = kind;
    c.source = source;
    c.clip = std::move(clip);
    c.volume = volume;
    c.frame = frame;
    return c;
}
}  // namespace

void RecordingAudioDevice::LoadClip(const AudioClip& clip) {
    calls_.push_back(MakeCall(AudioCall::Kind::LoadClip, frame, -1, clip.name));
}

void RecordingAudioDevice::PlayOneShot(int source, const AudioClip& clip, float volume) {
    // One-shots leave playing_ alone, so IsPlaying does not report them.
    calls_.push_back(MakeCall(AudioCall::Kind::OneShot, frame, source, clip.name, volume));
}

void RecordingAudioDevice::Play(int source, const AudioClip& clip, float volume, float pitch, bool loop) {
    AudioCall c = MakeCall(AudioCall::Kind::Play, frame, source, clip.name, volume);
    c.pitch = pitch;
    c.loop = loop;
    calls_.push_back(c);
    long long until = -1;
    if (!loop && frame >= 0) {
        // Frames the clip lasts at the 30-step rate; the slack keeps 0.1 s at 3 frames, not 4.
        const double frames = std::ceil(clip.Seconds() * 30.0 / (pitch > 0 ? pitch : 1.f) - 1e-6);
        // A 1 second clip at pitch 2 started on frame 10 lasts 30 / 2 = 15 frames: it counts as
        // playing on frames 10 to 24 and is silent from 25.
        until = frame + static_cast<long long>(frames);
    }
    playing_[source] = until;
}

void RecordingAudioDevice::SetVolume(int source, float volume) {
    calls_.push_back(MakeCall(AudioCall::Kind::SetVolume, frame, source, {}, volume));
}

void RecordingAudioDevice::Stop(int source) {
    calls_.push_back(MakeCall(AudioCall::Kind::Stop, frame, source));
    playing_.erase(source);
}

bool RecordingAudioDevice::IsPlaying(int source) const {
    auto it = playing_.find(source);
    if (it == playing_.end()) return false;
    return it->second < 0 || frame < it->second;
}

void RecordingAudioDevice::SetListenerVolume(float volume) {
    calls_.push_back(MakeCall(AudioCall::Kind::ListenerVolume, frame, -1, {}, volume));
}

// --- HeadlessBackend ---

double HeadlessBackend::Pump(Input& input, AppEvents& events) {
    if (recorder_) recorder_->frame = frame_;
    if (appEvents) appEvents(frame_, events);
    script.Apply(frame_, input, events);
    if (feeder) feeder(frame_, input);
    ++frame_;
    return FixedClock::kStep;
}

std::unique_ptr<AudioDevice> HeadlessBackend::CreateAudioDevice() {
    auto device = std::make_unique<RecordingAudioDevice>();
    // A borrowed pointer, taken before ownership moves to the caller; it is good only while that
    // device lives.
    recorder_ = device.get();
    return device;
}

}  // namespace platform
