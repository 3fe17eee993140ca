/*
 * Keeps the tutorial's play order, turns stored level states into unlocks, and starts levels.
 * InitLevels has to run first: it fills the two class-wide maps that ButtonState, PlayLevel,
 * CompleteLevel and TutorialLevelWon search. States go through SavedProgress under a key made of
 * mode and name, while the chosen level is handed to the Main scene through static fields of Map
 * and GameController. A win runs from TutorialLevelWon to CompleteLevel, then to the end screen,
 * the next level or a replay.
 */
#include "ui/level_table.h"

#include <string>

#include "board/map.h"
#include "core/stored_keys.h"
#include "platform/log.h"
#include "services/saved_progress.h"
#include "ui/transition_canvas.h"

namespace tc {

// The position is the level's number and also decides its pack (10 to 19 are pack 2), so moving or
// inserting a name shifts the pack ends, the unlock order and the level meant by the stored
// last-played index.
const std::array<std::string_view, LevelSelectUI::LEVEL_COUNT> LevelSelectUI::LEVELS = {
    "zarp1 basic movement",
    "zarp2 attack and switches",
    "zarp3 flames and skull intro",
    "zarp4 pigs and villagers",
    "zarp5 harder skulls and flames",
    "zarp6 statue fireball pressure",
    "zarp7 ally",
    "vosk8 spiders",
    "vosk9 statues",
    "vosk10 arena",
    "1-teleporters",
    "2-squids-dressed",
    "3-intro-tall-slime",
    "4-teleporters-skulls",
    "5-bunched-centipedes",
    "6-woodblock",
    "7-squids-n-octos",
    "8-woodblock-hard",
    "9-keyshield",
    "10-chess-dressed",
    "axe_tutorial_dressed",
    "hammer-tutorial-dressed",
    "bow_tutorial_dressed",
    "magic-tile-tutorial-dressed",
    "pushy-dressed",
    "dagger_tutorial_dressed",
    "woodkey-dressed",
    "dagger-hard_dressed",
    "bow_hard_dressed",
    "stupig-dressed",
    "1-crab-tutorial-dressed",
    "2-bomb-skulls-tut-dressed",
    "3-different-crates",
    "4-bomb-arrow-tut",
    "5-mushroom-tut",
    "6-puddle-monster-tut-dressed",
    "7-mushroom-hard",
    "8-puddles-and-shrooms",
    "9-firaga-dressed",
    "10-sewer-boss",
};

namespace {

std::string_view Tutorial() {
    return GameController::ModeName(GameController::Mode::TUTORIAL);
}

void Store(std::string_view name, std::string_view mode, int32_t state) {
    SavedProgress::SetInt(keys::LevelKey(mode, name), state);
}

}  // namespace

// A level whose file is missing still gets its number and its unlocks; only DATA_LOOKUP lacks it.
void LevelSelectUI::InitLevels(const platform::Assets& assets, std::string_view folder) {
    DATA_LOOKUP.clear();
    NUM_LOOKUP.clear();
    const std::string prefix = folder.empty() ? std::string("pack") : std::string(folder) + "/pack";
    for (int32_t p = 1; p <= LEVEL_COUNT / LEVELS_PER_PACK; ++p) {
        for (platform::TextAsset& a : assets.AllUnder(prefix + std::to_string(p))) {
            // Copied before the move below, which would take the name along. A name found in two
            // packs keeps the later pack's file.
            const std::string name = a.name;
            DATA_LOOKUP[name] = std::move(a);
        }
    }
    for (int32_t i = 0; i < LEVEL_COUNT; ++i) {
        const std::string_view name = LEVELS[size_t(i)];
        NUM_LOOKUP[std::string(name)] = i;
        // Read once, before either store. With nothing stored, levels 0, 10, 20 and 30 become
        // unlocked; with 0 to 4 complete, 5 does too, but 6 stays locked because UNLOCKED does not
        // count as completed.
        const int32_t s = State(name, Tutorial());
        if (i > 0 && s == 0 && Completed(LEVELS[size_t(i - 1)], Tutorial())) Store(name, Tutorial(), UNLOCKED);
        if (s == 0 && i % LEVELS_PER_PACK == 0) Store(name, Tutorial(), UNLOCKED);
    }
}

int32_t LevelSelectUI::State(std::string_view name, std::string_view mode) {
    return SavedProgress::Int(keys::LevelKey(mode, name), LOCKED);
}

int32_t LevelSelectUI::ButtonState(int32_t index) {
    if (index < 0 || index >= LEVEL_COUNT) return LOCKED;
    const std::string_view name = LEVELS[size_t(index)];
    if (!DATA_LOOKUP.count(name)) return LOCKED;
    return SavedProgress::Int(keys::LevelKey(Tutorial(), name), index == 0 ? UNLOCKED : LOCKED);
}

bool LevelSelectUI::Completed(std::string_view name, std::string_view mode) {
    return State(name, mode) > 1;
}

// The result is only about position: index 9 unlocks 10 and gives true, index 39 has no next level
// and still gives true. A name outside the table is stored and gives false.
bool LevelSelectUI::CompleteLevel(std::string_view name, std::string_view mode) {
    if (State(name, mode) != COMPLETE) Store(name, mode, COMPLETE);
    auto it = NUM_LOOKUP.find(name);
    if (it == NUM_LOOKUP.end()) return false;
    const int32_t b = it->second;
    if (b < LEVEL_COUNT - 1 && State(LEVELS[size_t(b + 1)], mode) <= 0) Store(LEVELS[size_t(b + 1)], mode, UNLOCKED);
    return (b + 1) % LEVELS_PER_PACK == 0;
}

bool LevelSelectUI::Skippable(std::string_view name, int32_t index, std::string_view mode) {
    // For index 39 the bound fails before LEVELS is read. Nothing checks that name and index are
    // of the same level.
    return !Completed(name, mode) && index + 1 < LEVEL_COUNT && State(LEVELS[size_t(index + 1)], mode) == LOCKED;
}

void LevelSelectUI::UnlockLevels(std::string_view mode) {
    for (std::string_view name : LEVELS)
        if (State(name, mode) == LOCKED) Store(name, mode, UNLOCKED);
}

// Both refusals come before any static is written, so a refused call leaves the selected level and
// the checkpoint state as they were.
bool LevelSelectUI::PlayLevel(int32_t n, bool loadCheckpoint) {
    if (n < 0 || n >= LEVEL_COUNT) {
        platform::Log::Line("no tutorial level " + std::to_string(n) + ": nothing is played");
        return false;
    }
    auto level = DATA_LOOKUP.find(LEVELS[size_t(n)]);
    if (level == DATA_LOOKUP.end()) {
        platform::Log::Line("the level file of \"" + std::string(LEVELS[size_t(n)]) + "\" is missing: nothing is played");
        return false;
    }
    std::optional<Pos> start;
    if (loadCheckpoint) {
        start = SavedProgress::CheckpointStart();
        if (!start) {
            platform::Log::Line("the stored checkpoint \"" + SavedProgress::Text(keys::kCheckpointStart) +
                                "\" is no cell: the level starts at its start");
            // Clearing the flag makes this a first play and keeps the empty start from being read
            // below.
            loadCheckpoint = false;
        }
    }
    Map::firstPlay = !loadCheckpoint;
    platform::Log::Line(std::string("load checkpoint: ") + (loadCheckpoint ? "True" : "False") + " level" +
                        std::to_string(n));
    if (loadCheckpoint) Map::playerStart = *start;
    Map::loadCheckpoint = loadCheckpoint;
    GameController::selectedLevel = level->second;
    GameController::selectedLevelN = n;
    TransitionCanvas::ToScene("Main", nullptr, Transition::SLIDE);
    SavedProgress::SetInt(keys::kLastPlayed, n);
    return true;
}

bool LevelSelectUI::SegueLevel(int32_t n, bool loadCheckpoint) {
    // The mode stays switched even when PlayLevel then refuses.
    GameController::SetMode(GameController::Mode::TUTORIAL);
    return PlayLevel(n, loadCheckpoint);
}

bool LevelSelectUI::NextLevel() {
    // After index 39 this asks for 40, which PlayLevel refuses.
    return PlayLevel(GameController::selectedLevelN + 1, false);
}

void LevelSelectUI::TutorialLevelWon(GameController&) {
    auto newGame = [] {
        if (GameController::inst) GameController::inst->NewGame();
    };
    const std::string name = GameController::selectedLevel ? GameController::selectedLevel->name : std::string();
    if (!NUM_LOOKUP.count(name)) {
        // A level opened from a file, not one of the table's: kept as won, and played again.
        if (!name.empty()) CompleteLevel(name, currentMode());
        platform::Log::Line("level \"" + name + "\" is not in the level table: it starts again");
        TransitionCanvas::ToMethod(newGame, Transition::SLIDE);
        return;
    }
    // Winning index 9 leads to Congrats, index 3 to level 4. If that level's file is missing,
    // NextLevel gives false and the won level starts again.
    if (CompleteLevel(name, currentMode())) {
        TransitionCanvas::ToScene("Congrats", newGame, Transition::SLIDE);
    } else if (!NextLevel()) {
        TransitionCanvas::ToMethod(newGame, Transition::SLIDE);
    }
}

void LevelSelectUI::ResetClassState() {
    DATA_LOOKUP.clear();
    NUM_LOOKUP.clear();
}

}  // namespace tc
