// The services store opened on any bytes: it opens (a damaged file is moved aside with one log
// line, and a fresh store starts) or, for a file of a later version of the game, stays closed and
// leaves the file exactly as it was; an open store records and keeps a score and an unlock.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/log.h"
#include "services/services_store.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::InputFile("services.sqlite", bytes);
    constexpr std::string_view kUtc = "2024-01-02T03:04:05Z";
    {
        tc::ServicesStore store;
        if (!store.Open(path)) {
            const std::string line = fuzz::LastLogLine();
            if (line.find("later version") == std::string::npos) fuzz::Broken("the store did not open: " + line);
            if (fuzz::ReadFile(path) != bytes) fuzz::Broken("a later version's file was changed");
            return 0;
        }
        (void)store.Bests();
        (void)store.Unlocks();
        if (!store.SubmitScore("fuzzBoard", 2147483647, kUtc).ok) fuzz::Broken("an open store cannot keep a score");
        if (!store.RecordUnlock("fuzzUnlock", kUtc).ok) fuzz::Broken("an open store cannot record an unlock");
    }
    platform::Log::Clear();
    tc::ServicesStore again;
    if (!again.Open(path)) fuzz::Broken("the written store does not open again");
    const auto best = again.BestOf("fuzzBoard");
    if (!best || best->score != 2147483647) fuzz::Broken("the score is gone after reopening");
    bool found = false;
    for (const tc::ServicesStore::Unlock& u : again.Unlocks()) found = found || u.achievement == "fuzzUnlock";
    if (!found) fuzz::Broken("the unlock is gone after reopening");
    if (!platform::Log::Lines().empty()) fuzz::Broken("the written store is reported: " + platform::Log::Lines()[0]);
    return 0;
}
