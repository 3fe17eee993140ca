// The game executable: command line, then the frame loop.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tc::Options options;
    std::string error;
    if (!tc::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "tilecrypt: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(tc::UsageText().c_str(), stdout);
        return 0;
    }
    return 0;
}
