/*
 * Stands in for the desktop by logging each request with its answer, which the refuse flag
 * decides, and touching nothing real.
 */
#include "platform/headless/headless_desktop.h"

namespace platform {

bool RecordingDesktop::Record(DesktopCall::Kind kind, std::string_view text) {
    calls_.push_back({kind, std::string(text), !refuse});
    lastError_ = refuse ? "the headless desktop was told to refuse" : "";
    return !refuse;
}

bool RecordingDesktop::SetClipboardText(std::string_view text) {
    // A refused text is logged but leaves the earlier clipboard as it was.
    if (!Record(DesktopCall::Kind::SetClipboard, text)) return false;
    clipboard_ = std::string(text);
    return true;
}

bool RecordingDesktop::OpenUrl(std::string_view url) {
    return Record(DesktopCall::Kind::OpenUrl, url);
}

std::vector<std::string> RecordingDesktop::opened() const {
    std::vector<std::string> urls;
    for (const DesktopCall& c : calls_) {
        if (c.kind == DesktopCall::Kind::OpenUrl && c.answer) urls.push_back(c.text);
    }
    return urls;
}

// Forgets the log, clipboard and last error, but leaves refuse as set.
void RecordingDesktop::Clear() {
    calls_.clear();
    clipboard_.clear();
    lastError_.clear();
}

}  // namespace platform
