#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#ifdef TILECRYPT_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include "platform/log.h"

#ifdef TILECRYPT_HAVE_ALSA
// ALSA writes lines of its own to stderr while SDL looks for a card that is not there ("cannot
// find card '0'", "Unknown PCM default"), on top of the device's one "no sound device" line. They
// go into the log as information instead (stderr shows them with --verbose). The handler is
// ALSA's process-wide one, so it also catches the library SDL loads at run time.
extern "C" {
static void TilecryptAlsaMessage(const char* file, int line, const char* function, int err, const char* fmt,
                                 ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string message = std::string("ALSA lib ") + (file ? file : "?") + ":" + std::to_string(line) + ":(" +
                          (function ? function : "?") + ") " + text;
    if (err != 0) message += std::string(": ") + snd_strerror(err);
    platform::Log::Line(message, platform::LogLevel::Info);
}
}
#endif

namespace platform::sdl {
namespace {

void QuietAlsa() {
#ifdef TILECRYPT_HAVE_ALSA
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&TilecryptAlsaMessage); });
#endif
}

constexpr int kRate = 44100;
constexpr int kFirstChannels = 32;
constexpr int kGrowBy = 16;

int MixerVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

}  // namespace

SdlAudioDevice::SdlAudioDevice() {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = SDL_GetError();
        Log::Line("audio: no sound device (" + failure_ + "), playing silent", LogLevel::Warning);
        return;
    }
    // A driver can start and still have no device to open (ALSA with no sound card does), so
    // only a successful open counts.
    // Every clip is mono and none is panned, so the mixer works in 16-bit mono at the synthesizer's
    // rate, and clips are kept in that format once; SDL converts the mix to what the card takes.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        failure_ = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Log::Line("audio: no sound device (" + failure_ + "), playing silent", LogLevel::Warning);
        return;
    }
    int channels = 0;
    Mix_QuerySpec(&frequency_, &format_, &channels);
    outChannels_ = channels;
    open_ = true;
    allocated_ = Mix_AllocateChannels(kFirstChannels);
    oneShotOwner_.assign(static_cast<size_t>(allocated_), -1);
    // The mixer keeps its volumes across a close and reopen: start from full, as Audio does.
    Mix_MasterVolume(MIX_MAX_VOLUME);
    Mix_Volume(-1, MIX_MAX_VOLUME);
    Mix_ReserveChannels(0);
}

SdlAudioDevice::~SdlAudioDevice() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_) FreeChunk(c);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::FreeChunk(Chunk& c) {
    if (!c.chunk) return;
    // A chunk may not be freed while a channel still reads it.
    for (int ch = 0; ch < allocated_; ++ch) {
        if (Mix_GetChunk(ch) == c.chunk && Mix_Playing(ch)) Mix_HaltChannel(ch);
    }
    Mix_FreeChunk(c.chunk);  // made by QuickLoad_RAW: frees the record, not the samples
    c.chunk = nullptr;
    c.data.clear();
}

PcmFormat SdlAudioDevice::format() const {
    if (!open_) return {};
    return {frequency_, std::max(1, outChannels_)};
}

void SdlAudioDevice::ReleaseClip(const AudioClip& clip) {
    if (!open_) return;
    auto it = chunks_.find(clip.name);
    if (it == chunks_.end()) return;
    FreeChunk(it->second);
    chunks_.erase(it);
}

void SdlAudioDevice::LoadClip(const AudioClip& clip) {
    if (!open_) return;
    ReleaseClip(clip);
    if (clip.pcm.empty() || clip.sampleRate <= 0) return;

    Chunk c;
    const Uint32 bytes = static_cast<Uint32>(clip.pcm.size() * sizeof(int16_t));
    if (clip.format() == format() && format_ == AUDIO_S16SYS) {
        // The clip is already what the device plays: the mixer reads the clip's own memory
        // (QuickLoad_RAW copies nothing and frees nothing; Audio keeps the clip until it is
        // released here).
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip.pcm.data())), bytes);
        if (!c.chunk) return;
        chunks_.emplace(clip.name, std::move(c));
        ++sharedChunks_;
        return;
    }

    // Anything else gets a converted copy of its own.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(std::max(1, clip.channels)), clip.sampleRate,
                          format_, static_cast<Uint8>(outChannels_), frequency_) < 0) {
        Log::Line("audio: cannot convert clip " + clip.name + " (" + SDL_GetError() + ")", LogLevel::Warning);
        return;
    }
    c.data.resize(size_t(bytes) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(c.data.data(), clip.pcm.data(), bytes);
    cvt.len = static_cast<int>(bytes);
    cvt.buf = c.data.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Line("audio: cannot convert clip " + clip.name + " (" + SDL_GetError() + ")", LogLevel::Warning);
        return;
    }
    c.data.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    c.data.shrink_to_fit();
    c.chunk = Mix_QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
    if (!c.chunk) return;
    chunks_.emplace(clip.name, std::move(c));
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClip& clip) {
    auto it = chunks_.find(clip.name);
    if (it == chunks_.end()) {
        LoadClip(clip);
        it = chunks_.find(clip.name);
        if (it == chunks_.end()) return nullptr;
    }
    return it->second.chunk;
}

