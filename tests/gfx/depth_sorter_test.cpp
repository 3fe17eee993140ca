#include "gfx/depth_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "board/tile.h"
#include "engine/process_state.h"
#include "gfx/camera_control.h"
#include "platform/node.h"

namespace tc {
namespace {

using platform::Color;
using platform::Node;
using platform::SpriteRenderer;

class DepthSorterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        CameraControl::ResetClassState();
        board = Node::Create("anchor", &stage.sceneRoot());
    }
    void TearDown() override { ResetProcessState(); }

    // A depth-sorted sprite at local (x, y) on the board, not yet on the sort list.
    DepthSorter* Make(float x, float y, float zPos = 0, Node* parent = nullptr) {
        Node* n = Node::Create("s", parent ? parent : board);
        n->AddRenderer().sprite = &dot;
        n->localPosition = {x, y, 0};
        n->data = std::make_unique<DepthSorter>(n);
        DepthSorter* ds = DepthSorter::Of(n);
        ds->zPos = zPos;
        return ds;
    }
    DepthSorter* Listed(float x, float y, float zPos = 0) {
        DepthSorter* ds = Make(x, y, zPos);
        ds->OnBecameVisible();
        return ds;
    }

    platform::Sprite dot;  // no size: only the pivot counts for visibility
    platform::Stage stage;
    Node* board = nullptr;
};

TEST_F(DepthSorterTest, OrdersByKeyThenOlderOnTopAndWritesDrawOrder) {
    // One cell is 16 high; the player stands at y 100 on the object depth.
    DepthSorter* floorBelow = Listed(8, 84, 0);
    DepthSorter* player = Listed(8, 100, Tile::OBJ_Z);
    DepthSorter* flatHere = Listed(8, 100, Tile::FLAT_Z);
    DepthSorter* monsterBelow = Listed(8, 84, Tile::OBJ_Z);
    DepthSorter* newerTwin = Listed(40, 84, 0);  // made after floorBelow: same key
    DepthSorter* floorHere = Listed(8, 100, 0);

    // Shuffle the list between frames: the result must not depend on where entries sat.
    std::mt19937 gen(7);
    for (int frame = 0; frame < 3; ++frame) {
        std::shuffle(DepthSorter::list.begin(), DepthSorter::list.end(), gen);
        DepthSorter::Sort();
        const std::vector<DepthSorter*> back_to_front{floorHere, flatHere,   player,
                                                      newerTwin, floorBelow, monsterBelow};
        ASSERT_EQ(DepthSorter::list, back_to_front) << "frame " << frame;
        for (size_t i = 0; i < back_to_front.size(); ++i) {
            EXPECT_EQ(back_to_front[i]->index, int(i));
            EXPECT_EQ(back_to_front[i]->r->sortingOrder, int(i));
        }
    }
    // The stage draws by that order: the monster below the player covers it.
    auto draw = stage.CollectDrawList();
    auto at = [&](DepthSorter* ds) {
        return std::find_if(draw.begin(), draw.end(), [&](auto& d) { return d.renderer == ds->r; }) -
               draw.begin();
    };
    EXPECT_LT(at(player), at(monsterBelow));
    EXPECT_LT(at(flatHere), at(player));
    EXPECT_LT(at(newerTwin), at(floorBelow));  // the older one on top

    EXPECT_EQ(player->CompareTo(*player), 0);
    EXPECT_LT(player->CompareTo(*monsterBelow), 0);
    EXPECT_GT(monsterBelow->CompareTo(*player), 0);
    // The comparison reads the position afresh.
    monsterBelow->t->localPosition.y = 120;
    EXPECT_GT(player->CompareTo(*monsterBelow), 0);
}

// Back to front: higher keys first, and at one key the newer entry first.
::testing::AssertionResult InDrawOrder(const std::vector<DepthSorter*>& list) {
    for (size_t i = 1; i < list.size(); ++i) {
        const DepthSorter* a = list[i - 1];
        const DepthSorter* b = list[i];
        if (a->y > b->y || (a->y == b->y && a->itemN > b->itemN)) continue;
        return ::testing::AssertionFailure() << "at " << i << ": key " << a->y << " #" << a->itemN
                                             << " before key " << b->y << " #" << b->itemN;
    }
    return ::testing::AssertionSuccess();
}

// A whole new view at once (shuffled, many ties) and then a frame where a few things moved:
// both come out in the same strict order.
TEST_F(DepthSorterTest, BigShuffleAndSmallChangeSortAlike) {
    std::mt19937 gen(3);
    std::vector<DepthSorter*> made;
    for (int i = 0; i < 400; ++i)
        made.push_back(Listed(0, float(gen() % 40) * 16, (gen() % 2) * Tile::OBJ_Z));
    std::shuffle(DepthSorter::list.begin(), DepthSorter::list.end(), gen);
    DepthSorter::Sort();
    EXPECT_TRUE(InDrawOrder(DepthSorter::list));
    for (int k = 0; k < 5; ++k) made[gen() % made.size()]->t->localPosition.y += 16;
    Listed(0, 320);
    DepthSorter::Sort();
    EXPECT_EQ(DepthSorter::list.size(), 401u);
    EXPECT_TRUE(InDrawOrder(DepthSorter::list));
}

