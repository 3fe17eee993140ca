#pragma once
// The asset library: every authored sprite of the game under a fixed field name, and the
// animation scene sets built from them once when the game scene starts.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/anim.h"
#include "platform/atlas.h"
#include "platform/sprite.h"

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

// Every scene set, in the order Init builds them.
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
    std::unordered_map<int32_t, bool> animWalls;
#define TC_LIB_DECLARE_SET(setName) SceneSet setName;
    TC_LIB_SCENE_SETS(TC_LIB_DECLARE_SET)
#undef TC_LIB_DECLARE_SET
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

    // Stores the library in inst and builds the scene sets, animWalls and wallShadows.
    static void Init(Lib* lib);
    // Clears the class-level state (inst, flashAmountId).
    static void Reset();

    static inline Lib* inst = nullptr;
    // The name of the flash amount parameter of flashMaterial, set by Init.
    static inline std::string flashAmountId;

    // A scene set by its field name ("playerScenes"); null when there is none.
    const SceneSet* SceneSetByName(std::string_view setName) const;
    // Every scene set field name, in build order.
    static const std::vector<std::string>& SceneSetNames();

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
