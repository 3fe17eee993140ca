#include "gfx/lib.h"

#include <algorithm>
#include <array>

namespace tc {

namespace {

using Sprites = Lib::Sprites;
using platform::Sprite;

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

// How a scene is marked in the set tables below.
struct Opt {
    bool once = false;
    const char* then = nullptr;  // the segue
    bool mirrored = false;
};

// Adds the scenes of one set and notes when the art falls short.
class SetBuilder {
public:
    SetBuilder(Lib& lib, SceneSet& set, const char* setName) : lib_(lib), set_(set), setName_(setName) {
        set_.clear();
    }

    void Add(const char* name, const Sprites& frames, Opt o = {}) { Put(name, frames, o); }
    void Add(const char* name, const Sprite* single, Opt o = {}) { Put(name, Sprites{single}, o); }
    // A one-frame scene of element n of a list; past the end of the list the test sprite.
    void Elem(const char* name, const Sprites& list, size_t n, Opt o = {}) {
        if (n < list.size()) {
            Put(name, Sprites{list[n]}, o);
        } else {
            MarkMissing();
            Put(name, Sprites{lib_.testSprite}, o);
        }
    }

private:
    void Put(const char* name, Sprites frames, Opt o) {
        if (frames.empty() || (frames.size() == 1 && frames[0] == nullptr)) MarkMissing();
        AnimScene scene(std::move(frames), !o.once);
        if (o.then) scene.segue = o.then;
        if (o.mirrored) scene.transFrames = std::unordered_map<int32_t, Trans>{{0, lib_.mirror}};
        set_.insert_or_assign(name, std::move(scene));
    }
    void MarkMissing() {
        auto& v = lib_.sceneSetsWithMissingFrames;
        if (std::find(v.begin(), v.end(), setName_) == v.end()) v.push_back(setName_);
    }

