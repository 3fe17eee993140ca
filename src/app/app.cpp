#include "app/app.h"

#include "app/test_board.h"
#include "platform/atlas_builder.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace tc {

bool StartUp(const Options& options, std::string_view argv0, std::string_view sourceAssets, AppContext& app,
             std::string& error) {
    app.options = options;

    platform::RootChoice root =
        platform::FindAssetRoot(options.assetsDir, platform::ExecutableDir(argv0), sourceAssets);
    if (!root.ok()) {
        error = root.error;
        return false;
    }
    if (!app.assets.SetRoot(root.dir)) {
        error = "asset folder " + root.dir + " is not a folder";
        return false;
    }

    // Tools that only read assets need no saved progress.
    bool needsData = options.dumpAtlas.empty() && !options.checkAssets && options.checkLevel.empty();
    platform::DirResult data = needsData ? platform::DataDir(options.dataDir) : platform::DirResult{};

    if (!data.error.empty()) {
        error = data.error;
        return false;
    }
    app.dataDir = data.dir;
    if (needsData) app.prefs.Open(app.dataDir + "/prefs.sqlite");

    app.spriteErrors.clear();
    std::vector<platform::SpriteFile> files =
        platform::ReadSpriteFolder(app.assets.root() + "/sprites", app.spriteErrors);
    app.atlas = platform::BuildAtlas(files, app.spriteErrors);
    for (const platform::SpriteError& e : app.spriteErrors) platform::Log::Line(platform::FormatSpriteError(e));
    return true;
}

bool RegisterScenes(AppContext& app, platform::Engine& engine, std::string& error) {
    engine.scenes.Register(kTestBoardScene, [&app](platform::Stage& stage) { BuildTestBoard(stage, app.atlas); });
    std::string first = app.options.scene.empty() ? kStartScene : app.options.scene;
    if (!engine.scenes.CanLoad(first)) {
        error = "no scene named '" + first + "'";
        return false;
    }
    return engine.scenes.LoadNow(first, engine.stage);
}

}  // namespace tc
