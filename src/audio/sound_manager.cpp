/*
 * Plays named sounds through a fixed number of audio sources: one takes the one-shots, the others
 * are lent to loops, and music is a loop whose name is in currentMusic. Queued sounds gather until
 * PlayQueue sends them out, while Update moves the running fades on by a step. playing and
 * freeChannels share pointers into channels_, and a channel moves between them in PlayLoop and
 * StopLoop. Clips arrive from a renderer given to TakeClips and join the audio system when it
 * finishes or when a clip is first asked for. Init has to come before that point, since clips that
 * arrive without an audio system are dropped.
 */
#include "audio/sound_manager.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "core/stored_keys.h"
#include "platform/log.h"

namespace tc {

// A repeated call does nothing until ResetClassState has run. A renderer handed over earlier is
// left pending, so TakeClips may come before Init.
void SoundManager::Init(platform::Audio& audio, platform::Prefs& prefs, platform::Node* host) {
    if (initialised) return;
    initialised = true;
    audio_ = &audio;
    prefs_ = &prefs;
    go = host ? platform::Node::Create("SoundManager", host) : nullptr;

    channels_.clear();
    channels_.reserve(TOTAL_CHANNELS - 1);  // never grows again: freeChannels and playing point into it
    freeChannels.clear();
    for (int i = 0; i < TOTAL_CHANNELS - 1; ++i) {
        channels_.push_back({nullptr, audio.CreateSource(), 0.f});
        freeChannels.push_back(&channels_.back());
    }
    // The last of the TOTAL_CHANNELS sources, which is why the loops get one fewer.
    sfxChannel = audio.CreateSource();

    queue.clear();
    playing.clear();
    fadingSounds.clear();
    delayList.clear();
    IndexClips();

    currentMusic.clear();
    // With nothing stored the value is 0, so sound starts switched on.
    muteSfx = prefs.GetInt(keys::kMuteSfx, 0) == 1;
    muteMusic = prefs.GetInt(keys::kMuteMusic, 0) == 1;
}

namespace {

// Clips still being rendered, for TakeClips.
std::unique_ptr<ClipRenderer> pendingClips;

}  // namespace

// Built anew rather than added to, so the table holds just what the audio system lists now, and
// nothing when there is no audio system.
void SoundManager::IndexClips() {
    clipLookup.clear();
    if (!audio_) return;
    for (const std::string& name : audio_->ClipNames()) clipLookup[name] = audio_->FindClip(name);
}

void SoundManager::TakeClips(std::unique_ptr<ClipRenderer> renderer) { pendingClips = std::move(renderer); }

// Errors are logged as warnings and the clips that did render are still added. The index is
// rebuilt after the last clip is in.
void SoundManager::AddPendingClips() {
    if (!pendingClips) return;
    ClipSet set = pendingClips->Finish();
    pendingClips.reset();
    for (const std::string& e : set.errors) platform::Log::Line(e, platform::LogLevel::Warning);
    if (!audio_) return;
    for (platform::AudioClip& c : set.clips) audio_->AddClip(std::move(c));
    IndexClips();
}

// True means nothing is pending, which is also the answer when no renderer was ever given.
bool SoundManager::AdvanceClips(double seconds) {
    if (pendingClips && pendingClips->Advance(seconds)) AddPendingClips();
    return !pendingClips;
}

// Calls Finish even if Advance has not yet reported the end, so a sound asked for early is found
// instead of taken for unknown. Null when the name has no clip.
const platform::AudioClip* SoundManager::Clip(std::string_view name) {
    if (pendingClips) AddPendingClips();
    auto it = clipLookup.find(std::string(name));
    return it == clipLookup.end() ? nullptr : it->second;
}

// --- one-shots, the queue and delayed calls ---

void SoundManager::Play(const SfxCall& call) {
    // masterVolume comes in here, at the moment of playing; queued and delayed calls hold volumes
    // without it.
    if (sfxChannel && call.data) sfxChannel->PlayOneShot(call.data, masterVolume * call.volume);
}

// Goes past the queue, so the same sound asked for twice plays twice.
void SoundManager::PlaySound(std::string_view name, float volume) {
    if (muteSfx) return;
    Play({std::string(name), Clip(name), volume, 0});
}

// Keeps one call per group, or per name when there is no group, and the loudest wins. With "a" at
// 0.4 and then "b" at 0.7 in one group, "b" plays; another at 0.7 is dropped because a tie keeps
// the earlier one.
void SoundManager::Enqueue(std::string_view name, float volume, std::string_view group) {
    std::string key(group.empty() ? name : group);
    auto it = queue.find(key);
    if (it != queue.end() && it->second.volume >= volume) return;
    const platform::AudioClip* clip = Clip(name);
    // Before Init a call without a clip is still queued; Play skips it.
    if (initialised && !clip) return;
    queue[key] = SfxCall{std::string(name), clip, volume, 0};
}

// A full list loses its older half in one go, so the costly shift of the rest does not happen on
// every call.
void SoundManager::Record(Request r) {
    // Kept for tests and the harness; bounded so a long session does not grow it for ever.
    if (requests.size() >= kMaxRequests) requests.erase(requests.begin(), requests.begin() + kMaxRequests / 2);
    requests.push_back(std::move(r));
}

void SoundManager::QueueSound(std::string_view name, float volume, std::string_view group) {
    // -1 stands for a request made without a distance.
    Record({std::string(name), volume, -1});
    Enqueue(name, volume, group);
}

void SoundManager::QueueDistSound(std::string_view name, int32_t dist, std::string_view group, float volume) {
    Record({std::string(name), volume, dist});
    // Volume falls in a straight line to nothing at distMax, so halfway there it is half of what
    // it is at 0. Requests from farther off have been recorded but are not queued.
    if (dist < distMax) Enqueue(name, invDistMax * static_cast<float>(distMax - dist) * volume, group);
}

// The delay counts calls of PlayQueue, not time: with 2, two calls count down and the third plays
// it. These calls are not merged by name or group.
void SoundManager::QueueDelaySound(std::string_view name, float volume, int32_t delay) {
    const platform::AudioClip* clip = Clip(name);
    if (initialised && !clip) return;
    delayList.push_back({std::string(name), clip, volume, delay});
}

// The distance is applied now and the volume stays fixed during the wait.
void SoundManager::QueueDistDelaySound(std::string_view name, int32_t dist, float volume, int32_t delay) {
    if (dist < distMax) QueueDelaySound(name, invDistMax * static_cast<float>(distMax - dist) * volume, delay);
}

// While effects are muted the queue is still emptied, so old sounds do not burst out on unmuting.
// Delayed calls stand still meanwhile and count on afterwards.
void SoundManager::PlayQueue() {
    if (!muteSfx) {
        for (const auto& [group, call] : queue) Play(call);
        // Last to first, so removing an entry never skips the next one.
        for (size_t i = delayList.size(); i-- > 0;) {
            if (delayList[i].delay <= 0) {
                Play(delayList[i]);
                delayList.erase(delayList.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                --delayList[i].delay;
            }
        }
    }
    queue.clear();
}

// --- loops and music ---

SoundManager::SfxLoop* SoundManager::Playing(std::string_view name) {
    auto it = playing.find(std::string(name));
    return it == playing.end() ? nullptr : it->second;
}

void SoundManager::PlayLoop(std::string_view name, float volume, float pitch, bool looping) {
    const platform::AudioClip* clip = Clip(name);
    if (!clip) return;
    // Nothing asks for a loop that already plays; if something did, the new one replaces it
    // rather than leaving the old channel playing with no name to stop it by.
    if (Playing(name)) StopLoop(name);
    if (freeChannels.empty()) {
        platform::Log::Line("ran out of sound channels for:" + std::string(name),
                            platform::LogLevel::Warning);
        return;
    }
    SfxLoop* ch = freeChannels.front();
    // Channels are taken from the front and given back at the end, so the one free the longest is
    // used next.
    freeChannels.erase(freeChannels.begin());
    ch->clip = clip;
    ch->source->SetClip(clip);
    ch->source->SetVolume(masterVolume * volume);
    ch->source->SetPitch(pitch);
    ch->source->SetLoop(looping);
    // Kept without masterVolume, so the mute switches can work out the source's volume again.
    ch->volume = volume;
    // A muted loop still takes its channel and its place in playing, which is how the switches
    // find it to start it later.
    if (!Muted()) ch->source->Play();
    playing[std::string(name)] = ch;
}

// Does nothing for a name that is not playing. name must not be a view of the key inside playing,
// because the erase destroys that key before the last line reads it.
void SoundManager::StopLoop(std::string_view name) {
    auto it = playing.find(std::string(name));
    if (it == playing.end()) return;
    SfxLoop* ch = it->second;
    playing.erase(it);
    ch->source->Stop();
    freeChannels.push_back(ch);
    StopFade(std::string(name));
}

void SoundManager::StopFade(const std::string& name) { fadingSounds.erase(name); }

// Fades a loop to target, starting it from silence if needed. The sign of speed is ignored; its
// size is the change of the source's volume per step.
void SoundManager::FadeLoop(std::string_view name, float target, float speed, bool looping) {
    if (speed == 0 || !Clip(name)) return;
    const std::string key(name);
    speed = std::fabs(speed);
    SfxLoop* ch = Playing(name);
    if (ch) {
        const float v = ch->source->volume();
        // Nothing to do when the volume is already there or a fade to the same target is running.
        // The source's volume includes masterVolume, ch->volume does not.
        if (v == masterVolume * target || (target == ch->volume && fadingSounds.count(key))) return;
        if (target < v) {
            speed = -speed;
            // No fade is run while muted, so the loop is stopped here to give its channel back.
            if (target == 0 && Muted()) {
                StopLoop(name);
                return;
            }
        }
    } else {
        if (target == 0) return;
        PlayLoop(name, 0, 1, looping);
        ch = Playing(name);
        if (!ch) return;  // no channel was free
    }
    // Set before the muted return, so that unmuting brings the loop back at the new target.
    ch->volume = target;
    if (Muted()) return;
    StopFade(key);
    fadingSounds[key] = Fade{masterVolume * target, speed};
    // A fade takes its first step at once, then one step each frame.
    StepFade(key);
}

// True while the fade goes on. With a goal of 0.5 and steps of 0.2 from 0, the volume goes 0.2,
// 0.4, 0.6, and the fourth step sets it to exactly 0.5 and ends the fade.
bool SoundManager::StepFade(const std::string& name) {
    auto it = fadingSounds.find(name);
    if (it == fadingSounds.end()) return false;
    SfxLoop* ch = Playing(name);
    if (!ch) {
        fadingSounds.erase(it);
        return false;
    }
    // A copy, because the target is read again after the entry is erased.
    const Fade f = it->second;
    platform::AudioSource* src = ch->source;
    const bool rising = f.speed > 0;
    if (rising ? src->volume() < f.target : src->volume() > f.target) {
        src->SetVolume(src->volume() + f.speed);
        return true;
    }
    src->SetVolume(f.target);
    fadingSounds.erase(it);
    // A loop faded out to nothing gives its channel back.
    if (!rising && f.target == 0) StopLoop(name);
    return false;
}

// The names are copied first because a step can erase its entry, which would spoil both the loop
// over the map and the name passed in.
void SoundManager::Update() {
    std::vector<std::string> names;
    names.reserve(fadingSounds.size());
    for (const auto& [name, fade] : fadingSounds) names.push_back(name);
    for (const std::string& name : names) StepFade(name);
}

// An unknown name leaves the present track playing. With a fade the two tracks overlap, so the new
// one needs a free channel while the old one still holds its own.
void SoundManager::PlayMusic(std::string_view name, float fade, bool looping) {
    if (currentMusic == name || !Clip(name)) return;
    musicMethod = true;
    if (!currentMusic.empty()) {
        if (fade != 0) FadeLoop(currentMusic, 0, fade, looping);
        else StopLoop(currentMusic);
    }
    if (fade != 0) FadeLoop(name, 1, fade, looping);
    else PlayLoop(name, 1, 1, looping);
    // Changed only now because the lines above need the old name to stop it.
    currentMusic = std::string(name);
    musicMethod = false;
}

void SoundManager::StopMusic(float fade) {
    if (currentMusic.empty()) return;
    musicMethod = true;
    if (fade != 0) FadeLoop(currentMusic, 0, fade, true);
    else StopLoop(currentMusic);
    musicMethod = false;
    // Cleared at once, even though a fade may still be running. Asking for the same track again
    // with a fade then turns it round from its present volume.
    currentMusic.clear();
}

// --- the switches ---

void SoundManager::ToggleMusic() {
    // Muting keeps the channel, so the track can be started again. A fade cut short is not taken
    // up again: unmuting goes straight to the volume it was heading for.
    muteMusic = !muteMusic;
    if (SfxLoop* ch = currentMusic.empty() ? nullptr : Playing(currentMusic)) {
        if (muteMusic) {
            StopFade(currentMusic);
            ch->source->Stop();
        } else {
            ch->source->SetVolume(ch->volume * masterVolume);
            ch->source->Play();
        }
    }
    if (prefs_) prefs_->SetInt(keys::kMuteMusic, muteMusic ? 1 : 0);
}

void SoundManager::ToggleSFX() {
    muteSfx = !muteSfx;
    std::vector<std::string> names;
    // Names are gathered first because StopLoop erases from playing.
    for (const auto& [name, ch] : playing)
        if (name != currentMusic) names.push_back(name);
    for (const std::string& name : names) {
        SfxLoop* ch = playing[name];
        if (muteSfx) {
            // A volume of 0 means the loop was on its way to silence, so it is stopped for good
            // instead of holding a channel.
            if (ch->volume != 0) {
                StopFade(name);
                ch->source->Stop();
            } else {
                StopLoop(name);
            }
        } else {
            ch->source->SetVolume(masterVolume * ch->volume);
            ch->source->Play();
        }
    }
    if (prefs_) prefs_->SetInt(keys::kMuteSfx, muteSfx ? 1 : 0);
}

// --- the app's lifecycle ---

void SoundManager::OnApplicationFocus(bool focus) {
    if (audio_) audio_->SetListenerVolume(focus ? 1.f : 0.f);
}

// Resuming does not raise the volume here; that is left to the gain of focus.
void SoundManager::OnApplicationPause(bool paused) {
    if (paused && audio_) audio_->SetListenerVolume(0.f);
}

// The gain comes last, so when a loss and a gain arrive together the sound ends up on.
void SoundManager::HandleAppEvents(const platform::AppEvents& events) {
    if (events.focusLost) OnApplicationFocus(false);
    if (events.paused) OnApplicationPause(true);
    if (events.focusGained) OnApplicationFocus(true);
}

// Returns to the state before Init, which may then run again. The lists of pointers are emptied
// before the channels they point to.
void SoundManager::ResetClassState() {
    pendingClips.reset();
    initialised = false;
    musicMethod = false;
    muteSfx = muteMusic = false;
    currentMusic.clear();
    masterVolume = 0.5f;
    go = nullptr;
    queue.clear();
    clipLookup.clear();
    fadingSounds.clear();
    playing.clear();
    freeChannels.clear();
    delayList.clear();
    sfxChannel = nullptr;
    requests.clear();
    audio_ = nullptr;
    prefs_ = nullptr;
    channels_.clear();
}

}  // namespace tc
