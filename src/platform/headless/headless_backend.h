#pragma once
// The back end with no window and no audio device: input comes from a script of events on given
// frames (keys, mouse, text, focus: platform/input_script.h); audio calls are recorded, not played.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input_script.h"

namespace platform {

// One recorded audio call.
struct AudioCall {
    enum class Kind { LoadClip, OneShot, Play, SetVolume, Stop, ListenerVolume } kind;
    int source = -1;
    std::string clip;
    float volume = 0;
    float pitch = 1;
    bool loop = false;
    long long frame = -1;  // the step during which the call was made (set by the recorder's owner)
};

class RecordingAudioDevice : public AudioDevice {
public:
    bool open() const override { return true; }
    void LoadClip(const AudioClip& clip) override;
    void PlayOneShot(int source, const AudioClip& clip, float volume) override;
    void Play(int source, const AudioClip& clip, float volume, float pitch, bool loop) override;
    void SetVolume(int source, float volume) override;
    void Stop(int source) override;
    // A source started with Play plays until stopped, or, without loop, until the frame its clip
    // has run out (counted from the frame set when it started; with no frame set, until stopped).
    bool IsPlaying(int source) const override;
    void SetListenerVolume(float volume) override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    long long frame = -1;

private:
    std::vector<AudioCall> calls_;
    std::map<int, long long> playing_;  // source -> first frame it is silent again; -1: until stopped
};

class HeadlessBackend : public Backend {
public:
    InputScript script;
    // Drives the pump: an extra hook run after the script, before the step (scripted input that
    // depends on game state, e.g. the --moves player).
    std::function<void(long long frame, Input&)> feeder;
    // Scripted lifecycle events (focus, pause, quit), run before the input script.
    std::function<void(long long frame, AppEvents&)> appEvents;

    double Pump(Input& input, AppEvents& events) override;
    void Present(Stage&) override {}
    std::unique_ptr<AudioDevice> CreateAudioDevice() override;
    bool headless() const override { return true; }
    // The screen a headless run lays its UI out for (and sizes the camera to).
    int pixelWidth = 480;
    int pixelHeight = 852;
    bool ScreenPixels(int& width, int& height) const override {
        width = pixelWidth;
        height = pixelHeight;
        return true;
    }
    RecordingAudioDevice* recorder() const { return recorder_; }
    // The number of the next pump. Frames count pumps: they equal steps while the clock runs.
    long long frame() const { return frame_; }

private:
    long long frame_ = 0;
    RecordingAudioDevice* recorder_ = nullptr;
};

}  // namespace platform