    Lib& lib_;
    SceneSet& set_;
    std::string setName_;
};

constexpr Opt kOnce{.once = true};
constexpr Opt kMirrored{.mirrored = true};
constexpr Opt Then(const char* segue) { return {.then = segue}; }
constexpr Opt ThenMirrored(const char* segue) { return {.then = segue, .mirrored = true}; }

// The monsters a spawner can hold, in the order of their icons in spawnerIcons.
constexpr std::array<const char*, 18> kSpawnerMonsters = {
    "Skeleton", "Slime",  "Turner",        "Hopper", "TurnerPush",   "SkeletonPush",
    "Ghost",    "TurnerTough", "Bishop",   "Splitter", "Mokujin",    "King",
    "TurnerTougher", "Walker", "SkeletonBomb", "Shroomer", "Puddler", "TurnerCharge"};

void BuildPigScenes(Lib& L) {
    SetBuilder b(L, L.pigScenes, "pigScenes");
    struct Variant {
        std::string suffix;
        const Sprites *up, *left, *down;  // facing art; null for the element variants
        const Sprites* elements;          // 0 up, 1 down, 2 left
        const Sprites *upToLeft, *leftToDown, *downToLeft, *leftToUp;
    };
    const Variant variants[] = {
        {"", &L.pigUp, &L.pigLeft, &L.pigDown, nullptr, &L.pigUpToLeft, &L.pigLeftToDown,
         &L.pigDownToLeft, &L.pigLeftToUp},
        {"Tough", &L.pigUpTough, &L.pigLeftTough, &L.pigDownTough, nullptr, &L.pigUpToLeftTough,
         &L.pigLeftToDownTough, &L.pigDownToLeftTough, &L.pigLeftToUpTough},
        {"Tougher", &L.pigUpTougher, &L.pigLeftTougher, &L.pigDownTougher, nullptr,
         &L.pigUpToLeftTougher, &L.pigLeftToDownTougher, &L.pigDownToLeftTougher,
         &L.pigLeftToUpTougher},
        {"Push", nullptr, nullptr, nullptr, &L.pigPush, &L.pigUpToLeftPush, &L.pigLeftToDownPush,
         &L.pigDownToLeftPush, &L.pigLeftToUpPush},
        {"Gold", nullptr, nullptr, nullptr, &L.pigGold, &L.pigUpToLeftGold, &L.pigLeftToDownGold,
         &L.pigDownToLeftGold, &L.pigLeftToUpGold},
        {"Charge", &L.bullUp, &L.bullLeft, &L.bullDown, nullptr, &L.bullUpToLeft, &L.bullLeftToDown,
         &L.bullDownToLeft, &L.bullLeftToUp},
    };
    for (const Variant& v : variants) {
        auto n = [&](const char* base) { return std::string(base) + v.suffix; };
        const std::string up = n("up"), right = n("right"), down = n("down"), left = n("left");
        if (v.elements) {
            b.Elem(up.c_str(), *v.elements, 0);
            b.Elem(right.c_str(), *v.elements, 2, kMirrored);
            b.Elem(down.c_str(), *v.elements, 1);
            b.Elem(left.c_str(), *v.elements, 2);
        } else {
            b.Add(up.c_str(), *v.up);
            b.Add(right.c_str(), *v.left, kMirrored);
            b.Add(down.c_str(), *v.down);
            b.Add(left.c_str(), *v.left);
        }
        // Each turn plays once and settles in the facing it ends in.
        auto turn = [&](const char* base, const Sprites& art, const std::string& to, bool mirrored) {
            Opt o = kOnce;
            o.then = to.c_str();
            o.mirrored = mirrored;
            b.Add(n(base).c_str(), art, o);
        };
        turn("uptoright", *v.upToLeft, right, true);
        turn("righttodown", *v.leftToDown, down, true);
        turn("downtoleft", *v.downToLeft, left, false);
        turn("lefttoup", *v.leftToUp, up, false);
        turn("uptoleft", *v.upToLeft, left, false);
        turn("lefttodown", *v.leftToDown, down, false);
        turn("downtoright", *v.downToLeft, right, true);
        turn("righttoup", *v.leftToUp, up, true);
    }
}

void BuildSpawnerIconScenes(Lib& L) {
    SetBuilder b(L, L.spawnerIconScenes, "spawnerIconScenes");
    for (size_t i = 0; i < kSpawnerMonsters.size(); ++i) {
        const std::string monster = kSpawnerMonsters[i];
        const std::string in = "in" + monster;
        b.Add(in.c_str(), L.spawnerIconIn, Opt{.once = true, .then = monster.c_str()});
        b.Elem(monster.c_str(), L.spawnerIcons, i);
    }
    b.Add("out", L.spawnerIconIn, Opt{.once = true, .then = "hidden"});
    b.Add("hidden", L.blank);
}

void BuildSceneSets(Lib& L) {
    {
        SetBuilder b(L, L.animWallScenes, "animWallScenes");
        b.Add("3", L.wall3);
        b.Add("4", L.wall4);
        b.Add("11", L.wall11);
        b.Add("12", L.wall12);
        b.Add("23", L.wall23);
        b.Add("31", L.wall31);
        b.Add("32", L.wall32);
        b.Add("58", L.wall58);
        b.Add("60", L.wall60);
        b.Add("68", L.wall68);
        b.Add("69", L.wall69);
        b.Add("70", L.wall70);
        b.Add("71", L.wall71);
        b.Add("72", L.wall72);
    }
    {
        SetBuilder b(L, L.arrowScenes, "arrowScenes");
        b.Add("up", L.arrowUp);
        b.Add("right", L.arrowLeft, kMirrored);
        b.Add("down", L.arrowDown);
        b.Add("left", L.arrowLeft);
    }
    SetBuilder(L, L.balloonScenes, "balloonScenes").Add("idle", L.friendBalloon, kOnce);
    {
        SetBuilder b(L, L.batScenes, "batScenes");
        b.Add("up", L.batUp);
        b.Add("right", L.batLeft, kMirrored);
        b.Add("down", L.batDown);
        b.Add("left", L.batLeft);
        b.Add("upAir", L.batUpAir);
        b.Add("rightAir", L.batLeftAir, kMirrored);
        b.Add("downAir", L.batDownAir);
        b.Add("leftAir", L.batLeftAir);
        b.Add("upJump", L.batUpJump, Then("upAir"));
        b.Add("rightJump", L.batLeftJump, ThenMirrored("rightAir"));
        b.Add("downJump", L.batDownJump, Then("downAir"));
        b.Add("leftJump", L.batLeftJump, Then("leftAir"));
        b.Add("upLand", L.batUpLand, Then("up"));
        b.Add("rightLand", L.batLeftLand, ThenMirrored("right"));
        b.Add("downLand", L.batDownLand, Then("down"));
        b.Add("leftLand", L.batLeftLand, Then("left"));
    }
    {
        SetBuilder b(L, L.bishopScenes, "bishopScenes");
        b.Add("idle", L.bishop);
        b.Add("in", L.bishopIn, Then("idle"));
        b.Add("out", L.bishopOut, kOnce);
    }
    SetBuilder(L, L.bangScenes, "bangScenes").Add("idle", L.bang, kOnce);
    SetBuilder(L, L.bombScenes, "bombScenes").Add("idle", L.bomb);
    SetBuilder(L, L.bullPuffScenes, "bullPuffScenes").Add("idle", L.bullPuff, kOnce);
    {
        SetBuilder b(L, L.checkpointScenes, "checkpointScenes");
        b.Add("idle", L.checkpointIdle);
        b.Add("on", L.checkpoint);
        b.Add("onLight", L.checkpointLight);
    }
    SetBuilder(L, L.chestScenes, "chestScenes").Add("open", L.chestOpen, kOnce);
    {
        SetBuilder b(L, L.coinScenes, "coinScenes");
        b.Add("collect", L.coinCollect, kOnce);
        b.Add("spawn", L.coinSpawn, Then("idle"));
        b.Add("idle", L.coin);
    }
    {
        SetBuilder b(L, L.crabScenes, "crabScenes");
        b.Add("right", L.crabRight);
        b.Add("left", L.crabLeft);
    }
    {
        SetBuilder b(L, L.dangerCrossScenes, "dangerCrossScenes");
        b.Add("idle", L.dangerCross);
        b.Add("outline", L.dangerCrossOutline);
    }
    {
        SetBuilder b(L, L.doorScenes, "doorScenes");
        b.Add("up", L.doorUp);
        b.Add("down", L.doorDown);
        b.Add("toUp", L.doorToUp, Then("up"));
        b.Add("toDown", L.doorToDown, Then("down"));
    }
    {
        SetBuilder b(L, L.fighterScenes, "fighterScenes");
        b.Add("up", L.fighterUp);
        b.Add("right", L.fighterLeft, kMirrored);
        b.Add("down", L.fighterDown);
        b.Add("left", L.fighterLeft);
    }
    SetBuilder(L, L.fireBallScenes, "fireBallScenes").Add("idle", L.fireBall);
    {
        SetBuilder b(L, L.flameScenes, "flameScenes");
        b.Elem("0", L.flame, 0);
        b.Elem("1", L.flame, 1);
        b.Add("2", L.flameOn);
    }
    {
        SetBuilder b(L, L.goldGateScenes, "goldGateScenes");
        b.Add("up", L.goldGateFace);
        b.Add("right", L.goldGateSide);
        b.Add("down", L.goldGateFace);
        b.Add("left", L.goldGateSide);
    }
    {
        SetBuilder b(L, L.ghostScenes, "ghostScenes");
        b.Add("idle", L.ghost);
        b.Add("hide", L.ghostHide);
        b.Add("death", L.ghostDeath, kOnce);
    }
    {
        SetBuilder b(L, L.hardSwitchScenes, "hardSwitchScenes");
        b.Elem("up", L.hardSwitch, 0);
        b.Elem("down", L.hardSwitch, 1);
    }
    {
        SetBuilder b(L, L.keyScenes, "keyScenes");
        b.Add("down", L.keyDown, kOnce);
        b.Add("up", L.keyUp, kOnce);
        b.Add("toDown", L.keyToDown, Then("down"));
        b.Add("unlock", L.keyUnlock, kOnce);
    }
    {
        SetBuilder b(L, L.keyWoodScenes, "keyWoodScenes");
        b.Add("down", L.keyDownWood, kOnce);
        b.Add("up", L.keyUpWood, kOnce);
        b.Add("toDown", L.keyToDownWood, Then("down"));
        b.Add("unlock", L.keyUnlockWood, kOnce);
        b.Add("burn", L.keyWoodBurn, kOnce);
    }
    {
        SetBuilder b(L, L.kingScenes, "kingScenes");
        b.Add("idle", L.king);
        b.Add("in", L.kingIn, Then("idle"));
        b.Add("out", L.kingOut, kOnce);
    }
    {
        SetBuilder b(L, L.lockScenes, "lockScenes");
        b.Add("up", L.lockUp);
        b.Add("down", L.lockDown);
        b.Add("open", L.lockOpen, Then("down"));
    }
    {
        SetBuilder b(L, L.mimicScenes, "mimicScenes");
        b.Elem("wait", L.chestOpen, 0);
        b.Add("open", L.mimicOpen, Then("idle"));
        b.Add("idle", L.mimicIdle);
    }
    {
        SetBuilder b(L, L.mokujinScenes, "mokujinScenes");
        b.Add("idle", L.mokujin);
        b.Add("wake", L.mokujinWake, Then("idle"));
        b.Add("sleep", L.mokujinSleep, Then("stop"));
        b.Add("stop", L.mokujinStop);
        b.Add("ready", L.mokujinReady);
        b.Add("death", L.mokujinDeath, kOnce);
    }
    SetBuilder(L, L.oilShineScenes, "oilShineScenes").Add("idle", L.oilShine);
    {
        SetBuilder b(L, L.playerScenes, "playerScenes");
        b.Add("up", L.playerUp);
        b.Add("right", L.playerLeft, kMirrored);
        b.Add("down", L.playerDown);
        b.Add("left", L.playerLeft);
        b.Add("surprise", L.playerSurprise, kOnce);
        b.Add("exit", L.playerExit, kOnce);
    }
    {
        SetBuilder b(L, L.playerPushScenes, "playerPushScenes");
        b.Add("up", L.playerPushUp);
        b.Add("right", L.playerPushLeft, kMirrored);
        b.Add("down", L.playerPushDown);
        b.Add("left", L.playerPushLeft);
    }
    {
        SetBuilder b(L, L.puddlerScenes, "puddlerScenes");
        b.Add("idle", L.puddler);
        b.Add("in", L.puddlerIn, Then("idle"));
        b.Add("out", L.puddlerOut, kOnce);
        b.Add("sleep", L.puddlerOut, Then("stop"));
        b.Add("stop", L.puddlerStop);
        b.Add("ready", L.puddlerReady);
        b.Add("bubbles", L.puddlerBubbles);
        b.Add("hide", L.blank);
    }
    {
        SetBuilder b(L, L.shieldScenes, "shieldScenes");
        b.Add("down", L.shieldDown, kOnce);
        b.Add("up", L.shieldUp, kOnce);
        b.Add("toDown", L.shieldToDown, Then("down"));
    }
    {
        SetBuilder b(L, L.shieldWoodScenes, "shieldWoodScenes");
        b.Add("down", L.shieldDownWood, kOnce);
        b.Add("up", L.shieldUpWood, kOnce);
        b.Add("toDown", L.shieldToDownWood, Then("down"));
        b.Add("burn", L.shieldWoodBurn, kOnce);
    }
    {
        SetBuilder b(L, L.shopKeeperScenes, "shopKeeperScenes");
        b.Add("1", L.shopKeeperFront);
        b.Add("yay1", L.shopKeeperFrontYay, Then("1"));
        b.Add("2", L.shopKeeperBack);
        b.Add("yay2", L.shopKeeperBackYay, Then("2"));
    }
    {
        SetBuilder b(L, L.shroomScenes, "shroomScenes");
        b.Add("in", L.shroomIn, Then("idle"));
        b.Add("idle", L.shroom, kOnce);
    }
    SetBuilder(L, L.shroomerScenes, "shroomerScenes").Add("idle", L.shroomer);
    {
        SetBuilder b(L, L.slashScenes, "slashScenes");
        b.Add("axe", L.axeSlash, kOnce);
        b.Add("bow1", L.bowSlash1, kOnce);
        b.Add("bow2", L.bowSlash2, kOnce);
        b.Add("bow3", L.bowSlash3, kOnce);
        b.Add("bow4", L.bowSlash4, kOnce);
        b.Add("bowBomb1", L.bowSlash1, kOnce);
        b.Add("bowBomb2", L.bowSlash2, kOnce);
        b.Add("bowBomb3", L.bowSlash3, kOnce);
        b.Add("bowBomb4", L.bowSlash4, kOnce);
        b.Add("daggers", L.daggerSlash, kOnce);
        b.Add("enemy", L.enemySlash, kOnce);
        b.Add("hammer", L.hammerSlash, kOnce);
        b.Add("hammerBig", L.hammerSlashBig, kOnce);
        b.Add("spear1", L.spearSlash1, kOnce);
        b.Add("spear2", L.spearSlash2, kOnce);
        b.Add("player", L.playerSlash, kOnce);
        // The fire sword and the fire wand have no slash art of their own: they cut like the
        // bare sword. Without these their hits would ask for scenes that do not exist and the
        // temporary slash would never finish.
        b.Add("swordFire", L.playerSlash, kOnce);
        b.Add("wandFire", L.playerSlash, kOnce);
    }
    SetBuilder(L, L.respawnMarkerScenes, "respawnMarkerScenes").Add("idle", L.respawnMarker);
    {
        SetBuilder b(L, L.runnerScenes, "runnerScenes");
        b.Add("1", L.runner1);
        b.Add("2", L.runner2);
        b.Elem("1collect", L.runner1, 0);
        b.Elem("2collect", L.runner2, 0);
        b.Add("1lift", L.runnerLift1);
        b.Add("2lift", L.runnerLift2);
    }
    SetBuilder(L, L.skeletonScenes, "skeletonScenes").Add("idle", L.skeleton);
    SetBuilder(L, L.skeletonBombScenes, "skeletonBombScenes").Add("idle", L.skeletonBomb);
    {
        SetBuilder b(L, L.slimeScenes, "slimeScenes");
        b.Add("idle", L.slimeIdle);
        b.Add("attack", L.slimeAttack);
    }
    {
        SetBuilder b(L, L.snakeScenes, "snakeScenes");
        b.Add("up", L.snakeUp);
        b.Add("right", L.snakeLeft, kMirrored);
        b.Add("down", L.snakeDown);
        b.Add("left", L.snakeLeft);
        b.Add("none", L.snakeNone);
        b.Add("upChange", L.snakeChangeUp, Then("up"));
        b.Add("rightChange", L.snakeChangeLeft, ThenMirrored("right"));
        b.Add("downChange", L.snakeChangeDown, Then("down"));
        b.Add("leftChange", L.snakeChangeLeft, Then("left"));
    }
    {
        SetBuilder b(L, L.softSwitchScenes, "softSwitchScenes");
        b.Elem("up", L.softSwitch, 0);
        b.Elem("down", L.softSwitch, 1);
    }
    {
        SetBuilder b(L, L.spawnerScenes, "spawnerScenes");
        b.Add("idle", L.spawner);
        b.Add("create", L.spawnerCreate, Then("idle"));
    }
    {
        SetBuilder b(L, L.spawnerSignScenes, "spawnerSignScenes");
        b.Add("in", L.spawnerSignIn, Then("idle"));
        b.Add("idle", L.spawnerSign);
        b.Add("out", L.spawnerSignOut, Then("hidden"));
        b.Add("hidden", L.blank);
    }
    SetBuilder(L, L.spawnPuffScenes, "spawnPuffScenes").Add("idle", L.spawnPuff, kOnce);
    {
        SetBuilder b(L, L.splitterScenes, "splitterScenes");
        b.Add("idle", L.splitterIdle);
        b.Add("attack", L.splitterAttack);
    }
    {
        SetBuilder b(L, L.splitterGoldScenes, "splitterGoldScenes");
        b.Add("idle", L.splitterGoldIdle);
        b.Add("attack", L.splitterGoldAttack);
    }
    SetBuilder(L, L.stealthBlingScenes, "stealthBlingScenes").Add("idle", L.stealthBling);
    SetBuilder(L, L.stepDustScenes, "stepDustScenes").Add("idle", L.stepDust, kOnce);
    {
        SetBuilder b(L, L.telepadScenes, "telepadScenes");
        b.Add("idle", L.telepad);
        b.Add("in", L.teleportIn, kOnce);
        b.Add("out", L.teleportOut, kOnce);
    }
    {
        // The turret faces left by mirroring its right-facing picture.
        SetBuilder b(L, L.turretScenes, "turretScenes");
        b.Elem("up", L.turret, 0);
        b.Elem("right", L.turret, 1);
        b.Elem("down", L.turret, 2);
        b.Elem("left", L.turret, 1, kMirrored);
        b.Add("upReady", L.turretReadyUp);
        b.Add("rightReady", L.turretReadyRight);
        b.Add("downReady", L.turretReadyDown);
        b.Add("leftReady", L.turretReadyRight, kMirrored);
    }
    {
        SetBuilder b(L, L.villagerScenes, "villagerScenes");
        b.Add("1", L.villager1);
        b.Add("2", L.villager2);
        b.Elem("1collect", L.villager1, 0);
        b.Elem("2collect", L.villager2, 0);
        b.Add("1lift", L.villagerLift1);
        b.Add("2lift", L.villagerLift2);
    }
    {
        SetBuilder b(L, L.weaponEquipScenes, "weaponEquipScenes");
        b.Add("axe", L.axeEquip, kOnce);
        b.Add("bow", L.bowEquip, kOnce);
        b.Add("bowBomb", L.bowBombEquip, kOnce);
        b.Add("daggers", L.daggersEquip, kOnce);
        b.Add("hammer", L.hammerEquip, kOnce);
        b.Add("spear", L.spearEquip, kOnce);
        b.Add("player", L.swordEquip, kOnce);
        b.Add("hammerBreak", L.hammerBreak, kOnce);
        b.Add("bowBombBreak", L.bowBombBreak, kOnce);
        // The fire weapons have equip and break art of their own; equipping and breaking ask
        // for their weapon's name and name + "Break".
        b.Add("swordFire", L.swordFireEquip, kOnce);
        b.Add("wandFire", L.wandFireEquip, kOnce);
        b.Add("swordFireBreak", L.swordFireBreak, kOnce);
        b.Add("wandFireBreak", L.wandFireBreak, kOnce);
    }
    BuildPigScenes(L);
    BuildSpawnerIconScenes(L);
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

const std::vector<std::string>& Lib::SceneSetNames() {
    static const std::vector<std::string> names = {
#define TC_LIB_SET_NAME(setName) #setName,
        TC_LIB_SCENE_SETS(TC_LIB_SET_NAME)
#undef TC_LIB_SET_NAME
    };
    return names;
}

const SceneSet* Lib::SceneSetByName(std::string_view setName) const {
#define TC_LIB_SET_LOOKUP(s) \
    if (setName == #s) return &s;
    TC_LIB_SCENE_SETS(TC_LIB_SET_LOOKUP)
#undef TC_LIB_SET_LOOKUP
    return nullptr;
}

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

    L.mirror = Trans{platform::Rotation::MirrorX(), {1, 1, 1}};

    L.animWalls.clear();
    for (int32_t n : {3, 4, 11, 12, 23, 31, 32, 58, 60, 68, 69, 70, 71, 72}) L.animWalls[n] = true;

    L.sceneSetsWithMissingFrames.clear();
    BuildSceneSets(L);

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
