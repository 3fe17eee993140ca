// Every test runs with the source tree's scene table in use, as the game does after start-up:
// read once, before the first test, from the asset root the other tests use.
#include <gtest/gtest.h>

#include <string>

#include "gfx/lib.h"
#include "platform/assets.h"

namespace {

class ShippedSceneTable : public ::testing::Environment {
  public:
    void SetUp() override {
        platform::Assets assets;
        ASSERT_TRUE(assets.SetRoot(TILECRYPT_SOURCE_ASSETS));
        const tc::SceneTable& table = tc::Lib::LoadSceneTable(assets);
        for (const std::string& e : table.errors) ADD_FAILURE() << e;
    }
};

[[maybe_unused]] ::testing::Environment* const kShippedSceneTable =
    ::testing::AddGlobalTestEnvironment(new ShippedSceneTable);

}  // namespace
