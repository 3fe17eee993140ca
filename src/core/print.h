#pragma once
// A logging utility: values' texts joined by ", " as one log line (a missing value adds nothing).
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/log.h"

namespace tc {

struct Print {
    static std::string Join(std::initializer_list<std::optional<std::string>> values) {
        std::string line;
        bool first = true;
        for (const auto& v : values) {
            if (!v) continue;
            if (!first) line += ", ";
            line += *v;
            first = false;
        }
        return line;
    }
    static void Out(std::initializer_list<std::optional<std::string>> values) { platform::Log::Line(Join(values)); }
};

}  // namespace tc
