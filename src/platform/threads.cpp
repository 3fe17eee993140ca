#include "platform/threads.h"

#include <algorithm>
#include <thread>

namespace platform {

unsigned WorkerThreads() {
#if defined(__EMSCRIPTEN__)
    // Built without threads: a std::thread could not start.
    return 1;
#else
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

}  // namespace platform
