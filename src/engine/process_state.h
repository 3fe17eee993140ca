#pragma once
// One call that puts every piece of class-level state of the game back to how a fresh process
// has it, so each test and each headless run starts clean.
namespace tc {

void ResetProcessState();

}  // namespace tc
