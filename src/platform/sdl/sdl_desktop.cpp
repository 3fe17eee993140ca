/*
 * Copies text to the clipboard and opens web links through SDL. Both calls check their argument
 * first, then copy the view into a std::string, because SDL reads up to a NUL and a string_view
 * need not end in one. A failure leaves its reason in lastError_ and a success clears it, so the
 * reason belongs to the latest call.
 */
#include "platform/sdl/sdl_desktop.h"

#include <SDL.h>

namespace platform::sdl {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool SdlDesktop::SetClipboardText(std::string_view text) {
    // SDL takes a C string: a text with a NUL in it would arrive cut short.
    if (text.find('\0') != std::string_view::npos) {
        lastError_ = "the text holds a NUL character";
        return false;
    }
    const std::string copy(text);
    if (SDL_SetClipboardText(copy.c_str()) != 0) {
        lastError_ = SDL_GetError();
        return false;
    }
    lastError_.clear();
    return true;
}

bool SdlDesktop::OpenUrl(std::string_view url) {
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
        lastError_ = "only http and https links are opened";
        return false;
    }
    for (char c : url) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fail the <= 0x20
        // test without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            lastError_ = "the link holds a space or a control character";
            return false;
        }
    }
    const std::string copy(url);
    if (SDL_OpenURL(copy.c_str()) != 0) {
        lastError_ = SDL_GetError();
        return false;
    }
    lastError_.clear();
    return true;
}

}  // namespace platform::sdl
