#pragma once
// What art the asset library is missing, for `tilecrypt --check-assets`.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/atlas.h"

namespace tc {

class Lib;

struct AssetReport {
    size_t artFields = 0;                             // sprite fields the library has
    std::vector<std::string> sceneTableErrors;        // of the scene table in use; its bad rows are left out
    std::vector<std::string> fieldsWithoutArt;        // shown with the test sprite
    std::vector<std::string> sceneSetsWithMissingFrames;
    // Lists with art but fewer elements than the game relies on: "walls (has 12, needs 72)".
    std::vector<std::string> fieldsShortOfElements;
    bool complete() const {
        return sceneTableErrors.empty() && fieldsWithoutArt.empty() && sceneSetsWithMissingFrames.empty() &&
               fieldsShortOfElements.empty();
    }
};

// From a library that has been filled and initialised.
AssetReport ComputeAssetReport(const Lib& lib);
// One line per scene table error, if any; then a count line ("fields without art: N of M"),
// then one line per finding.
void PrintAssetReport(const AssetReport& report, std::ostream& out);
// Fills a scratch library from the atlas, builds its scene sets, prints the report and returns
// the exit status: 0 when nothing is missing, 1 otherwise. Leaves Lib::inst as it found it.
int CheckAssets(const platform::Atlas& atlas, std::ostream& out);

}  // namespace tc
