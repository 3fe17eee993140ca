#pragma once
// Frame animation: an Anim steps one sprite drawable through the frames of a named scene, one
// frame per game frame. Scenes come in scene sets built once by the asset library.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/sprite.h"

namespace tc {

struct DepthSorter;

// A placement applied to the animated node when a frame is shown.
struct Trans {
    platform::Rotation localRotation = platform::Rotation::Identity();
    platform::Vec3 localScale{1, 1, 1};
};

// One named frame sequence. Immutable once built.
struct AnimScene {
    using Frames = std::vector<const platform::Sprite*>;

    Frames frames;  // a null entry is an empty frame: the previous sprite stays
    // Transforms applied when that frame is shown; none at all means the scene resets the
    // node to the identity when it starts.
    std::optional<std::unordered_map<int32_t, Trans>> transFrames;
    bool loop = true;
    std::optional<std::string> segue;  // wins over loop
    std::string tag;

    AnimScene() = default;
    explicit AnimScene(Frames frames_, bool loop_ = true, std::optional<std::string> segue_ = {},
                       std::string tag_ = {},
                       std::optional<std::unordered_map<int32_t, Trans>> transFrames_ = {})
        : frames(std::move(frames_)), transFrames(std::move(transFrames_)), loop(loop_),
          segue(std::move(segue_)), tag(std::move(tag_)) {}
    // A looping one-frame scene.
    explicit AnimScene(const platform::Sprite* single) : AnimScene(Frames{single}) {}
};

using SceneSet = std::unordered_map<std::string, AnimScene>;

class Anim {
public:
    static constexpr platform::Vec3 defaultScale{1, 1, 1};
    static constexpr platform::Rotation defaultRotation = platform::Rotation::Identity();

    // Hands a finished sprite object back (destroyOnFinish). The sprite pool installs its own;
    // without one the node is destroyed.
    static std::function<void(platform::Node*, DepthSorter*)> releaseSprite;
    // Puts class-level state back to its start-up value.
    static void ResetClassState();

    // node must outlive the animation; a node without a sprite drawable gets one. scenes is
    // shared and must outlive the animation; without it the animation has an empty set. When
    // both scenes and startScene are given the scene starts at once.
    Anim(platform::Node* node, DepthSorter* depthSorter, const SceneSet* scenes,
         std::optional<std::string_view> startScene = std::nullopt);

    // Starts a scene. Does nothing when inactive, or when the name is already playing and
    // supersede is false. A name missing from the set logs one line and changes nothing.
    void SetScene(std::string_view name, bool supersede = false, std::string_view tag = {},
                  std::optional<Trans> overrideTrans = std::nullopt);
    // SetScene, then the sprite shows the blank sprite for delay frames.
    void DelayScene(int32_t delay, std::string_view name, bool supersede = false,
                    std::string_view tag = {}, std::optional<Trans> overrideTrans = std::nullopt);
    // Advances one frame.
    void Main();

    // False once the animation has stopped for good: nothing starts it again, and the frame loop
    // frees it when it drops it from the board's list, so whoever held it lets go of it then.
    bool active = true;
    int32_t frame = 0;  // the next frame to show
    platform::Node* node;
    platform::SpriteRenderer* renderer;
    DepthSorter* depthSorter;
    std::optional<Trans> overrideTrans;
    const AnimScene* scene = nullptr;  // points into scenes
    std::string name;
    std::string tag;
    int32_t sceneDelay = 0;
    bool destroyOnFinish = false;
    bool destroyAnimOnFinish = false;
    int32_t hideDelay = 0;
    const SceneSet* scenes;

private:
    void Apply(const Trans& t);
    void Show(int32_t index);
};

}  // namespace tc
