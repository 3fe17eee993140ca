#pragma once
// What the executable sets up before the first frame, with no window involved: the asset root,
// the data folder and its preference store, and the sprite atlas.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "platform/assets.h"
#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/sprite_format.h"

namespace tc {

struct AppContext {
    Options options;
    platform::Assets assets;
    std::string dataDir;
    platform::Prefs prefs;
    platform::Atlas atlas;
    std::vector<platform::SpriteError> spriteErrors;
};

// Finds the asset root and the data folder, opens the preference store and builds the atlas.
// A bad sprite file is not fatal (its errors are logged and the test sprite stands in); no asset
// root or no usable data folder is: returns false with one line in error.
// sourceAssets is the source tree's asset folder ("" when there is none).
bool StartUp(const Options& options, std::string_view argv0, std::string_view sourceAssets, AppContext& app,
             std::string& error);

// Registers the scenes the executable knows and loads the first one (options.scene, or the
// default start scene).
bool RegisterScenes(AppContext& app, platform::Engine& engine, std::string& error);

// The default first scene.
inline constexpr const char* kStartScene = "testboard";

}  // namespace tc
