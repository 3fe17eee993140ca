#pragma once
// `tilecrypt --check-level FILE`: loads one level file headless, the way a game would, and
// reports what it found.
#include <iosfwd>
#include <string>

namespace tc {

// Prints the level's attributes, each layer as the file writes it (one character per cell,
// with a legend of the kinds), every problem the loader found, and the kinds the level uses
// whose own classes are not built yet. Returns 0 when there was no problem, 1 otherwise (an
// unreadable file included). While it runs it owns the process-wide board state: it makes its
// own controller, map and library of test sprites, and leaves no controller or map behind.
int CheckLevel(const std::string& file, std::ostream& out);

}  // namespace tc
