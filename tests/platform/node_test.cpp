#include "platform/node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

TEST(NodeTree, ParentingMovesOwnershipAndRefusesCycles) {
    auto root = Node::Make("root");
    Node* a = Node::Create("a", root.get());
    Node* b = Node::Create("b", root.get());
    ASSERT_EQ(root->childCount(), 2u);
    EXPECT_EQ(root->child(0), a);
    EXPECT_EQ(root->child(1), b);
    EXPECT_EQ(a->parent(), root.get());
    EXPECT_LT(a->serial(), b->serial());
    EXPECT_THROW(Node::Create("orphan", nullptr), std::invalid_argument);

    // Plain reparenting keeps the local placement, so the world placement follows the new parent.
    a->localPosition = {1, 2, 0};
    b->localPosition = {10, 0, 0};
    a->SetParent(b);
    EXPECT_EQ(root->childCount(), 1u);
    EXPECT_EQ(b->child(0), a);
    EXPECT_EQ(a->WorldPosition(), Vec3(11, 2, 0));

    EXPECT_THROW(b->SetParent(a), std::invalid_argument);        // into its own subtree
    EXPECT_THROW(root->SetParent(a), std::invalid_argument);     // a root is not owned by a node
    EXPECT_THROW(a->SetParent(nullptr), std::invalid_argument);  // Detach hands ownership over
    EXPECT_EQ(b->child(0), a);

    std::unique_ptr<Node> owned = a->Detach();
    EXPECT_EQ(owned.get(), a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->childCount(), 0u);
    EXPECT_EQ(root->Adopt(std::move(owned)), a);
    EXPECT_EQ(root->child(1), a);

    // Adopting the root of one's own tree is refused and the caller keeps its tree.
    auto top = Node::Make("top");
    Node* inner = Node::Create("inner", top.get());
    EXPECT_THROW(inner->Adopt(std::move(top)), std::invalid_argument);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->child(0), inner);
}

TEST(NodeTree, WorldTransformAppliesScaleThenRotationThenTranslationUpTheTree) {
    struct Case {
        const char* name;
        Rotation parentRotation;
        Vec3 parentScale;
        Vec3 childPosition;
        Rotation childRotation;
        Vec3 expectedInParent;  // the child's world position less the grandparent's offset
        Rotation expectedRotation;
    };
    const Case cases[] = {
        {"plain offset", Rotation::Identity(), {1, 1, 1}, {3, 4, 0}, Rotation::Identity(), {13, 9, 0}, Rotation::Identity()},
        {"mirror flips x", Rotation::MirrorX(), {1, 1, 1}, {3, 4, 0}, Rotation::Identity(), {7, 9, 0}, Rotation::MirrorX()},
        {"quarter turn", Rotation::Z(90), {1, 1, 1}, {1, 0, 0}, Rotation::Z(90), {10, 6, 0}, Rotation::Z(180)},
        // Scaled first: (1,0) -> (2,0) -> turned to (0,2). Turning first would give (0,1).
        {"scale before turn", Rotation::Z(90), {2, 1, 1}, {1, 0, 0}, Rotation::Identity(), {10, 7, 0}, Rotation::Z(90)},
        // Mirrored first: (1,0) -> (-1,0) -> turned to (0,-1). Turning first would give (0,1).
        {"mirror before turn", Rotation(90, true), {1, 1, 1}, {1, 0, 0}, Rotation::Z(90), {10, 4, 0}, Rotation(0, true)},
    };
    for (const Case& c : cases) {
        auto top = Node::Make("grand");
        top->localPosition = {100, 200, 0};
        Node* parent = Node::Create("parent", top.get());
        parent->localPosition = {10, 5, 0};
        parent->localRotation = c.parentRotation;
        parent->localScale = c.parentScale;
        Node* child = Node::Create("child", parent);
        child->localPosition = c.childPosition;
        child->localRotation = c.childRotation;

        ExpectNear(child->WorldPosition(), c.expectedInParent + Vec3(100, 200, 0), c.name);
        EXPECT_EQ(child->WorldRotation(), c.expectedRotation) << c.name;
        ExpectNear(child->LocalToWorld({}), child->WorldPosition(), c.name);
        ExpectNear(child->WorldToLocal(child->LocalToWorld({2, -3, 1})), {2, -3, 1}, c.name);
        if (c.parentScale == Vec3(1, 1, 1)) {
            // With no scale, a local offset turns by exactly the world rotation.
            ExpectNear(child->LocalToWorld({2, 1, 0}) - child->WorldPosition(),
                       child->WorldRotation().Apply({2, 1, 0}), c.name);
        }
    }
}

