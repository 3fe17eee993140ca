#pragma once
// A virtual X display of the benchmarks' own (Xvfb), started on first use and stopped at exit.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace benchsupport {

// Our own virtual display for the whole run, so the numbers do not depend on the desktop the
// benchmark happens to be started from. Falls back to $DISPLAY when Xvfb is not installed.
class VirtualDisplay {
public:
    static bool Ensure(std::string* why) {
        static VirtualDisplay display;
        if (!display.ok_) *why = display.why_;
        return display.ok_;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) {
            Fallback("no pipe");
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                              nullptr};
        if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            pid_ = -1;
            close(fds[0]);
            close(fds[1]);
            Fallback("Xvfb is not installed");
            return;
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts connections.
        char buf[32] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n <= 0) {
            Fallback("Xvfb did not start");
            return;
        }
        std::string number(buf, size_t(n));
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        ok_ = true;
    }
    void Fallback(const char* why) {
        ok_ = std::getenv("DISPLAY") != nullptr;
        why_ = std::string(why) + " and no DISPLAY is set";
        if (ok_) std::fprintf(stderr, "render_bench: %s; using DISPLAY=%s\n", why, std::getenv("DISPLAY"));
    }
    pid_t pid_ = -1;
    bool ok_ = false;
    std::string why_;
};

}  // namespace benchsupport
