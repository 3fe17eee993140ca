#pragma once
// One call that puts every piece of class-level state of the game back to how a fresh process
// has it, so each test and each headless run starts clean.
namespace tc {

void ResetProcessState();

// The folders above the engine (the screens) add the reset of their own class-level state here,
// from a static initialiser of the file that holds it; ResetProcessState runs them last, in the
// order they were added. Always returns true (for the initialiser).
using StateReset = void (*)();
bool AddStateReset(StateReset reset);

}  // namespace tc
