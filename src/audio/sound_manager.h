#pragma once
// The sound queue: board objects queue one-shot effects during a frame and the controller plays
// them together at the end of it, each name once at the loudest volume asked for. Distance
// sounds fall off with the number of cells between the player and the source.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

class SoundManager {
  public:
    // A queued effect; the clip is known by its name until the clips are loaded.
    struct SfxCall {
        std::string clip;
        float volume = 1;  // before the master volume
        int32_t delay = 0;
    };
    // Every queue request of the run, as it was asked for, for tools and tests that need to know
    // what the board asked to hear: dist is -1 for a sound without distance.
    struct Request {
        std::string name;
        float volume = 1;
        int32_t dist = -1;
    };

    static constexpr int32_t distMax = 10;
    static constexpr float invDistMax = 0.1f;

    // Queues name for the end of the frame under group ("" means the name). A call under a group
    // that already holds one at least as loud is ignored, so ties keep the first.
    static void QueueSound(std::string_view name, float volume = 1, std::string_view group = {});
    // Queues with distance fall-off: full volume at 0 cells, a tenth at 9, nothing from 10 on.
    static void QueueDistSound(std::string_view name, int32_t dist, std::string_view group = {},
                               float volume = 1);

    // group -> the call that will play this frame.
    static inline std::map<std::string, SfxCall> queue;
    static inline std::vector<Request> requests;

    static void ResetClassState();

  private:
    static void Enqueue(std::string_view name, float volume, std::string_view group);
};

}  // namespace tc