void SdlAudioDevice::Grow() {
    allocated_ = Mix_AllocateChannels(allocated_ + kGrowBy);
    oneShotOwner_.resize(static_cast<size_t>(allocated_), -1);
}

int SdlAudioDevice::DedicatedChannel(int source) {
    auto it = sourceChannel_.find(source);
    if (it != sourceChannel_.end()) return it->second;
    int ch = reserved_++;
    if (reserved_ + kGrowBy / 2 > allocated_) Grow();
    // One-shots never start on a reserved channel; one still running on the new one ends here.
    Mix_ReserveChannels(reserved_);
    if (Mix_Playing(ch)) Mix_HaltChannel(ch);
    oneShotOwner_[static_cast<size_t>(ch)] = -1;
    sourceChannel_[source] = ch;
    return ch;
}

int SdlAudioDevice::FreeChannel() {
    // Only this thread starts channels, so a channel found idle stays idle until we use it; that
    // lets the volume be set before the sound starts.
    for (int round = 0; round < 2; ++round) {
        for (int ch = reserved_; ch < allocated_; ++ch) {
            if (!Mix_Playing(ch)) return ch;
        }
        Grow();
    }
    return -1;
}

void SdlAudioDevice::PlayOneShot(int source, const AudioClip& clip, float volume) {
    if (!open_) return;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return;
    int ch = FreeChannel();
    if (ch < 0) return;
    Mix_Volume(ch, MixerVolume(volume));
    if (Mix_PlayChannel(ch, chunk, 0) >= 0) oneShotOwner_[static_cast<size_t>(ch)] = source;
}

void SdlAudioDevice::ApplyRamp(int /*channel*/, void* stream, int bytes, void* data) {
    Ramp& r = *static_cast<Ramp*>(data);
    const size_t n = static_cast<size_t>(std::max(0, bytes));
    if (r.format == AUDIO_S16SYS) {
        r.gain.Apply(static_cast<Sint16*>(stream), n / sizeof(Sint16) / size_t(r.channels), r.channels);
    } else if (r.format == AUDIO_F32SYS) {
        r.gain.Apply(static_cast<float*>(stream), n / sizeof(float) / size_t(r.channels), r.channels);
    }
}

void SdlAudioDevice::Play(int source, const AudioClip& clip, float volume, float /*pitch*/, bool loop) {
    if (!open_) return;
    Mix_Chunk* chunk = ChunkFor(clip);
    int ch = DedicatedChannel(source);
    Mix_HaltChannel(ch);  // also drops the channel's effects
    if (!chunk) return;
    Mix_Volume(ch, MixerVolume(volume));
    std::unique_ptr<Ramp>& ramp = ramps_[ch];
    if (!ramp) ramp = std::make_unique<Ramp>();
    ramp->format = format_;
    ramp->channels = std::max(1, outChannels_);
    ramp->gain.Start(frequency_);
    Mix_RegisterEffect(ch, &SdlAudioDevice::ApplyRamp, nullptr, ramp.get());
    Mix_PlayChannel(ch, chunk, loop ? -1 : 0);
}

void SdlAudioDevice::SetVolume(int source, float volume) {
    if (!open_) return;
    auto it = sourceChannel_.find(source);
    if (it != sourceChannel_.end()) Mix_Volume(it->second, MixerVolume(volume));
}

void SdlAudioDevice::Stop(int source) {
    if (!open_) return;
    auto it = sourceChannel_.find(source);
    if (it != sourceChannel_.end()) {
        const int ch = it->second;
        auto ramp = ramps_.find(ch);
        if (ramp != ramps_.end() && Mix_Playing(ch) && !ramp->second->gain.Released()) {
            // Fades out, then halts once the mixer has played the fade (a few of its buffers on).
            ramp->second->gain.Release();
            Mix_ExpireChannel(ch, static_cast<int>(GainRamp::kSeconds * 1000) + 60);
        } else {
            Mix_HaltChannel(ch);
        }
    }
    // Stopping a source also ends the one-shots it started.
    for (int ch = reserved_; ch < allocated_; ++ch) {
        if (oneShotOwner_[static_cast<size_t>(ch)] == source) {
            if (Mix_Playing(ch)) Mix_HaltChannel(ch);
            oneShotOwner_[static_cast<size_t>(ch)] = -1;
        }
    }
}

bool SdlAudioDevice::IsPlaying(int source) const {
    if (!open_) return false;
    auto it = sourceChannel_.find(source);
    if (it == sourceChannel_.end() || Mix_Playing(it->second) == 0) return false;
    // A channel fading out after Stop has stopped as far as the game is concerned.
    auto ramp = ramps_.find(it->second);
    return ramp == ramps_.end() || !ramp->second->gain.Released();
}

void SdlAudioDevice::SetListenerVolume(float volume) {
    if (!open_) return;
    Mix_MasterVolume(MixerVolume(volume));
}

size_t SdlAudioDevice::ownedBytes() const {
    size_t n = 0;
    for (const auto& [name, c] : chunks_) n += c.data.size();
    return n;
}

int SdlAudioDevice::PlayingChannels() const {
    if (!open_) return 0;
    return Mix_Playing(-1);
}

}  // namespace platform::sdl
