/*
 * Checks scene switching, first through a bare Scenes object with a hand-driven Stage, then inside
 * a running Engine. Builders registered by name record that they ran and put a node of the same
 * name under the scene root, so a test can compare the active name, the node tree and the build
 * history. LoadNow builds at once, while LoadAsync leaves a request that Update carries out on its
 * second call.
 */
#include "platform/scenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/node.h"

namespace platform {
namespace {

class ScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"title", "game"}) {
            // name is captured by value as a pointer to a string literal, so it stays valid after
            // the loop ends. Registration alone builds nothing.
            scenes.Register(name, [this, name](Stage& s) {
                built.push_back(name);
                Node::Create(name, &s.sceneRoot());
            });
        }
    }
    Scenes scenes;
    Stage stage;
    std::vector<std::string> built;
};

TEST_F(ScenesTest, LoadAsyncWaitsOneFullUpdateThenReplacesTheSceneTree) {
    ASSERT_TRUE(scenes.LoadNow("title", stage));
    EXPECT_EQ(scenes.ActiveName(), "title");
    Node* kept = Node::Create("kept", &stage.persistentRoot());

    EXPECT_FALSE(scenes.LoadAsync("nowhere"));
    EXPECT_FALSE(scenes.loading());
    EXPECT_FALSE(scenes.CanLoad("nowhere"));

    ASSERT_TRUE(scenes.LoadAsync("game"));
    EXPECT_TRUE(scenes.loading());
    scenes.Update(stage);  // the first Update after the request only ages it
    EXPECT_EQ(scenes.ActiveName(), "title");
    EXPECT_NE(stage.sceneRoot().Find("title"), nullptr);
    scenes.Update(stage);
    EXPECT_EQ(scenes.ActiveName(), "game");
    EXPECT_FALSE(scenes.loading());
    EXPECT_EQ(stage.sceneRoot().Find("title"), nullptr);
    EXPECT_NE(stage.sceneRoot().Find("game"), nullptr);
    EXPECT_EQ(stage.persistentRoot().Find("kept"), kept);
    scenes.Update(stage);  // nothing pending: nothing rebuilt
    EXPECT_EQ(built, (std::vector<std::string>{"title", "game"}));
}

TEST_F(ScenesTest, LaterRequestReplacesAndWaitsAfresh) {
    scenes.LoadNow("game", stage);
    scenes.LoadAsync("title");
    scenes.Update(stage);
    // The title request has already aged by one Update here. Replacing it restarts the wait, so
    // the next Update only ages game and the one after builds it; title never enters built.
    scenes.LoadAsync("game");
    scenes.Update(stage);
    EXPECT_TRUE(scenes.loading());
    scenes.Update(stage);
    EXPECT_FALSE(scenes.loading());
    EXPECT_EQ(built, (std::vector<std::string>{"game", "game"}));

    // Loading at once drops what was pending.
    scenes.LoadAsync("title");
    scenes.LoadNow("game", stage);
    scenes.Update(stage);
    scenes.Update(stage);
    EXPECT_EQ(scenes.ActiveName(), "game");
    EXPECT_EQ(built.size(), 3u);
}

TEST_F(ScenesTest, BuilderSeesItsNameAndMayAskForTheNextScene) {
    std::string activeDuringBuild;
    scenes.Register("intro", [this, &activeDuringBuild](Stage&) {
        // The new name must be active before the builder runs. A request made inside the builder
        // must also survive the LoadNow that called it, although LoadNow drops older requests.
        activeDuringBuild = scenes.ActiveName();
        scenes.LoadAsync("title");
    });
    scenes.LoadNow("intro", stage);
    EXPECT_EQ(activeDuringBuild, "intro");
    EXPECT_TRUE(scenes.loading());
    scenes.Update(stage);
    scenes.Update(stage);
    EXPECT_EQ(scenes.ActiveName(), "title");
}

TEST(ScenesInTheLoop, RequestDuringAStepCompletesTwoStepsLater) {
    Engine engine(std::make_unique<HeadlessBackend>());
    engine.scenes.Register("a", [](Stage& s) { Node::Create("a", &s.sceneRoot()); });
    engine.scenes.Register("b", [](Stage& s) { Node::Create("b", &s.sceneRoot()); });
    engine.scenes.LoadNow("a", engine.stage);

    std::vector<std::string> seen;
    engine.onStep = [&seen](Engine& e) {
        // Each row is the active name, with a star while a request is pending. It is recorded
        // before the request below, so the row for step 2 has no star and the one for step 3 is
        // the first to show it.
        std::string row = e.scenes.ActiveName() + (e.scenes.loading() ? "*" : "");
        if (!e.stage.sceneRoot().Find(e.scenes.ActiveName())) row += "?";  // tree does not match
        seen.push_back(row);
        if (e.stepCount() == 2) e.scenes.LoadAsync("b");
    };
    engine.Run(6);
    // Asked in step 2; step 3 still runs in the old scene; step 4 runs in the new one.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "a", "a*", "b", "b"}));
}

}  // namespace
}  // namespace platform
