#pragma once
// What the game asks of the desktop around it: put a text on the clipboard and open a link in the
// user's browser. The window back end does both through SDL; the headless back end records what
// was asked. Deciding which links may be opened is the game's business (services/link_check.h);
// a back end may refuse more, never less.
#include <string>
#include <string_view>

namespace platform {

class Desktop {
  public:
    virtual ~Desktop() = default;

    // Replaces the clipboard's text. False when the desktop would not take it.
    virtual bool SetClipboardText(std::string_view text) = 0;
    // Hands url to the system's browser as one argument (never through a shell). False when it
    // was refused or could not be handed on; the call does not wait for the browser.
    virtual bool OpenUrl(std::string_view url) = 0;
    // Why the last call that returned false failed ("" when it is not known).
    virtual std::string LastError() const { return {}; }
};

}  // namespace platform
