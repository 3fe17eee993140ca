// Every test process starts with the game's own wiring installed, as the game has it after its
// start-up; tests that change it hold a WiringGuard.
#include <gtest/gtest.h>

#include "engine/wiring.h"

namespace {

class GameWiring : public ::testing::Environment {
  public:
    void SetUp() override { tc::Wiring::InstallGame(); }
};

[[maybe_unused]] ::testing::Environment* const kGameWiring =
    ::testing::AddGlobalTestEnvironment(new GameWiring);

}  // namespace
