// Level sources (.lvl): any text reads, or gives errors that name the file and a line of it. A
// source that reads converts to the canonical XML, and that XML reads back to the same level:
// written again it gives the same bytes, and so does its source form converted once more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/level_text.h"
#include "fuzz_support.h"

namespace {

int Lines(std::string_view text) {
    int n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

void CheckNames(const std::vector<tc::LevelTextError>& list, const std::string& file, int lines) {
    for (const tc::LevelTextError& e : list) {
        if (e.file != file) fuzz::Broken("a problem names another file: " + e.ToString());
        if (e.line < 0 || e.line > lines) fuzz::Broken("a problem names a line the file does not have: " + e.ToString());
        if (e.what.empty()) fuzz::Broken("a problem says nothing: " + e.ToString());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string file = "fuzz.lvl";
    const tc::LevelTextResult read = tc::ParseLevelText(text, file);
    CheckNames(read.errors, file, Lines(text));
    CheckNames(read.warnings, file, Lines(text));
    if (!read.ok()) return 0;

    const std::string xml = tc::WriteLevelXml(read.doc);
    const tc::LevelTextResult back = tc::ParseLevelXml(xml, "fuzz.xml");
    if (!back.ok()) fuzz::Broken("the XML of a source that read does not read: " + back.errors.front().ToString());
    if (tc::WriteLevelXml(back.doc) != xml) fuzz::Broken("the XML read back is written differently");

    const std::string again = tc::WriteLevelText(back.doc);
    const tc::LevelTextResult twice = tc::ParseLevelText(again, "again.lvl");
    if (!twice.ok()) fuzz::Broken("the source written from the XML does not read: " + twice.errors.front().ToString());
    if (tc::WriteLevelXml(twice.doc) != xml) fuzz::Broken("the source written from the XML is another level");
    return 0;
}
