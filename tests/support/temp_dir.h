#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class TempDir {
  public:
    // kMemory: on the memory file system where there is one, else like kDisk.
    enum Where { kDisk, kMemory };

    explicit TempDir(const std::string& prefix = "tilecrypt-test", Where where = kDisk) {
        namespace fs = std::filesystem;
        const fs::path base =
            where == kMemory && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / (prefix + "-" + std::string(6, 'X'))).string();
        // mkdtemp fills in the six trailing Xs.
        if (mkdtemp(tmpl.data())) path_ = fs::canonical(tmpl).string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& leaf) const { return path_ + "/" + leaf; }

  private:
    std::string path_;
};

}  // namespace testsupport
