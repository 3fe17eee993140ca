#pragma once
// The desktop of the headless back end: nothing reaches a real clipboard or browser; every request
// is recorded in order, and the clipboard's text is kept so it can be read back.
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace platform {

struct DesktopCall {
    enum class Kind { SetClipboard, OpenUrl } kind;
    std::string text;    // the clipboard text or the link, exactly as asked
    bool answer = true;  // what the call returned
};

class RecordingDesktop : public Desktop {
  public:
    bool SetClipboardText(std::string_view text) override;
    bool OpenUrl(std::string_view url) override;
    std::string LastError() const override { return lastError_; }

    // Every request, oldest first (refused ones included).
    const std::vector<DesktopCall>& calls() const { return calls_; }
    // The links that were opened, in order.
    std::vector<std::string> opened() const;
    // The clipboard's text: the last text it took ("" before any).
    const std::string& clipboard() const { return clipboard_; }
    void Clear();

    // While set, every request is recorded and answered false (a desktop without a clipboard or a
    // browser); the clipboard keeps its text.
    bool refuse = false;

  private:
    bool Record(DesktopCall::Kind kind, std::string_view text);

    std::vector<DesktopCall> calls_;
    std::string clipboard_;
    std::string lastError_;
};

}  // namespace platform
