#include "platform/scenes.h"

#include "platform/node.h"

namespace platform {

void Scenes::Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

bool Scenes::LoadAsync(const std::string& name) {
    if (!CanLoad(name)) return false;
    pending_ = name;
    pendingAge_ = 0;
    return true;
}

bool Scenes::LoadNow(const std::string& name, Stage& stage) {
    auto it = builders_.find(name);
    if (it == builders_.end()) return false;
    pending_.clear();
    pendingAge_ = 0;
    if (beforeLoad) {
        // A copy: the hook may replace itself.
        auto hook = beforeLoad;
        hook(active_);
    }
    active_ = name;
    stage.ResetScene();
    // A copy, so a builder that registers scenes cannot pull itself out from under the call.
    Builder build = it->second;
    if (build) build(stage);
    return true;
}

void Scenes::Update(Stage& stage) {
    if (pending_.empty()) return;
    if (pendingAge_ == 0) {
        pendingAge_ = 1;
        return;
    }
    const std::string name = pending_;
    LoadNow(name, stage);
}

}  // namespace platform
