#pragma once
// Every sound of the game: one-shot effects on one shared source, effects queued during a frame
// and played together at its end (each group once, the loudest asked for), effects that fall
// off with their distance in cells from the player, effects delayed by frames, 15 looping
// channels, and the music, which is a looping channel run by the music operations. The two mute
// switches of the settings screen live here and are stored as "muteMusic" and "muteSfx".
//
// Class-level throughout, set up once per process by Init. Until Init has run there are no
// clips to check names against, so queue calls keep every name (the board's tests rely on
// that) and nothing is played.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "audio/clip_library.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/prefs.h"

namespace tc {

class SoundManager {
  public:
    // One effect waiting to play: in the frame's queue, or delayed by `delay` more frames.
    struct SfxCall {
        std::string clip;                        // the clip's name
        const platform::AudioClip* data = nullptr;  // null before Init
        float volume = 1;                        // before the master volume
        int32_t delay = 0;
    };
    // A looping channel: its own source, and the volume it should have before the master volume
    // (what it comes back at after unmuting).
    struct SfxLoop {
        const platform::AudioClip* clip = nullptr;
        platform::AudioSource* source = nullptr;
        float volume = 0;
    };
    // A running fade of one loop, advanced once per frame by Update.
    struct Fade {
        float target = 0;  // source volume to reach (the master volume applied)
        float speed = 0;   // change per frame, signed
    };
    // Every queue request of the run, as it was asked for, for tools and tests that need to know
    // what the board asked to hear: dist is -1 for a sound without distance.
    struct Request {
        std::string name;
        float volume = 1;
        int32_t dist = -1;
    };

    static constexpr int TOTAL_CHANNELS = 16;  // 15 loop channels and the effects channel
    static constexpr const char* TITLE_MUSIC = "marrowintro";
    static constexpr const char* GAME_MUSIC = "marrowv4";
    static constexpr const char* ENDLESS_FANFARE = "endless-fanfare";
    static constexpr const char* WIN_FANFARE = "win-fanfare1";
    static constexpr int32_t distMax = 10;
    static constexpr float invDistMax = 0.1f;

    // Once per process (later calls do nothing): makes the loop channels and the effects
    // channel on audio, takes every clip audio holds into clipLookup (load the "Audio/" clips
    // into it first), and reads the mute switches from prefs, which the toggles write back to.
    // With a host, the manager's object "SoundManager" is made under it (the root that survives
    // scene changes).
    static void Init(platform::Audio& audio, platform::Prefs& prefs, platform::Node* host = nullptr);
    // After Init: the clips come from renderer (started with one thread), rendered a little on
    // each AdvanceClips; a clip asked for before then has the rest rendered at once. Adding them
    // logs each of the renderer's errors.
    static void TakeClips(std::unique_ptr<ClipRenderer> renderer);
    // Renders pending clips for about this long; true once none are pending.
    static bool AdvanceClips(double seconds);

    // Plays at once on the effects channel, overlapping whatever plays there.
    static void PlaySound(std::string_view name, float volume = 1);
    // Queues name for the end of the frame under group ("" means the name). A call under a group
    // that already holds one at least as loud is ignored, so ties keep the first.
    static void QueueSound(std::string_view name, float volume = 1, std::string_view group = {});
    // Queues with distance fall-off: full volume at 0 cells, a tenth at 9, nothing from 10 on.
    static void QueueDistSound(std::string_view name, int32_t dist, std::string_view group = {},
                               float volume = 1);
    // Plays on the (delay + 1)-th PlayQueue from now: a delay of 0 sounds at the end of this frame.
    static void QueueDelaySound(std::string_view name, float volume, int32_t delay);
    static void QueueDistDelaySound(std::string_view name, int32_t dist, float volume, int32_t delay);
    // Once per frame, at the end of the game controller's frame: plays the queue and the delayed
    // calls that are due, then empties the queue. While effects are muted nothing plays and the
    // delayed calls wait with their delays as they are.
    static void PlayQueue();

    // Switches the music. The track already current runs on untouched.
    static void PlayMusic(std::string_view name, float fade = 0, bool looping = true);
    static void StopMusic(float fade = 0);

    static void PlayLoop(std::string_view name, float volume, float pitch, bool looping);
    static void StopLoop(std::string_view name);
    // Moves a loop's volume toward target by speed per frame, starting the loop when needed.
    static void FadeLoop(std::string_view name, float target, float speed, bool looping);
    // The per-frame step of every running fade (the manager's own frame routine).
    static void Update();

    // The settings screen's switches: flip, apply at once and store.
    static void ToggleMusic();
    static void ToggleSFX();

    static void UIButtonSound() { PlaySound("btn_click_2", 1); }
    static void UIBackButtonSound() { PlaySound("btn_back_2", 1); }
    // Gives each button the click sound as an extra action on press. A button is anything with
    // AddPressAction(std::function<void()>).
    template <class Button>
    static void AddUIButtonSound(Button& button) {
        button.AddPressAction([] { UIButtonSound(); });
    }
    template <class Button>
    static void AddUIButtonSound(const std::vector<Button*>& buttons) {
        for (Button* b : buttons)
            if (b) AddUIButtonSound(*b);
    }

    // The app's lifecycle: losing focus or being paused silences everything; only gaining focus
    // brings the sound back.
    static void OnApplicationFocus(bool focus);
    static void OnApplicationPause(bool paused);
    static void HandleAppEvents(const platform::AppEvents& events);

    static inline bool initialised = false;
    static inline bool musicMethod = false;  // a music operation runs: loops obey muteMusic
    static inline bool muteSfx = false, muteMusic = false;
    static inline std::string currentMusic;
    static inline float masterVolume = 0.5f;
    static inline platform::Node* go = nullptr;
    // group -> the call that will play this frame.
    static inline std::map<std::string, SfxCall> queue;
    static inline std::unordered_map<std::string, const platform::AudioClip*> clipLookup;
    static inline std::map<std::string, Fade> fadingSounds;
    static inline std::map<std::string, SfxLoop*> playing;
    static inline std::vector<SfxLoop*> freeChannels;
    static inline std::vector<SfxCall> delayList;
    static inline platform::AudioSource* sfxChannel = nullptr;
    // Every queue call, oldest first (at most the last kMaxRequests).
    static inline std::vector<Request> requests;
    static constexpr size_t kMaxRequests = 4096;

    // Forgets everything, Init included, for the next test or headless run. The audio sources
    // and the host object belong to the engine and are left to it.
    static void ResetClassState();

  private:
    static const platform::AudioClip* Clip(std::string_view name);
    static void IndexClips();       // clipLookup := every clip audio holds
    static void AddPendingClips();  // the rest of TakeClips' rendering, at once, into audio
    static void Enqueue(std::string_view name, float volume, std::string_view group);
    static void Record(Request r);
    static void Play(const SfxCall& call);
    static bool Muted() { return musicMethod ? muteMusic : muteSfx; }
    static SfxLoop* Playing(std::string_view name);
    static void StopFade(const std::string& name);
    // One step of a fade; false once it has finished (and forgotten itself).
    static bool StepFade(const std::string& name);

    static inline platform::Audio* audio_ = nullptr;
    static inline platform::Prefs* prefs_ = nullptr;
    static inline std::vector<SfxLoop> channels_;
};

}  // namespace tc