TEST(NodeTree, KeepWorldReparentingAndSetWorldPosition) {
    auto root = Node::Make("root");
    Node* from = Node::Create("from", root.get());
    from->localPosition = {5, 5, 0};
    from->localRotation = Rotation::Z(90);
    Node* to = Node::Create("to", root.get());
    to->localPosition = {-20, 8, 0};
    to->localRotation = Rotation(270, true);
    to->localScale = {2, 2, 1};
    Node* n = Node::Create("n", from);
    n->localPosition = {3, 1, 0};
    n->localRotation = Rotation::Z(90);
    n->localScale = {1, 3, 1};

    const Vec3 pos = n->WorldPosition();
    const Rotation rot = n->WorldRotation();
    const Vec3 scale = n->WorldScale();
    n->SetParent(to, true);
    EXPECT_EQ(n->parent(), to);
    ExpectNear(n->WorldPosition(), pos, "position kept");
    EXPECT_EQ(n->WorldRotation(), rot);
    ExpectNear(n->WorldScale(), scale, "scale kept");

    n->SetWorldPosition({40, -7, 2});
    ExpectNear(n->WorldPosition(), {40, -7, 2}, "set world position");
}

TEST(NodeTree, DestroyIsDeferredAndTakesChildrenAlong) {
    auto root = Node::Make("root");
    Node* a = Node::Create("a", root.get());
    Node* a1 = Node::Create("a1", a);
    Node::Create("a2", a);
    Node* b = Node::Create("b", root.get());

    a->Destroy();
    a->Destroy();  // twice is harmless
    EXPECT_TRUE(a->destroyed());
    EXPECT_TRUE(a1->destroyed());
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(a1->ActiveInHierarchy());
    EXPECT_TRUE(b->ActiveInHierarchy());
    // Still in the tree until the frame ends, but no longer found.
    EXPECT_EQ(root->childCount(), 2u);
    EXPECT_EQ(root->Find("a"), nullptr);
    EXPECT_EQ(root->Find("a/a1"), nullptr);

    // A destroyed child moved elsewhere before the frame ends is still freed, from where it is.
    a1->SetParent(b);
    EXPECT_EQ(root->SweepDestroyed(), 3u);
    ASSERT_EQ(root->childCount(), 1u);
    EXPECT_EQ(root->child(0), b);
    EXPECT_EQ(b->childCount(), 0u);
    EXPECT_EQ(root->SweepDestroyed(), 0u);
}

// Children leave from any place, again and again, after sweeps and moves in between: an ordered
// parent keeps the others' order, an unordered one moves its last child into the gap. Either way
// every remaining child is still found where it is (a stale place would detach the wrong node).
TEST(NodeTree, DetachingFromAnyPlaceKeepsEveryOtherChildReachable) {
    for (const bool unordered : {false, true}) {
        SCOPED_TRACE(unordered ? "unordered" : "ordered");
        auto root = Node::Make("root");
        auto other = Node::Make("other");
        root->SetUnorderedChildren(unordered);
        std::vector<Node*> kids;
        for (int i = 0; i < 8; ++i) kids.push_back(Node::Create("k" + std::to_string(i), root.get()));

        kids[2]->SetParent(other.get());  // from the middle
        kids[7]->SetParent(other.get());  // the last
        kids[0]->Destroy();
        EXPECT_EQ(root->SweepDestroyed(), 1u);
        kids[4]->SetParent(other.get());  // after a sweep moved everyone up
        other->child(0)->SetParent(root.get());  // kids[2] comes back at the end

        std::vector<std::string> names;
        for (const auto& c : root->children()) names.push_back(c->name());
        if (unordered) {
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"k1", "k2", "k3", "k5", "k6"}));
        } else {
            EXPECT_EQ(names, (std::vector<std::string>{"k1", "k3", "k5", "k6", "k2"}));
        }
        // Every child leaves cleanly from wherever it now is.
        while (root->childCount() > 0) {
            Node* c = root->child(root->childCount() / 2);
            c->SetParent(other.get());
            EXPECT_EQ(c->parent(), other.get());
            for (const auto& rest : root->children()) EXPECT_NE(rest.get(), c);
        }
        EXPECT_EQ(other->childCount(), 7u);
    }
}

TEST(NodeTree, FindByNameAndPath) {
    auto root = Node::Make("root");
    Node::Create("x", root.get())->Destroy();
    Node* x = Node::Create("x", root.get());
    Node* y = Node::Create("y", x);
    Node::Create("x", root.get());  // a later sibling of the same name is not the first match
    Node* z = Node::Create("z", y);

    EXPECT_EQ(root->Find("x"), x);
    EXPECT_EQ(root->Find("x/y"), y);
    EXPECT_EQ(root->Find("x/y/z"), z);
    EXPECT_EQ(x->Find("y/z"), z);
    for (const char* miss : {"y", "x/z", "missing", "", "x/", "/x", "x//y"}) {
        EXPECT_EQ(root->Find(miss), nullptr) << miss;
    }
}

TEST(NodeTree, SerialsRestart) {
    Node::ResetSerials();
    auto first = Node::Make();
    EXPECT_EQ(first->serial(), 1u);
    EXPECT_EQ(Node::Make()->serial(), 2u);
}

