#include "platform/web/web_host.h"

#include <emscripten.h>

#include <utility>

namespace platform::web {
namespace {

std::function<bool()>& Frame() {
    static std::function<bool()> frame;
    return frame;
}

void OneFrame() {
    if (!Frame()()) {
        emscripten_cancel_main_loop();
        LoopStopped();
    }
}

std::function<std::string()>& StateSource() {
    static std::function<std::string()> source;
    return source;
}

}  // namespace

void RunFrames(std::function<bool()> frame) {
    Frame() = std::move(frame);
    // 0: the browser's own frame rate; true: main unwinds here and never returns.
    emscripten_set_main_loop(&OneFrame, 0, true);
    __builtin_unreachable();
}

void SyncStore() {
    EM_ASM({
        if (Module.tilecryptSync) Module.tilecryptSync();
    });
}

void FramePresented() {
    static bool first = true;
    if (!first) return;
    first = false;
    EM_ASM({
        Module.tilecryptFirstFrame = performance.now();
        if (Module.onFirstFrame) Module.onFirstFrame();
    });
}

void LoopStopped() {
    EM_ASM({ Module.tilecryptStopped = true; });
}

void Ended(int status) {
    EM_ASM({ if (Module.onExit) Module.onExit($0); }, status);
}

void SetStateSource(std::function<std::string()> source) { StateSource() = std::move(source); }

}  // namespace platform::web

// The page reads the game's state through this (Module._tilecrypt_state); the text lives until
// the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tilecrypt_state() {
    static std::string text;
    text = platform::web::StateSource() ? platform::web::StateSource()() : std::string("null");
    return text.c_str();
}
