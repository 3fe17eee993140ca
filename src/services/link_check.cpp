/*
 * Decides whether a link may be opened and makes text fit for a log line. CheckLink first scans
 * the whole link for forbidden bytes, then matches the scheme, cuts out the part up to the path,
 * query or fragment, and passes that to CheckAuthority, which judges host and port. The first rule
 * broken ends the check with its reason. Nothing here keeps state.
 */
#include "services/link_check.h"

#include <cstdio>
#include <utility>

namespace tc {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only text is folded to lower case, so prefix must be given in lower case.
        if (Lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHostChar(char c) {
    // The cast matters where char is signed: a non-ASCII byte would be negative there and never
    // reach 0x80.
    return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsHexOrColon(char c) {
    return (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'f') || c == ':' || c == '.';
}

LinkVerdict Refuse(std::string why) {
    return {false, std::move(why)};
}

// "host", "host:port", "[v6]" or "[v6]:port".
LinkVerdict CheckAuthority(std::string_view authority) {
    // Tested before the host is split off, because text before '@' would otherwise be taken for
    // the host. An '@' in the path or query never gets here and is accepted.
    if (authority.find('@') != std::string_view::npos) return Refuse("a user name stands before the host");
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return Refuse("the host's bracket is not closed");
        // For "[::1]:80" close is 4, so v6 is "::1", rest is ":80" and port becomes "80".
        const std::string_view v6 = authority.substr(1, close - 1);
        if (v6.empty()) return Refuse("no host");
        for (char c : v6) {
            if (!IsHexOrColon(c)) return Refuse("the host is not an IPv6 address");
        }
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return Refuse("text follows the host's bracket");
            port = rest.substr(1);
            if (port.empty()) return Refuse("an empty port");
        }
    } else {
        const size_t colon = authority.find(':');
        // Without a colon the count is npos, and substr then takes the whole authority as the
        // host.
        const std::string_view host = authority.substr(0, colon);
        if (host.empty()) return Refuse("no host");
        for (char c : host) {
            if (!IsHostChar(c)) return Refuse("the host holds a character a host name cannot");
        }
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            if (port.empty()) return Refuse("an empty port");
        }
    }
    if (!port.empty()) {
        // Five digits at most keep value at 99999 or below, so it cannot overflow before the range
        // test: 65535 passes, 65536 is refused.
        if (port.size() > 5) return Refuse("the port is not a port number");
        long value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return Refuse("the port is not a port number");
            value = value * 10 + (c - '0');
        }
        if (value > 65535) return Refuse("the port is not a port number");
    }
    return {true, {}};
}

}  // namespace

LinkVerdict CheckLink(std::string_view url) {
    if (url.empty()) return Refuse("the link is empty");
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') return Refuse("the link holds a space");
        if (byte < 0x20 || byte == 0x7f) return Refuse("the link holds a control character");
    }
    size_t rest;
    if (StartsWithNoCase(url, "http://")) {
        rest = 7;
    } else if (StartsWithNoCase(url, "https://")) {
        rest = 8;
    } else {
        // A scheme is letters, digits, '+', '-' or '.' up to the first ':'.
        size_t i = 0;
        // This scan only picks the reason, as both outcomes refuse. "mailto:x" stops at ':' and is
        // named a wrong scheme; "docs/page" stops at '/' and is called not absolute.
        while (i < url.size() && (IsAsciiAlnum(url[i]) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
            ++i;
        if (i > 0 && i < url.size() && url[i] == ':') return Refuse("only http and https links are opened");
        return Refuse("the link is not an absolute address");
    }
    // A backslash is left in the host part, where it is refused: browsers read it as a slash, so
    // "http://a.example\@b.example" would open a.example while it reads as b.example.
    const std::string_view tail = url.substr(rest);
    const std::string_view authority = tail.substr(0, tail.find_first_of("/?#"));
    return CheckAuthority(authority);
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Backslashes are escaped too, so a literal "\x0a" in the text cannot be confused with an
        // escaped newline. Bytes from 0x80 up pass unchanged, which keeps UTF-8 readable.
        if (byte < 0x20 || byte == 0x7f || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", byte);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tc
