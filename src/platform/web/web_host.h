#pragma once
// The browser's side of the game: the page's frame callback runs the loop, the save folder lives
// in the browser's lasting storage (IndexedDB), and the page is told what the game is doing.
// Only the browser build compiles this folder.
#include <functional>
#include <string>

namespace platform::web {

// The folder the page keeps in IndexedDB (web_pre.js mounts it and reads it back before main).
inline constexpr const char* kStoreDir = "/store";

// Hands frame to the browser, called once per drawn frame (requestAnimationFrame) until it
// returns false. Does not return: main's locals live on for the page's life.
[[noreturn]] void RunFrames(std::function<bool()> frame);

// Starts copying the save folder to IndexedDB. A copy asked for while one runs follows it, so
// the last state written always gets there.
void SyncStore();

// The page's record of a frame: the first drawn frame's time, and whether the loop has stopped.
void FramePresented();
void LoopStopped();
// The game has ended with status (before its loop started, or the player quit): the page says so.
void Ended(int status);

// What the page's state() returns (JSON): set once the game runs.
void SetStateSource(std::function<std::string()> source);

}  // namespace platform::web
