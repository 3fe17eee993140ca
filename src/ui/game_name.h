#pragma once
// The game's name, as the window title and the screens' texts show it.
#include <string_view>

namespace tc {

inline constexpr std::string_view kGameName = "Tilecrypt";

}  // namespace tc
