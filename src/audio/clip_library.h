#pragma once
// Every clip of the game, made at start-up: each effect recipe (".sfx") and music track (".song")
// under the asset folder "Audio/" is parsed and rendered in the background, spread over every
// core, while start-up goes on; then the clips go into the engine's Audio under their file
// names.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/audio.h"

namespace tc {

inline constexpr const char* kAudioFolder = "Audio";

struct ClipSet {
    std::vector<platform::AudioClip> clips;  // sorted by name
    std::set<std::string> music;             // names of the tracks
    std::set<std::string> loops;             // names of the tracks that loop
    std::vector<std::string> errors;         // "path:line: message"; a clip with an error is left out
};

// Renders in the background from Start until Finish, so the caller can open its window meanwhile.
class ClipRenderer {
public:
    ClipRenderer();
    ~ClipRenderer();  // waits for the workers
    ClipRenderer(const ClipRenderer&) = delete;
    ClipRenderer& operator=(const ClipRenderer&) = delete;

    // Starts reading, parsing and rendering everything under "Audio/" in the background and
    // returns at once. threads 0: as many as platform::WorkerThreads; 1: nothing happens until Finish.
    void Start(const platform::Assets& assets, unsigned threads = 0);
    // Started with one thread: does the work for about this long (a job at a time), and says
    // whether it is all done; Finish does what is left. False for a renderer with workers.
    bool Advance(double seconds);
    // Waits for the workers and hands over the clips (once).
    ClipSet Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Start and Finish in one call.
ClipSet SynthesizeAll(const platform::Assets& assets, unsigned threads = 0);

// Adds every clip of the set to audio and logs each error. Returns the number of clips added.
int AddClips(ClipSet set, platform::Audio& audio);

}  // namespace tc
