#include "audio/sound_manager.h"

namespace tc {

void SoundManager::Enqueue(std::string_view name, float volume, std::string_view group) {
    std::string key(group.empty() ? name : group);
    auto it = queue.find(key);
    if (it != queue.end() && it->second.volume >= volume) return;
    queue[key] = SfxCall{std::string(name), volume, 0};
}

void SoundManager::QueueSound(std::string_view name, float volume, std::string_view group) {
    requests.push_back({std::string(name), volume, -1});
    Enqueue(name, volume, group);
}

void SoundManager::QueueDistSound(std::string_view name, int32_t dist, std::string_view group, float volume) {
    requests.push_back({std::string(name), volume, dist});
    if (dist < distMax) Enqueue(name, invDistMax * static_cast<float>(distMax - dist) * volume, group);
}

void SoundManager::ResetClassState() {
    queue.clear();
    requests.clear();
}

}  // namespace tc
