/*
 * Steps a sprite through a named scene, one frame per Main call. SetScene finds the name in the
 * shared scene set, rewinds the counter and shows frame 0 at once. Main then shows the frame at
 * the counter and advances it; segue, loop and finish are decided only when the counter has run
 * past the end. The countdowns sceneDelay and hideDelay hold up that stepping, and once active is
 * false both methods return at once.
 */
#include "gfx/anim.h"

#include <string>

#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {

namespace {

void DestroyNode(platform::Node* node, DepthSorter*) {
    if (node) node->Destroy();
}

// Used when no set is given, so scenes is never null and a lookup simply finds nothing.
const SceneSet& EmptySet() {
    static const SceneSet empty;
    return empty;
}

}  // namespace

std::function<void(platform::Node*, DepthSorter*)> Anim::releaseSprite = DestroyNode;

void Anim::ResetClassState() { releaseSprite = DestroyNode; }

Anim::Anim(platform::Node* node_, DepthSorter* depthSorter_, const SceneSet* scenes_,
           std::optional<std::string_view> startScene)
    : node(node_),
      renderer(node_->renderer() ? node_->renderer() : &node_->AddRenderer()),
      depthSorter(depthSorter_),
      scenes(scenes_ ? scenes_ : &EmptySet()) {
    if (scenes_ && startScene) SetScene(*startScene, false, {}, std::nullopt);
}

void Anim::Apply(const Trans& t) {
    node->localRotation = t.localRotation;
    node->localScale = t.localScale;
}

void Anim::Show(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= scene->frames.size()) return;
    if (const platform::Sprite* s = scene->frames[static_cast<size_t>(index)]) renderer->sprite = s;
}

void Anim::SetScene(std::string_view name_, bool supersede, std::string_view tag_,
                    std::optional<Trans> overrideTrans_) {
    if (!active) return;
    if (!supersede && scene && name_ == name) return;
    auto it = scenes->find(std::string(name_));
    if (it == scenes->end()) {
        platform::Log::Line("anim scene not found: " + std::string(name_), platform::LogLevel::Warning);
        return;
    }
    overrideTrans = overrideTrans_;
    scene = &it->second;
    name = std::string(name_);
    tag = tag_.empty() ? scene->tag : std::string(tag_);

    frame = 0;
    Show(0);

    if (overrideTrans) {
        Apply(*overrideTrans);
    } else if (!scene->transFrames) {
        Apply(Trans{defaultRotation, defaultScale});
    } else if (auto t = scene->transFrames->find(0); t != scene->transFrames->end()) {
        Apply(t->second);
    }
}

void Anim::DelayScene(int32_t delay, std::string_view name_, bool supersede, std::string_view tag_,
                      std::optional<Trans> overrideTrans_) {
    SetScene(name_, supersede, tag_, overrideTrans_);
    // Has to follow SetScene, which shows frame 0 itself. With delay 3 the next three Main calls
    // only count down, and a newly started scene appears on the fourth.
    renderer->sprite = Lib::inst ? Lib::inst->blank : nullptr;
    sceneDelay = delay;
}

void Anim::Main() {
    // A finished animation may still sit in a list for the rest of the frame.
    if (!active) return;
    if (sceneDelay > 0) {
        --sceneDelay;
        return;
    }
    if (hideDelay > 0) {
        // With hideDelay 3, two calls leave the sprite transparent and the third makes it white
        // again and plays on.
        int32_t was = hideDelay--;
        if (was > 1) {
            renderer->color = platform::Color(1, 1, 1, 0);
            return;
        }
        renderer->color = platform::Color::White();
    }
    if (!scene) return;

    if (static_cast<size_t>(frame) >= scene->frames.size()) {
        // A scene shorter than two frames holds its picture: segue, loop and the finish flags are
        // not reached.
        if (scene->frames.size() < 2) return;
        if (scene->segue) {
            // Copies: SetScene replaces the scene these live in.
            std::string next = *scene->segue;
            std::string keepTag = tag;
            SetScene(next, false, keepTag, overrideTrans);
            // A segue naming the running scene or a missing one leaves nothing to show.
            if (static_cast<size_t>(frame) >= scene->frames.size()) return;
        } else if (scene->loop) {
            // There is no return here, so frame 0 is shown in this same call and a three-frame
            // loop runs 0, 1, 2, 0 without a gap.
            frame = 0;
        } else {
            // With neither flag set the counter stays past the end: the last picture remains, and
            // later calls come back here until another scene is set.
            if (destroyOnFinish) {
                if (releaseSprite) {
                    releaseSprite(node, depthSorter);
                } else {
                    DestroyNode(node, depthSorter);
                }
                active = false;
            } else if (destroyAnimOnFinish) {
                active = false;
            }
            return;
        }
    }

    Show(frame);
    if (overrideTrans) {
        Apply(*overrideTrans);
    } else if (scene->transFrames) {
        // A frame without an entry keeps the transform of the frame before it.
        if (auto t = scene->transFrames->find(frame); t != scene->transFrames->end()) Apply(t->second);
    }
    ++frame;
}

}  // namespace tc
