// Screen layouts: any text loads as one layout file, and every layout and template in it builds
// against the shipped atlas with the game's components, its errors naming the file and a line of
// it. Building also lays each tree out, so sizes, anchors and templates inside templates run too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/atlas.h"
#include "platform/atlas_builder.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "ui/components.h"
#include "ui/image_text.h"

namespace {

std::unique_ptr<platform::Atlas> g_atlas;

constexpr std::string_view kFile = "Layouts/fuzz.xml";

int Lines(std::string_view text) {
    int n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetEcho(false);
    std::vector<platform::SpriteError> errors;
    g_atlas = std::make_unique<platform::Atlas>(
        platform::BuildAtlas(platform::ReadSpriteFolder(TILECRYPT_SOURCE_ASSETS "/sprites", errors), errors));
    tc::RegisterUiComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::Log::Clear();
    std::vector<platform::ui::LayoutError> errors;
    {
        platform::ui::LayoutLibrary lib;
        lib.LoadText(text, kFile, errors);
        const std::vector<platform::ui::LayoutError> built = lib.Check(*g_atlas);
        errors.insert(errors.end(), built.begin(), built.end());
    }
    const int lines = Lines(text);
    for (const platform::ui::LayoutError& e : errors) {
        if (e.file != kFile) fuzz::Broken("an error names another file: " + e.Format());
        if (e.line < 0 || e.line > lines) fuzz::Broken("an error names a line the file does not have: " + e.Format());
    }
    platform::ui::UiSystem::Reset();
    tc::ImageText::ResetClassState();
    return 0;
}