TEST_F(DepthSorterTest, LostOrInactiveEntriesLeaveAtTheNextSort) {
    DepthSorter* a = Listed(0, 30);
    DepthSorter* gone = Listed(0, 20);
    DepthSorter* returned = Listed(0, 10);
    DepthSorter* b = Listed(0, 0);
    gone->t->Destroy();        // freed at the end of the frame, after the sort
    returned->active = false;  // given back without leaving the list
    DepthSorter::Sort();

    EXPECT_EQ(DepthSorter::list, (std::vector<DepthSorter*>{a, b}));
    EXPECT_FALSE(gone->active);
    EXPECT_FALSE(gone->onList);
    EXPECT_FALSE(returned->onList);
    // The survivors keep the places they were sorted to; the lost object sorted last.
    EXPECT_EQ(a->r->sortingOrder, 0);
    EXPECT_EQ(b->r->sortingOrder, 2);

    stage.FlushDestroyed();
    // An object freed outright takes its entry off the list with it.
    a->t->Destroy();
    stage.FlushDestroyed();
    EXPECT_EQ(DepthSorter::list, (std::vector<DepthSorter*>{b}));
    DepthSorter::Sort();
    EXPECT_EQ(b->index, 0);
}

TEST_F(DepthSorterTest, LightsASquareAroundTheSourceOnEachAxis) {
    // The player's cell anchor on a board: (cell + 0.5) * 16 + 0.05.
    const platform::Vec3 source{88.05f, 104.05f, 0};
    DepthSorter::lighting = true;
    DepthSorter::lightSource = source;

    struct Case {
        float dx, dy;
        Color want;
    };
    const Color lit = DepthSorter::LIGHT_COL, ring = DepthSorter::PENUMBRA_COL, dark = DepthSorter::DARK_COL;
    const Case cases[] = {
        {0, 0, lit},     {64, 0, lit},  {-64, 0, lit},  {0, 64, lit},  {0, -64, lit},  {64, 64, lit},
        {-64, -64, lit}, {80, 0, ring}, {-80, 0, ring}, {0, 80, ring}, {0, -80, ring}, {80, -80, ring},
        {64, 80, ring},  {96, 0, dark}, {-96, 0, dark}, {0, 96, dark}, {0, -96, dark}, {96, 64, dark},
    };
    std::vector<DepthSorter*> made;
    for (const Case& c : cases) {
        DepthSorter* ds = Listed(source.x + c.dx, source.y + c.dy);
        ds->r->color = {0.2f, 0.3f, 0.4f, 0.5f};
        made.push_back(ds);
    }
    DepthSorter* locked = Listed(source.x + 96, source.y);
    locked->lockCol = true;
    locked->r->color = {1, 0, 0, 1};

    DepthSorter::Sort();
    for (size_t i = 0; i < made.size(); ++i) {
        const Color got = made[i]->r->color;
        const Color want = cases[i].want;
        EXPECT_EQ(got, Color(want.r, want.g, want.b, 0.5f)) << cases[i].dx << "," << cases[i].dy;
    }
    EXPECT_EQ(locked->r->color, Color(1, 0, 0, 1));

    // The light follows its source.
    DepthSorter::lightSource = {source.x + 96, source.y, 0};
    DepthSorter::Sort();
    EXPECT_EQ(made[0]->r->color, Color(dark.r, dark.g, dark.b, 0.5f));
    EXPECT_EQ(made[13]->r->color, Color(lit.r, lit.g, lit.b, 0.5f));
    EXPECT_EQ(locked->r->color, Color(1, 0, 0, 1));
}

