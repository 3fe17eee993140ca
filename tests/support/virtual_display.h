#pragma once
// A virtual X display of one test's own. Xvfb picks a free display number itself and reports it
// (-displayfd), so test runs at the same time never share or fight over a display; only holders
// of the random cookie in the test's own authority file may connect. The server ends with the
// object, or with the test process if that dies first.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace testsupport {

class VirtualDisplay {
  public:
    static bool Available() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

    explicit VirtualDisplay(const std::string& screen = "1280x1024x24") : dir_("tilecrypt-xvfb") {
        if (dir_.path().empty()) {
            error_ = "no temporary folder for the display's files";
            return;
        }
        authority_ = dir_ / "authority";
        if (!WriteAuthority()) {
            error_ = "cannot write " + authority_;
            return;
        }
        const std::string log = dir_ / "xvfb.log";
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int ready[2];
        if (logFd < 0 || pipe2(ready, O_CLOEXEC) != 0) {
            error_ = "cannot open the display's log or pipe";
            if (logFd >= 0) close(logFd);
            return;
        }
        // Everything the child needs is made before the fork: it only redirects and starts Xvfb.
        const std::string readyFd = std::to_string(ready[1]);
        std::vector<std::string> args = {"Xvfb",      "-displayfd", readyFd,   "-auth", authority_,
                                         "-nolisten", "tcp",        "-screen", "0",     screen};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            dup2(logFd, 1);
            dup2(logFd, 2);
            fcntl(ready[1], F_SETFD, 0);  // the one descriptor Xvfb keeps: it writes the number there
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(logFd);
        close(ready[1]);
        if (pid_ < 0) {
            close(ready[0]);
            error_ = "cannot start Xvfb";
            return;
        }
        // Xvfb writes "<number>\n" once it takes connections; a server that fails closes the pipe.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{ready[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) break;
            char c;
            if (read(ready[0], &c, 1) != 1) break;
            number += c;
        }
        close(ready[0]);
        if (number.empty() || number.back() != '\n') {
            std::ifstream in(log);
            std::stringstream ss;
            ss << in.rdbuf();
            error_ = "Xvfb did not report a display:\n" + ss.str();
            return;
        }
        number.pop_back();
        display_ = ":" + number;
    }

    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }
    // Variable settings for a shell command line that runs a client on this display.
    std::string Env() const { return "DISPLAY=" + display_ + " XAUTHORITY='" + authority_ + "'"; }

  private:
    // One entry for any host and any display number (family 0xffff, empty address and number),
    // which the server loads as its cookie and the client matches whatever number it gets.
    bool WriteAuthority() {
        std::string cookie(16, '\0');
        std::random_device rd;
        for (char& c : cookie) c = char(rd() & 0xff);
        const std::string name = "MIT-MAGIC-COOKIE-1";
        std::string entry = "\xff\xff";
        auto counted = [&entry](const std::string& s) {
            entry += char(s.size() >> 8);
            entry += char(s.size() & 0xff);
            entry += s;
        };
        counted("");  // address
        counted("");  // display number
        counted(name);
        counted(cookie);
        std::ofstream out(authority_, std::ios::binary);
        out << entry;
        return bool(out.flush());
    }

    TempDir dir_;
    std::string authority_;
    std::string display_;
    std::string error_;
    pid_t pid_ = -1;
};

}  // namespace testsupport
