#include "app/options.h"

#include <charconv>
#include <limits>

namespace tc {
namespace {

bool ParseNumber(const std::string& text, long long min, long long max, long long& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && !text.empty() && out >= min && out <= max;
}

}  // namespace

std::string UsageText() {
    return "Usage: tilecrypt [options]\n"
           "\n"
           "  --help                 show this text and exit\n"
           "  --headless             run with no window and no sound (for tests and scripts)\n"
           "  --assets DIR           read game assets from DIR (default: next to the executable,\n"
           "                         then the source tree)\n"
           "  --data DIR             keep saved progress and settings in DIR\n"
           "  --seed N               seed the random generator with N (0: from the clock)\n"
           "  --frames N             run N frames, then exit\n"
           "  --scene NAME           start in the named scene\n"
           "  --window WxH           window size in pixels (default 480x852)\n"
           "  --screenshot FILE      with --frames N: write what the window shows after N frames\n"
           "                         as a PNG, then exit\n"
           "  --dump-atlas FILE      write the packed sprite atlas at 4x with names as a PNG, exit\n"
           "  --check-assets         list every sprite the game needs that has no art yet and every\n"
           "                         sprite file error; exit status 1 when anything is missing\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& dst) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "option " + a + " needs a value";
                return false;
            }
            dst = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--assets") {
            if (!value(out.assetsDir)) return false;
        } else if (a == "--data") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--seed") {
            long long n = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, 0, std::numeric_limits<unsigned>::max(), n)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            out.seed = static_cast<unsigned>(n);
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!ParseNumber(v, 1, std::numeric_limits<int>::max(), out.frames)) {
                error = "--frames needs a whole number of at least 1, not '" + v + "'";
                return false;
            }
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else if (a == "--window") {
            if (!value(v)) return false;
            auto x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), 64, 8192, w) ||
                !ParseNumber(v.substr(x + 1), 64, 8192, h)) {
                error = "--window needs WIDTHxHEIGHT in pixels (64 to 8192), not '" + v + "'";
                return false;
            }
            out.windowWidth = static_cast<int>(w);
            out.windowHeight = static_cast<int>(h);
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--check-assets") {
            out.checkAssets = true;
        } else if (a == "--dump-atlas") {
            if (!value(out.dumpAtlas)) return false;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    if (!out.screenshot.empty() && out.headless) {
        error = "--screenshot needs the window; it cannot be used with --headless";
        return false;
    }
    if (!out.screenshot.empty() && out.frames == 0) {
        error = "--screenshot needs --frames N";
        return false;
    }
    return true;
}

}  // namespace tc
