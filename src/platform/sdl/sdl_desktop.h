#pragma once
// The desktop of the window back end: the clipboard through SDL's video subsystem, links through
// SDL_OpenURL (on Linux it runs xdg-open with the link as its one argument; no shell is involved).
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace platform::sdl {

class SdlDesktop : public Desktop {
  public:
    // Needs SDL's video subsystem (started by the window back end); without it the clipboard
    // refuses, with the reason in LastError().
    bool SetClipboardText(std::string_view text) override;
    // Only an http:// or https:// link without spaces or control characters is handed on; the game
    // checks links more closely before they get here, this is the back end's own guard.
    bool OpenUrl(std::string_view url) override;
    std::string LastError() const override { return lastError_; }

  private:
    std::string lastError_;
};

}  // namespace platform::sdl