TEST(Camera, MapsWorldToScreenAroundItsCentre) {
    Camera cam;
    cam.orthographicSize = 100;  // 200 world units tall on 400 pixels: 2 pixels per unit
    cam.pixelWidth = 200;
    cam.pixelHeight = 400;
    cam.position = {50, 20, -10};
    EXPECT_FLOAT_EQ(cam.PixelsPerUnit(), 2.f);
    struct Case {
        Vec3 world;
        Vec2 screen;
    };
    const Case cases[] = {
        {{50, 20, 0}, {100, 200}},   // the camera's position is the centre
        {{60, 30, 0}, {120, 180}},   // right and up: right and toward the top
        {{0, 120, 0}, {0, 0}},       // top-left corner
        {{100, -80, 0}, {200, 400}}, // bottom-right corner
    };
    for (const Case& c : cases) {
        const Vec2 s = cam.WorldToScreen(c.world);
        EXPECT_FLOAT_EQ(s.x, c.screen.x);
        EXPECT_FLOAT_EQ(s.y, c.screen.y);
        ExpectNear(cam.ScreenToWorld(c.screen), c.world, "back to world");
    }
}

class DrawListTest : public ::testing::Test {
protected:
    Node* Drawn(Node* parent, const char* name, const char* layer, int order) {
        Node* n = Node::Create(name, parent);
        SpriteRenderer& r = n->AddRenderer();
        r.sprite = &sprite;
        r.sortingLayer = layer;
        r.sortingOrder = order;
        return n;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& item : stage.CollectDrawList()) out.push_back(item.node->name());
        return out;
    }
    Sprite sprite{"s", 0, 0, 16, 16, 8, 0};
    Stage stage;
};

TEST_F(DrawListTest, SortsByLayerThenOrderThenCreationAcrossBothTrees) {
    Node& scene = stage.sceneRoot();
    Node& keep = stage.persistentRoot();
    Drawn(&keep, "keepEarly", "tile", 5);  // made before the scene's: drawn before them at a tie
    Drawn(&scene, "fx", "fx", -100);
    Drawn(&scene, "tile5a", "tile", 5);
    Drawn(&scene, "bg", "background", 50);
    Drawn(&scene, "tile5b", "tile", 5);
    Drawn(&scene, "tileLow", "tile", -1);
    Drawn(&scene, "oddLayer", "no-such-layer", 5);  // draws as "tile"
    Drawn(&keep, "ui", "ui", 0);
    Drawn(&keep, "keepLate", "tile", 5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"bg", "tileLow", "keepEarly", "tile5a", "tile5b", "oddLayer",
                                                 "keepLate", "fx", "ui"}));
}

TEST_F(DrawListTest, ShowsOnlyLiveActiveEnabledSprites) {
    Node& scene = stage.sceneRoot();
    Node* hiddenParent = Node::Create("hiddenParent", &scene);
    hiddenParent->localPosition = {100, 0, 0};
    Drawn(hiddenParent, "underHidden", "tile", 0);
    Node* parent = Drawn(&scene, "parent", "tile", 0);
    parent->localPosition = {10, 20, 0};
    parent->localRotation = Rotation::MirrorX();
    Node* child = Drawn(parent, "child", "tile", 1);
    child->localPosition = {3, 0, 0};
    Drawn(&scene, "disabled", "tile", 0)->renderer()->enabled = false;
    Drawn(&scene, "noSprite", "tile", 0)->renderer()->sprite = nullptr;
    Drawn(&scene, "destroyed", "tile", 0)->Destroy();
    Node::Create("plain", &scene);  // no renderer at all

    hiddenParent->SetActive(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"parent", "child"}));
    const auto items = stage.CollectDrawList();
    ExpectNear(items[1].position, {7, 20, 0}, "child under a mirrored parent");
    EXPECT_EQ(items[1].rotation, Rotation::MirrorX());
    EXPECT_EQ(items[1].layer, SortingLayerIndex("tile"));

    hiddenParent->SetActive(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"underHidden", "parent", "child"}));
}

TEST(Stage, FlushFreesDestroyedNodesAndResetKeepsPersistentTree) {
    Stage stage;
    Node* kept = Node::Create("kept", &stage.persistentRoot());
    Node::Create("gone", &stage.persistentRoot())->Destroy();
    Node::Create("level", &stage.sceneRoot());
    stage.FlushDestroyed();
    ASSERT_EQ(stage.persistentRoot().childCount(), 1u);
    EXPECT_EQ(stage.persistentRoot().child(0), kept);

    stage.ResetScene();
    EXPECT_EQ(stage.sceneRoot().childCount(), 0u);
    EXPECT_EQ(stage.persistentRoot().Find("kept"), kept);

    // Destroying a whole root leaves an empty one after the flush.
    Node::Create("level", &stage.sceneRoot());
    stage.sceneRoot().Destroy();
    stage.FlushDestroyed();
    EXPECT_FALSE(stage.sceneRoot().destroyed());
    EXPECT_EQ(stage.sceneRoot().childCount(), 0u);
}

}  // namespace
}  // namespace platform
