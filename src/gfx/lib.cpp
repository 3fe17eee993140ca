/*
 * Turns atlas sheets and the rows of a scene table into the sprite lists and animation scenes the
 * game looks up by name. One static field table, made from the field list by macro, drives both
 * Fill and the source lookup of each row. The order matters: a scene table is put in use and Fill
 * has run before Init, because Init copies the sprite lists into scenes and wall shadows. A later
 * Fill or table change reaches those copies only through another Init. The table in use belongs to
 * the process, not to a Lib.
 */
#include "gfx/lib.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

#include "platform/assets.h"

namespace tc {

namespace {

using Sprites = Lib::Sprites;
using platform::Sprite;

// The overloads are chosen by the member's type, so exactly one of the three member pointers is
// set; Fill and AddScene rely on that to tell a list from a single sprite.
Lib::Field MakeField(const char* name, Lib::Kind kind, int count, Sprites Lib::*m) {
    Lib::Field f{name, kind, count};
    f.sprites = m;
    return f;
}
Lib::Field MakeField(const char* name, Lib::Kind kind, int count, const Sprite* Lib::*m) {
    Lib::Field f{name, kind, count};
    f.single = m;
    return f;
}
Lib::Field MakeField(const char* name, Lib::Kind kind, int count, AssetRef Lib::*m) {
    Lib::Field f{name, kind, count};
    f.ref = m;
    return f;
}

// The sprite field of each name.
const Lib::Field* FieldByName(std::string_view name) {
    // Built once. The keys view the literal names and the values point into the static vector of
    // Fields, which does not change after it is made, so neither can dangle.
    static const std::unordered_map<std::string_view, const Lib::Field*> byName = [] {
        std::unordered_map<std::string_view, const Lib::Field*> m;
        for (const Lib::Field& f : Lib::Fields()) m.emplace(f.name, &f);
        return m;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

// The member scene sets of the library, by name.
const std::unordered_map<std::string_view, SceneSet Lib::*>& MemberSets() {
    static const std::unordered_map<std::string_view, SceneSet Lib::*> sets = {
#define TC_LIB_SET_MEMBER(setName) {#setName, &Lib::setName},
        TC_LIB_SCENE_SETS(TC_LIB_SET_MEMBER)
#undef TC_LIB_SET_MEMBER
    };
    return sets;
}

// Starts out holding an error, so code that asks before a load sees a reason and not just an empty
// table.
SceneTable& TableInUse() {
    static SceneTable table = [] {
        SceneTable none;
        none.errors.push_back("no scene table has been read");
        return none;
    }();
    return table;
}

void MarkMissing(Lib& lib, const std::string& setName) {
    auto& v = lib.sceneSetsWithMissingFrames;
    if (std::find(v.begin(), v.end(), setName) == v.end()) v.push_back(setName);
}

// Adds the scene of one row to its set and notes when the art falls short.
void AddScene(Lib& lib, const SceneRow& row) {
    auto member = MemberSets().find(row.set);
    // A set that is not a member is created by its first row.
    SceneSet& set = member != MemberSets().end() ? lib.*(member->second) : lib.otherSceneSets[row.set];

    Sprites all;
    if (const Lib::Field* f = FieldByName(row.source)) {
        if (f->single) all = {lib.*(f->single)};
        else if (f->sprites) all = lib.*(f->sprites);
    }
    Sprites frames;
    if (!row.element) {
        // An index equal to the size is already past the end: element 3 of a three-sprite list
        // gets the test sprite. An unknown source leaves the list empty, so any element index ends
        // there too.
        frames = std::move(all);
    } else if (*row.element < all.size()) {
        frames = {all[*row.element]};
    } else {
        // Past the end of its list: the test sprite stands in.
        MarkMissing(lib, row.set);
        frames = {lib.testSprite};
    }
    if (frames.empty() || (frames.size() == 1 && frames[0] == nullptr)) MarkMissing(lib, row.set);

    AnimScene scene(std::move(frames), !row.once);
    if (!row.segue.empty()) scene.segue = row.segue;
    if (row.mirrored) scene.transFrames = std::unordered_map<int32_t, Trans>{{0, lib.mirror}};
    // A later row with the same set and scene name replaces the earlier one.
    set.insert_or_assign(row.scene, std::move(scene));
}

}  // namespace

const std::vector<Lib::Field>& Lib::Fields() {
    static const std::vector<Field> fields = {
#define TC_LIB_FIELD(fieldName, kind, count) MakeField(#fieldName, Kind::kind, count, &Lib::fieldName),
#include "gfx/lib_fields.inc"
#undef TC_LIB_FIELD
    };
    return fields;
}

const std::vector<std::string>& Lib::MemberSceneSetNames() {
    static const std::vector<std::string> names = {
#define TC_LIB_SET_NAME(setName) #setName,
        TC_LIB_SCENE_SETS(TC_LIB_SET_NAME)
#undef TC_LIB_SET_NAME
    };
    return names;
}

const std::vector<std::string>& Lib::SceneSetNames() { return sceneTable().sets; }

// A member set is found even when it has no scenes, while another set exists only once a row has
// named it. Init clears otherSceneSets, so pointers to those sets must not be kept across it.
const SceneSet* Lib::SceneSetByName(std::string_view setName) const {
    if (auto member = MemberSets().find(setName); member != MemberSets().end()) return &(this->*(member->second));
    auto other = otherSceneSets.find(setName);
    return other == otherSceneSets.end() ? nullptr : &other->second;
}

SceneTable Lib::ReadSceneTable(std::string_view text, std::string_view file) {
    return ParseSceneTable(
        text, file,
        [](std::string_view name) {
            const Field* f = FieldByName(name);
            return f && f->isArt();
        },
        MemberSceneSetNames());
}

const SceneTable& Lib::LoadSceneTable(const platform::Assets& assets) {
    const std::string file = assets.root() + "/" + std::string(kSceneTablePath);
    std::optional<std::string> text = assets.Text(kSceneTablePath);
    if (!text) {
        SceneTable none;
        none.file = file;
        none.errors.push_back(file + ": cannot be read");
        // The failed read replaces whatever table was in use before.
        return UseSceneTable(std::move(none));
    }
    return UseSceneTable(ReadSceneTable(*text, file));
}

const SceneTable& Lib::UseSceneTable(SceneTable table) {
    // Assigns into the one static table, so references handed out earlier now show the new
    // contents.
    TableInUse() = std::move(table);
    return TableInUse();
}

const SceneTable& Lib::sceneTable() { return TableInUse(); }

void Lib::Fill(const platform::Atlas& atlas) {
    testSprite = &atlas.testSprite();
    fieldsWithoutArt.clear();
    for (const Field& f : Fields()) {
        if (!f.isArt()) {
            (this->*f.ref).name = f.name;
            continue;
        }
        const platform::SpriteSheet* sheet = atlas.Find(f.name);
        const bool have = sheet && !sheet->frames.empty();
        if (!have) fieldsWithoutArt.push_back(f.name);
        if (f.single) {
            this->*f.single = have ? sheet->frames.front() : testSprite;
        } else {
            this->*f.sprites = have ? sheet->frames : Sprites{testSprite};
        }
    }
}

void Lib::Init(Lib* lib) {
    inst = lib;
    Lib& L = *lib;

    // Set before the rows are read, because AddScene copies it into mirrored scenes.
    L.mirror = Trans{platform::Rotation::MirrorX(), {1, 1, 1}};

    L.sceneSetsWithMissingFrames.clear();
    for (const auto& [name, member] : MemberSets()) (L.*member).clear();
    L.otherSceneSets.clear();
    for (const SceneRow& row : sceneTable().rows) AddScene(L, row);

    // Wall n animates when animWallScenes has a scene "n".
    L.animWalls.clear();
    for (const auto& [name, scene] : L.animWallScenes) {
        int32_t n = 0;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
        // The whole name has to be a number: "12" marks wall 12, but "12b" stops at the b and is
        // skipped.
        if (ec == std::errc() && end == name.data() + name.size()) L.animWalls[n] = true;
    }

    flashAmountId = "_FlashAmount";

    L.wallShadows = {
        {Back::DUNGEON, L.dungeonShadows}, {Back::OVERGROWN, L.overgrownShadows},
        {Back::CASTLE, L.castleShadows},   {Back::FIRE, L.fireShadows},
        {Back::HAUNTED, L.hauntedShadows}, {Back::SEWER, L.sewerShadows},
    };
}

void Lib::Reset() {
    inst = nullptr;
    flashAmountId.clear();
}

}  // namespace tc
