#pragma once
// The asset library: every authored sprite of the game under a fixed field name, and the
// animation scene sets built from them, by the scene table, when the game scene starts.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/anim.h"
#include "gfx/scene_table.h"
#include "platform/atlas.h"
#include "platform/sprite.h"

namespace platform {
class Assets;
}

namespace tc {

// The level backgrounds; each has its own wall-shadow pieces.
enum class Back { DUNGEON, OVERGROWN, CASTLE, FIRE, HAUNTED, SEWER };

// An authored object that is not atlas art (a screen layout, the font, a shader, the flash
// material): held by name until the front end resolves it.
struct AssetRef {
    std::string name;
};

namespace lib_kind {
using List = std::vector<const platform::Sprite*>;
using Single = const platform::Sprite*;
using Array = std::vector<const platform::Sprite*>;
using Template = AssetRef;
using Font = AssetRef;
using Shader = AssetRef;
using Material = AssetRef;
}  // namespace lib_kind

// The scene sets game code reads as members of the library. The scene table must have rows for
// each of them; any other set of the table is held in otherSceneSets and found by name with
// SceneSetByName, so a new set needs rows in the table and nothing here.
#define TC_LIB_SCENE_SETS(X)                                                                    \
    X(animWallScenes) X(arrowScenes) X(balloonScenes) X(batScenes) X(bishopScenes)               \
    X(bangScenes) X(bombScenes) X(bullPuffScenes) X(checkpointScenes) X(chestScenes)             \
    X(coinScenes) X(crabScenes) X(dangerCrossScenes) X(doorScenes) X(fighterScenes)              \
    X(fireBallScenes) X(flameScenes) X(goldGateScenes) X(ghostScenes) X(hardSwitchScenes)        \
    X(keyScenes) X(keyWoodScenes) X(kingScenes) X(lockScenes) X(mimicScenes) X(mokujinScenes)    \
    X(oilShineScenes) X(playerScenes) X(playerPushScenes) X(puddlerScenes) X(shieldScenes)       \
    X(shieldWoodScenes) X(shopKeeperScenes) X(shroomScenes) X(shroomerScenes) X(slashScenes)     \
    X(respawnMarkerScenes) X(runnerScenes) X(skeletonScenes) X(skeletonBombScenes)               \
    X(slimeScenes) X(snakeScenes) X(softSwitchScenes) X(spawnerScenes) X(spawnerSignScenes)      \
    X(spawnPuffScenes) X(splitterScenes) X(splitterGoldScenes) X(stealthBlingScenes)             \
    X(stepDustScenes) X(telepadScenes) X(turretScenes) X(villagerScenes) X(weaponEquipScenes)    \
    X(pigScenes) X(spawnerIconScenes)

class Lib {
public:
    using Sprites = std::vector<const platform::Sprite*>;

    // --- authored fields ---
#define TC_LIB_FIELD(fieldName, kind, count) lib_kind::kind fieldName{};
#include "gfx/lib_fields.inc"
#undef TC_LIB_FIELD

    // The continue-run gold digits of the room score: large and small.
    const Sprites& goldDigitsLarge() const { return roomScoreDigitsGold; }
    const Sprites& goldDigitsSmall() const { return roomScoreDigitsGoldSmall; }

    // --- built by Init ---
    Trans mirror;  // left-facing art drawn facing right
    std::unordered_map<int32_t, bool> animWalls;  // the walls n with a scene "n" in animWallScenes
#define TC_LIB_DECLARE_SET(setName) SceneSet setName;
    TC_LIB_SCENE_SETS(TC_LIB_DECLARE_SET)
#undef TC_LIB_DECLARE_SET
    // The sets of the scene table that are not members above, by name.
    std::map<std::string, SceneSet, std::less<>> otherSceneSets;
    std::map<Back, Sprites> wallShadows;

    // --- what art is missing ---
    const platform::Sprite* testSprite = nullptr;  // shown in place of missing art (Fill)
    std::vector<std::string> fieldsWithoutArt;     // sprite fields the atlas has no sheet for (Fill)
    // Sets with a scene short of frames: an element index past its list, or no frames (Init).
    std::vector<std::string> sceneSetsWithMissingFrames;

    // Fills every sprite field from the atlas sheet of the same name: a list or digit set gets
    // every frame, a single sprite the first. A field without a sheet gets the test sprite and
    // is listed in fieldsWithoutArt. Non-art fields get their own name as a reference.
    void Fill(const platform::Atlas& atlas);

    // Stores the library in inst and builds animWalls, wallShadows and the scene sets, the
    // latter from the scene table in use (see UseSceneTable), one scene per row: the frames of
    // the row's source field, or the one element of it the row names. An element past the end
    // of its list shows the test sprite; that, or a scene with no frames, lists the set in
    // sceneSetsWithMissingFrames. Without a table in use every set is left empty.
    static void Init(Lib* lib);
    // Clears the class-level state (inst, flashAmountId). The scene table in use stays: it is
    // read once per process, like the atlas.
    static void Reset();

    // --- the scene table ---
    // Reads a scene table's text, checked against the library: sources must be sprite fields
    // and every member set above must have rows. Does not put it in use.
    static SceneTable ReadSceneTable(std::string_view text, std::string_view file);
    // Reads kSceneTablePath under the asset root and puts it in use; an unreadable file gives a
    // table with one error and no rows. Returns the table in use, errors and all.
    static const SceneTable& LoadSceneTable(const platform::Assets& assets);
    // Puts a table in use for every later Init.
    static const SceneTable& UseSceneTable(SceneTable table);
    // The table in use; before any is, one without rows whose one error says so.
    static const SceneTable& sceneTable();

    static inline Lib* inst = nullptr;
    // The scene set `set` of the current library, or null without one.
    static const SceneSet* Scenes(const SceneSet Lib::*set) { return inst ? &(inst->*set) : nullptr; }
    // The name of the flash amount parameter of flashMaterial, set by Init.
    static inline std::string flashAmountId;

    // A scene set by its name in the scene table ("playerScenes"); null when there is none.
    const SceneSet* SceneSetByName(std::string_view setName) const;
    // Every set of the scene table in use, in table order.
    static const std::vector<std::string>& SceneSetNames();
    // The sets game code reads as members (TC_LIB_SCENE_SETS), in that order.
    static const std::vector<std::string>& MemberSceneSetNames();

    // How each authored field is described and where it lives, for filling and checking.
    enum class Kind { List, Single, Array, Template, Font, Shader, Material };
    struct Field {
        const char* name;
        Kind kind;
        int count;  // fewest elements the game relies on; 0 when nothing fixes one
        Sprites Lib::*sprites = nullptr;            // List, Array
        const platform::Sprite* Lib::*single = nullptr;  // Single
        AssetRef Lib::*ref = nullptr;               // the rest
        bool isArt() const { return kind == Kind::List || kind == Kind::Single || kind == Kind::Array; }
    };
    static const std::vector<Field>& Fields();
};

}  // namespace tc
