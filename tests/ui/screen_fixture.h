#pragma once
// A stage, its scenes and a preference store on a fresh folder, installed as the screens' host,
// for tests of the scene flow. Scenes "A", "B" and "Main" exist and count their builds; the
// store starts empty. Everything is reset on both ends.
#include <map>
#include <string>

#include "../support/temp_dir.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "platform/node.h"
#include "platform/prefs.h"
#include "platform/scenes.h"
#include "services/saved_progress.h"
#include "ui/screen_host.h"
#include "ui/screens.h"

namespace tc::testing {

struct ScreenFixture {
    ScreenFixture() {
        ResetProcessState();
        ResetScreenState();
        prefs.Open(dir / "prefs.sqlite");
        SavedProgress::store = &prefs;
        for (const char* name : {"A", "B", "Main", "Congrats"})
            scenes.Register(name, [this, name](platform::Stage&) { ++builds[name]; });
        host.stage = &stage;
        host.scenes = &scenes;
        ScreenHost::inst = &host;
    }
    ~ScreenFixture() {
        ResetScreenState();
        ResetProcessState();
        ScreenHost::inst = nullptr;
    }
    // One frame as the engine runs it: the pending scene load, then the overlays.
    void Frame() {
        scenes.Update(stage);
        StepTransitions();
        stage.FlushDestroyed();
    }

    testsupport::TempDir dir{"tilecrypt-screens"};
    platform::Prefs prefs;
    platform::Stage stage;
    platform::Scenes scenes;
    ScreenHost host;
    std::map<std::string, int> builds;
};

}  // namespace tc::testing
