#pragma once
// The game's name, as the window title, the screens' texts and the share messages show it.
#include <string_view>

namespace tc {

inline constexpr std::string_view kGameName = "Tilecrypt";

}  // namespace tc
