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
    // before the first completes replaces it.
    bool LoadAsync(const std::string& name);
    // Loads at once (start-up and tests).
    bool LoadNow(const std::string& name, Stage& stage);
    const std::string& ActiveName() const { return active_; }
    bool loading() const { return !pending_.empty(); }
    // Called once per frame by the loop, before the game's step: a request made on an earlier
    // frame completes now (the scene tree is reset and the builder runs).
    void Update(Stage& stage);

private:
    std::map<std::string, Builder> builders_;
    std::string active_;
    std::string pending_;
    int pendingAge_ = 0;
};

}  // namespace platform
