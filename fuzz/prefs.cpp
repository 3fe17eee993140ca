// The preference store opened on any bytes: it opens (a file that is no usable store is moved
// aside with one log line naming both paths, and a fresh store starts), and what it then saves is
// there when it is opened again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace {

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(fuzz::ScratchDir()))
        names.push_back(e.path().filename().string());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::InputFile("prefs.db", std::string_view(reinterpret_cast<const char*>(data), size));
    {
        platform::Prefs p;
        if (!p.Open(path)) fuzz::Broken("the store did not open: " + fuzz::LastLogLine());
        bool aside = false;
        for (const std::string& name : Names()) aside = aside || name.rfind("prefs.db.corrupt-", 0) == 0;
        const std::vector<std::string> lines = platform::Log::Lines();
        if (aside && (lines.size() != 1 || lines[0].find(path + ".corrupt-") == std::string::npos))
            fuzz::Broken("a store moved aside without one log line naming where");
        if (!aside && !lines.empty()) fuzz::Broken("a log line without a store moved aside: " + lines[0]);
        (void)p.GetInt("roomBest", 0);
        (void)p.GetString("checkpointStart", "");
        p.SetInt("roomBest", 41);
        p.SetString("fuzzed", "yes");
        if (!p.Save()) fuzz::Broken("a store that opened cannot save: " + fuzz::LastLogLine());
    }
    platform::Log::Clear();
    platform::Prefs again;
    if (!again.Open(path)) fuzz::Broken("the saved store does not open again");
    if (again.GetInt("roomBest", 0) != 41 || again.GetString("fuzzed", "") != "yes")
        fuzz::Broken("the saved keys are gone after reopening");
    if (!platform::Log::Lines().empty()) fuzz::Broken("the saved store is reported: " + platform::Log::Lines()[0]);
    return 0;
}
