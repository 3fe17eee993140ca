#pragma once
// How many threads work that can be shared out (the synthesizer's clips) may use: the machine's
// cores, or 1 where the program runs on one thread only (the browser build).
namespace platform {

unsigned WorkerThreads();

}  // namespace platform
