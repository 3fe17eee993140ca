// The --input script: any text parses or gives one error line naming the script and the line,
// and a parsed script plays into Input on every frame it names.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/input.h"
#include "platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::InputScript script;
    std::string error;
    if (!platform::ParseInputScript(text, "fuzz.input", script, error)) {
        if (!script.empty()) fuzz::Broken("a script with an error added events");
        if (error.rfind("fuzz.input:", 0) != 0) fuzz::Broken("error does not name the script: " + error);
        if (error.find('\n') != std::string::npos) fuzz::Broken("error runs over lines: " + error);
        return 0;
    }
    std::set<long long> frames;
    for (const platform::ScriptedEvent& e : script.events()) frames.insert(e.frame);
    platform::Input input;
    platform::AppEvents app;
    for (long long frame : frames) {
        input.BeginFrame();
        app.Clear();
        script.Apply(frame, input, app);
    }
    if (!frames.empty() && script.lastFrame() != *frames.rbegin()) fuzz::Broken("lastFrame is not the last frame");
    return 0;
}
