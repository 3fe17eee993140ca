#pragma once
// The audio device on SDL2_mixer, mixing 16-bit mono at 44100 Hz: a clip kept in that format
// (Audio converts every clip to format()) becomes a mixer chunk over the clip's own memory, with
// no copy; a clip of any other format gets a converted copy when it is loaded. A source that plays a clip (looping or not) owns one mixer
// channel, and one-shots take any free channel so they overlap. No sound card is not an error:
// the device stays silent and says so in one log line.
//
// A source's own clip fades in over a few milliseconds when it starts and out when it is stopped
// (the channel halts once the fade is done), so music cut off mid-note does not tick.
//
// Pitch is not applied: the game always plays at pitch 1, so a clip is played as it is.
#include <SDL_mixer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace platform::sdl {

class SdlAudioDevice : public AudioDevice {
public:
    // Starts SDL's audio and opens the default output device.
    SdlAudioDevice();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool open() const override { return open_; }
    PcmFormat format() const override;
    void LoadClip(const AudioClip& clip) override;
    void ReleaseClip(const AudioClip& clip) override;
    void PlayOneShot(int source, const AudioClip& clip, float volume) override;
    void Play(int source, const AudioClip& clip, float volume, float pitch, bool loop) override;
    void SetVolume(int source, float volume) override;
    void Stop(int source) override;
    bool IsPlaying(int source) const override;
    void SetListenerVolume(float volume) override;

    // The mixer channels now in use (the ones playing anything).
    int PlayingChannels() const;
    // Chunks the mixer plays from their clip's own memory, made since the device opened.
    int sharedChunks() const { return sharedChunks_; }
    // Bytes of samples the device holds of its own (converted copies).
    size_t ownedBytes() const;
    // Why the device is silent, when it is.
    const std::string& failure() const { return failure_; }

private:
    struct Chunk {
        std::vector<uint8_t> data;  // a converted copy the chunk points into; empty when it plays the clip's own
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    void FreeChunk(Chunk& c);
    int DedicatedChannel(int source);
    int FreeChannel();
    void Grow();

    // The fade of a source's own channel at start and stop, run by the mixer on the channel.
    struct Ramp {
        GainRamp gain;
        Uint16 format = 0;
        int channels = 2;
    };
    static void ApplyRamp(int channel, void* stream, int bytes, void* ramp);
    std::unordered_map<int, std::unique_ptr<Ramp>> ramps_;  // by mixer channel

    bool open_ = false;
    std::string failure_;
    int frequency_ = 0, outChannels_ = 0;
    Uint16 format_ = 0;
    int sharedChunks_ = 0;
    int allocated_ = 0;  // mixer channels
    int reserved_ = 0;   // channels 0 .. reserved_-1 belong to sources, one each
    std::unordered_map<std::string, Chunk> chunks_;
    std::unordered_map<int, int> sourceChannel_;
    std::vector<int> oneShotOwner_;  // by channel: the source whose one-shot it last played, or -1
};

}  // namespace platform::sdl
