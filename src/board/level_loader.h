#pragma once
// What loading a level file found, for the level checker: every problem, and each layer as the
// file writes it, cell by cell. The loader itself lives in Map (level_loader.cpp).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tc {

struct LevelReport {
    // One line per problem, each naming the file.
    std::vector<std::string> problems;

    // A layer element as the file writes it: for every cell of the board in reading order, the
    // index + 1 of the name written there in `names` (0: nothing written). Boards larger than
    // kMaxCells are not recorded cell by cell.
    struct Layer {
        std::string key;
        std::vector<int32_t> cells;
    };
    static constexpr int64_t kMaxCells = int64_t(1) << 20;
    std::vector<Layer> layers;
    std::vector<std::string> names;

    // The level's attributes as read.
    std::string levelName;
    int32_t width = 0;
    int32_t height = 0;
    int32_t background = 0;
    bool lockX = false;
    bool lockY = false;
    bool hasLevel = false;

    // The index of name in `names`, adding it.
    int32_t NameIndex(std::string_view name);

  private:
    std::unordered_map<std::string, int32_t> index_;
};

// The pieces of one run of a layer text: "Wall5%:3" is id Wall5, mirrored, count 3.
struct LayerRun {
    std::string id;     // without its "+" and "%" marks
    int64_t count = 1;  // 1 when the run gives none
    bool mirror = false;
    bool skip = false;  // the id "-": the cursor skips count cells
    std::string error;  // why the run cannot be used ("" when it can)
};

// Splits one run (already trimmed of spaces) into its pieces. A count that is not a decimal
// integer, or does not fit 32 bits, is an error.
LayerRun ParseLayerRun(std::string_view run);

}  // namespace tc
