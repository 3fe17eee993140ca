// Sprite files: any text reads with its errors listed as "file:line: message", and every sprite
// that resolved renders each of its frames. A line "===" splits the input into several files, so
// names can be used across them as the atlas does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/sprite_format.h"

namespace {

// Bigger frames are checked but not rendered, so the fuzzer keeps its pace.
constexpr int64_t kRenderPixels = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::SpriteBook book;
    for (int n = 0;; ++n) {
        const size_t cut = text.find("\n===\n");
        book.AddFile("f" + std::to_string(n) + ".px", text.substr(0, cut));
        if (cut == std::string_view::npos || n == 3) break;
        text.remove_prefix(cut + 5);
    }
    book.Resolve();
    for (const platform::SpriteError& e : book.errors()) {
        if (e.file.empty()) fuzz::Broken("an error names no file: " + e.message);
    }
    std::vector<uint8_t> rgba;
    for (const platform::SpriteArt* art : book.Sprites()) {
        if (book.Find(art->name) != art) fuzz::Broken(art->name + " is listed but not found");
        for (const platform::Frame& f : art->frames) {
            if (f.w < 0 || f.h < 0) fuzz::Broken(art->name + " has a frame of negative size");
            if (int64_t(f.w) * f.h != int64_t(f.cells.size())) fuzz::Broken(art->name + ": cells do not fill the frame");
            if (int64_t(f.w) * f.h > kRenderPixels) continue;
            rgba.assign(size_t(f.w) * size_t(f.h) * 4, 0);
            book.Render(f, rgba.data());
        }
    }
    return 0;
}
