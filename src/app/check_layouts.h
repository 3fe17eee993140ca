#pragma once
// The layout half of `tilecrypt --check-assets`: every screen layout and template is built against
// the atlas, and every name it refers to that does not exist is listed with its file and line.
#include <iosfwd>

namespace tc {

struct AppContext;

// Prints one "layout error: FILE:LINE: what" line per problem (those found when the files were
// read, then those of building each layout and template), then "layout errors: N (L layouts,
// T templates)". Returns 0 when there is none, 1 otherwise.
int CheckLayouts(const AppContext& app, std::ostream& out);

}  // namespace tc
