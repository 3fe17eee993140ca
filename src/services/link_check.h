#pragma once
// Which links the game opens in the user's browser: an absolute http:// or https:// address with a
// host, and nothing in it a program could take for the end of the link or for a second argument.
// Both desktops (window and headless) are handed only links that pass here.
#include <string>
#include <string_view>

namespace tc {

struct LinkVerdict {
    bool ok = false;
    std::string why;  // the reason for a refusal, one short phrase
};

// Accepted: scheme http or https (any letter case), "://", a host of letters, digits, '-', '.',
// '_' or non-ASCII bytes (or an IPv6 address in brackets), an optional port of digits, then any
// path, query and fragment. Refused: anything else, among them file:, javascript: and data: links,
// relative and empty ones, a space or a control character anywhere, and a user name before the
// host ("http://name@host"), which hides the real host from a reader.
LinkVerdict CheckLink(std::string_view url);

// text fit for one log line: control characters and backslashes are written as \xNN.
std::string Printable(std::string_view text);

}  // namespace tc
