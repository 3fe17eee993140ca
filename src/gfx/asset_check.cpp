/*
 * Reports which art a library lacks by checking it against the library's field table. CheckAssets
 * fills and initialises a scratch library, puts the class-level state back, then prints the report
 * and turns it into an exit status. Most findings are taken ready-made from the library; only the
 * lists that are too short are worked out here.
 */
#include "gfx/asset_check.h"

#include <algorithm>
#include <memory>
#include <ostream>

#include "gfx/lib.h"

namespace tc {

AssetReport ComputeAssetReport(const Lib& lib) {
    AssetReport r;
    r.sceneTableErrors = Lib::sceneTable().errors;
    r.fieldsWithoutArt = lib.fieldsWithoutArt;
    r.sceneSetsWithMissingFrames = lib.sceneSetsWithMissingFrames;
    for (const Lib::Field& f : Lib::Fields()) {
        if (!f.isArt()) continue;
        ++r.artFields;
        // Such a field is still counted in artFields, but has no required length to compare.
        if (!f.sprites || f.count <= 0) continue;
        // A field without art is listed once, under fieldsWithoutArt.
        if (std::find(lib.fieldsWithoutArt.begin(), lib.fieldsWithoutArt.end(), f.name) !=
            lib.fieldsWithoutArt.end())
            continue;
        // f.sprites is a pointer to member, so the one field table serves whichever library is
        // passed in.
        const size_t have = (lib.*f.sprites).size();
        if (have < static_cast<size_t>(f.count)) {
            r.fieldsShortOfElements.push_back(std::string(f.name) + " (has " + std::to_string(have) +
                                              ", needs " + std::to_string(f.count) + ")");
        }
    }
    return r;
}

void PrintAssetReport(const AssetReport& r, std::ostream& out) {
    for (const std::string& e : r.sceneTableErrors) out << "scene table error: " << e << '\n';
    out << "fields without art: " << r.fieldsWithoutArt.size() << " of " << r.artFields << '\n';
    for (const std::string& f : r.fieldsWithoutArt) out << "  no art: " << f << '\n';
    out << "scene sets with missing frames: " << r.sceneSetsWithMissingFrames.size() << '\n';
    for (const std::string& s : r.sceneSetsWithMissingFrames) out << "  missing frames: " << s << '\n';
    out << "lists short of elements: " << r.fieldsShortOfElements.size() << '\n';
    for (const std::string& s : r.fieldsShortOfElements) out << "  short: " << s << '\n';
}

int CheckAssets(const platform::Atlas& atlas, std::ostream& out) {
    Lib* const previous = Lib::inst;
    const std::string previousFlash = Lib::flashAmountId;
    auto lib = std::make_unique<Lib>();
    lib->Fill(atlas);
    Lib::Init(lib.get());
    // The scratch library is destroyed on return, so Lib::inst must not be left pointing at it.
    // The report below reads it by reference instead.
    Lib::inst = previous;
    Lib::flashAmountId = previousFlash;
    const AssetReport r = ComputeAssetReport(*lib);
    PrintAssetReport(r, out);
    return r.complete() ? 0 : 1;
}

}  // namespace tc