TEST_F(DepthSorterTest, WithoutLightingColoursAreLeftAlone) {
    DepthSorter* ds = Listed(5000, 5000);
    ds->r->color = {0.1f, 0.2f, 0.3f, 0.4f};
    DepthSorter::Sort();
    EXPECT_EQ(ds->r->color, Color(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST_F(DepthSorterTest, VisibilityFollowsTheCameraWithAOneCellMargin) {
    platform::Camera& cam = stage.camera;  // 480 x 852 at size 142: 160 x 284 units
    cam.position = {100, 200, -10};
    // The view is x 20..180, y 58..342; one cell more on every side.
    DepthSorter* centre = Make(100, 200);
    DepthSorter* inMargin = Make(195, 200);
    DepthSorter* pastMargin = Make(197, 200);
    DepthSorter* belowInMargin = Make(100, 42);
    DepthSorter* below = Make(100, 41);
    DepthSorter* disabled = Make(100, 200);
    disabled->r->enabled = false;
    Node* hidden = Node::Create("hidden", board);
    hidden->SetActive(false);
    DepthSorter* underHidden = Make(100, 200, 0, hidden);
    platform::Sprite tall;
    tall.w = 16;
    tall.h = 40;
    DepthSorter* bigOutside = Make(230, 200);  // its 40 high sprite still reaches in
    bigOutside->r->sprite = &tall;
    Node* shifted = Node::Create("shifted", board);
    shifted->localPosition = {-1000, 0, 0};
    DepthSorter* movedAway = Make(100, 200, 0, shifted);
    Node* doubled = Node::Create("doubled", board);
    doubled->localScale = {2, 2, 1};
    DepthSorter* scaledIn = Make(50, 100, 0, doubled);    // at (100, 200) in the world
    DepthSorter* scaledOut = Make(100, 100, 0, doubled);  // at (200, 200)

    DepthSorter::UpdateVisibility(cam);
    const std::set<DepthSorter*> seen(DepthSorter::list.begin(), DepthSorter::list.end());
    EXPECT_EQ(seen, (std::set<DepthSorter*>{centre, inMargin, belowInMargin, bigOutside, scaledIn}));
    for (DepthSorter* ds : {pastMargin, below, disabled, underHidden, movedAway, scaledOut}) {
        EXPECT_FALSE(ds->onList);
    }

    // The camera moves off: they leave; it comes back: they return, once each.
    cam.position = {1000, 1000, -10};
    DepthSorter::UpdateVisibility(cam);
    EXPECT_TRUE(DepthSorter::list.empty());
    EXPECT_FALSE(centre->onList);
    cam.position = {100, 200, -10};
    DepthSorter::UpdateVisibility(cam);
    DepthSorter::UpdateVisibility(cam);
    EXPECT_EQ(DepthSorter::list.size(), 5u);

    // An inactive entry is never listed; a pooled one put straight on the list while off
    // screen leaves it at the next check.
    centre->active = false;
    DepthSorter::RemoveFromList(centre);
    DepthSorter::UpdateVisibility(cam);
    EXPECT_FALSE(centre->onList);
    DepthSorter::list.push_back(pastMargin);
    pastMargin->onList = true;
    DepthSorter::UpdateVisibility(cam);
    EXPECT_FALSE(pastMargin->onList);
    EXPECT_EQ(std::count(DepthSorter::list.begin(), DepthSorter::list.end(), pastMargin), 0);
}

// Many sprites, a wandering camera, sprites made, released, reused and destroyed between
// frames: after each check the list is exactly the set of seen active entries.
TEST_F(DepthSorterTest, ListStaysTheSeenSetThroughChurn) {
    std::mt19937 gen(42);
    std::uniform_real_distribution<float> coord(0, 1024);
    std::vector<DepthSorter*> live;
    for (int i = 0; i < 600; ++i) live.push_back(Make(coord(gen), coord(gen)));

    platform::Camera& cam = stage.camera;
    for (int frame = 0; frame < 120; ++frame) {
        cam.position = {coord(gen), coord(gen), -10};
        for (int k = 0; k < 8; ++k) {
            DepthSorter* ds = live[gen() % live.size()];
            switch (gen() % 4) {
                case 0:  // released to the pool
                    ds->active = false;
                    DepthSorter::RemoveFromList(ds);
                    break;
                case 1:  // taken from the pool: straight onto the list
                    if (!ds->active) {
                        ds->active = true;
                        if (!ds->onList) {
                            DepthSorter::list.push_back(ds);
                            ds->onList = true;
                        }
                    }
                    break;
                case 2:
                    ds->t->localPosition = {coord(gen), coord(gen), 0};
                    break;
                case 3:  // destroyed outright
                    live.erase(std::find(live.begin(), live.end(), ds));
                    ds->t->Destroy();
                    stage.FlushDestroyed();
                    live.push_back(Make(coord(gen), coord(gen)));
                    break;
            }
        }
        DepthSorter::UpdateVisibility(cam);
        DepthSorter::Sort();
        std::set<DepthSorter*> want;
        for (DepthSorter* ds : live) {
            if (ds->active && ds->SeenBy(cam)) want.insert(ds);
        }
        const std::set<DepthSorter*> got(DepthSorter::list.begin(), DepthSorter::list.end());
        ASSERT_EQ(got.size(), DepthSorter::list.size()) << "an entry is listed twice, frame " << frame;
        ASSERT_EQ(got, want) << "frame " << frame;
        ASSERT_TRUE(InDrawOrder(DepthSorter::list)) << "frame " << frame;
        for (DepthSorter* ds : live) ASSERT_EQ(ds->onList, got.count(ds) == 1) << "frame " << frame;
    }
}

}  // namespace
}  // namespace tc
