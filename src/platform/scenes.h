#pragma once
// Scenes by name: a builder fills the fresh scene tree when the scene loads. Loading is
// asynchronous in the engine's sense: LoadAsync asks, and the switch happens on a later frame.
#include <functional>
#include <map>
#include <string>

namespace platform {

class Stage;

class Scenes {
public:
    using Builder = std::function<void(Stage&)>;
    void Register(const std::string& name, Builder builder);
    bool CanLoad(const std::string& name) const { return builders_.count(name) > 0; }
    // Asks for a scene; false (and nothing happens) when no scene has that name. A second request
    // before the first completes replaces it and waits afresh.
    bool LoadAsync(const std::string& name);
    // Loads at once (start-up and tests); a pending request is dropped.
    bool LoadNow(const std::string& name, Stage& stage);
    const std::string& ActiveName() const { return active_; }
    bool loading() const { return !pending_.empty(); }
    // Called once per frame by the loop, before the game's step: a request made on an earlier
    // frame completes now (the scene tree is reset and the builder runs). A request seen by an
    // Update for the first time only ages, so a request made during the step of frame N-1 (or
    // before the Update of frame N) completes in the Update of frame N+1: the step of frame N
    // still runs in the old scene, with loading() true. The new name is active while the
    // builder runs; a request the builder makes waits for later frames.
    void Update(Stage& stage);

    // Runs before every load throws the old scene's tree away, with the name of the scene that
    // is going (so its controller can let go of its nodes while they still exist).
    std::function<void(const std::string& leaving)> beforeLoad;

private:
    std::map<std::string, Builder> builders_;
    std::string active_;
    std::string pending_;
    int pendingAge_ = 0;
};

}  // namespace platform
