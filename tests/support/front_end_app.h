#pragma once
// The scenario app with the shipped screen layouts, the tutorial's fixture levels
// (tests/fixtures/tutorial) and an empty store in a folder of its own, for one front-end test.
#include <string>

#include "app/app.h"
#include "engine/wiring.h"
#include "platform/log.h"
#include "platform/ui/layout.h"
#include "scenario.h"
#include "temp_dir.h"
#include "ui/screens.h"

namespace testsupport {

struct FrontEndApp {
    explicit FrontEndApp(const std::string& dirName) : dir(dirName), app(ScenarioApp()) {
        tc::InstallScreenSeams();
        app.prefs.Open(dir / "prefs.sqlite");
        app.levelAssets.SetRoot(TILECRYPT_FIXTURES "/tutorial");
        tc::LoadLayouts(app);
        app.prefs.DeleteAll();
        platform::Log::SetEcho(false);
    }
    ~FrontEndApp() {
        app.levelAssets = platform::Assets();
        app.prefs.DeleteAll();
        platform::ui::LayoutLibrary::current = nullptr;
        app.prefs.Close();
    }
    FrontEndApp(const FrontEndApp&) = delete;
    FrontEndApp& operator=(const FrontEndApp&) = delete;

    tc::WiringGuard wiring;
    TempDir dir;
    tc::AppContext& app;
};

}  // namespace testsupport
