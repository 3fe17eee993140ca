// Level files: any bytes load as a game would load them, through the level checker (a headless
// controller, map and library of test sprites); it reports and never crashes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "app/check_level.h"
#include "engine/process_state.h"
#include "engine/wiring.h"
#include "fuzz_support.h"
#include "gfx/lib.h"
#include "platform/assets.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetEcho(false);
    tc::Wiring::InstallGame();
    platform::Assets assets;
    if (!assets.SetRoot(TILECRYPT_SOURCE_ASSETS)) fuzz::Broken("no asset root at " TILECRYPT_SOURCE_ASSETS);
    tc::Lib::LoadSceneTable(assets);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tc::ResetProcessState();
    const std::string file = fuzz::ScratchDir() + "/level.xml";
    fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    const int rc = tc::CheckLevel(file, out);
    if (rc != 0 && rc != 1) fuzz::Broken("the level checker returned " + std::to_string(rc));
    if (rc == 1 && out.str().find("problems: ") == std::string::npos) fuzz::Broken("a failed check names no problem");
    return 0;
}
