// Path strings of level files ("[2,5]>[2,9]") and stored cells ("(3,12)"): any text reads to some
// points, and every point read survives the trip through its stored form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/pos.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<tc::Pos> path = tc::Pos::ParsePath(text);
    const int32_t dist = tc::Pos::ParsePathDist(text);
    if (path.size() < 2 && dist != 0) fuzz::Broken("a path of fewer than two points has a distance");
    for (const tc::Pos& p : path) {
        const tc::Pos back = tc::Pos::Deserialize(p.ToString());
        if (!(back == p)) fuzz::Broken(p.ToString() + " reads back as " + back.ToString());
    }
    const tc::Pos cell = tc::Pos::Deserialize(text);
    const tc::Pos again = tc::Pos::Deserialize(cell.ToString());
    if (!(again == cell)) fuzz::Broken(cell.ToString() + " reads back as " + again.ToString());
    return 0;
}
