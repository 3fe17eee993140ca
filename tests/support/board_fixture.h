#pragma once
// A board built in code for the tests of board objects: a controller on an empty stage, a library
// whose sprites are told apart by name, and a map laid out from a picture of rows. The actor
// game's own wiring is installed for each test and whatever the test changed in it is put back
// after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actors/actor.h"
#include "actors/monster.h"
#include "actors/player.h"
#include "audio/sound_manager.h"
#include "board/catalogue.h"
#include "board/map.h"
#include "engine/game_controller.h"
#include "engine/process_state.h"
#include "engine/wiring.h"
#include "gfx/gfx.h"
#include "gfx/lib.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"

namespace testsupport {

class BoardFixture : public ::testing::Test {
    // First member: the game's wiring for the test, the previous one back after it.
    tc::WiringGuard wiring_;

  protected:
    using Dir = tc::Tile::Dir;
    using Pos = tc::Pos;
    using Prop = tc::Tile::Prop;

    void SetUp() override {
        tc::ResetProcessState();
        tc::Map::ResetClassState();
        platform::Log::SetEcho(false);
        tc::Player::inputSource = &input;
        tc::Player::swipeSource = &swipe;

        lib.texTest = Art("texTest");
        lib.blank = Art("blank");
        lib.shadow = Art("shadow");
        lib.particle = Art("particle");
        for (auto* list :
             {&lib.playerUp, &lib.playerDown, &lib.playerLeft, &lib.playerSurprise, &lib.skeleton,
              &lib.skeletonBomb, &lib.slimeIdle, &lib.slimeAttack, &lib.dangerCross, &lib.dangerCrossOutline,
              &lib.respawnMarker, &lib.friendBalloon, &lib.floors, &lib.walls})
            list->push_back(Art("art"));
        lib.skeletonDebris = {Art("skeletonDebris")};
        lib.slimeDebris = {Art("slimeDebris")};
        lib.goldDebris = {Art("goldDebris")};
        lib.stoneDebris = {Art("stoneDebris")};
        lib.playerDebris = {Art("playerDebris")};
        tc::Lib::Init(&lib);
        gc = std::make_unique<tc::GameController>(stage);
    }

    void TearDown() override {
        gc.reset();
        tc::ResetProcessState();
        tc::Map::ResetClassState();
    }

    const platform::Sprite* Art(const std::string& name) {
        art_.emplace_back();
        art_.back().name = name;
        return &art_.back();
    }

    tc::Map& map() { return *gc->map; }

    // Lays a board from rows of cells: '#' a wall, '.' a floor, ' ' nothing at all, 'o' a floor
    // with oil, 's' a floor with stealth cover, 'f' a floor with fog.
    void Board(const std::vector<std::string>& rows) {
        const int32_t h = int32_t(rows.size());
        int32_t w = 0;
        for (const std::string& r : rows) w = std::max(w, int32_t(r.size()));
        gc->map = std::make_unique<tc::Map>(w, h);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < int32_t(rows[size_t(y)].size()); ++x) {
                const char c = rows[size_t(y)][size_t(x)];
                if (c == ' ') continue;
                tc::Tile* t = tc::CreateTile(c == '#' ? "Wall" : "Floor", x, y, "tile");
                map().tiles[Pos(x, y)] = t;
                if (c == 'o') t->SetOil(1);
                if (c == 's') t->SetStealth(nullptr);
                if (c == 'f') t->SetFog();
            }
        }
    }

    // The player on cell p, as the controller's player.
    tc::Player* MakePlayer(Pos p, Dir facing = tc::Tile::DOWN) {
        tc::Player* pl = map().Make<tc::Player>("Player", p.x, p.y, facing);
        gc->player = pl;
        return pl;
    }
    // A kind made through the catalogue, as a level would make it ("Skeleton", "Slime2").
    template <typename T = tc::Tile>
    T* Entity(std::string_view name, Pos p) {
        tc::Tile* t = tc::CreateTile(name, p.x, p.y, "entity");
        return dynamic_cast<T*>(t);
    }

    // The walk-distance field the enemies read, as the controller fills it.
    void FloodForEnemies() { map().FillWalkDist(map().enemyTargets, Prop::MONSTER); }

    // One enemy half-turn for the given actors, nearest first as the controller orders it: the
    // field toward the player, every BeginTurn, three frames, every EndTurn.
    void EnemyTurn(std::vector<tc::Actor*> list) {
        FloodForEnemies();
        tc::Actor::ActorSorter::target = gc->player->pos;
        std::sort(list.begin(), list.end(), map().actorSort);
        for (size_t i = list.size(); i-- > 0;) {
            list[i]->BeginTurn();
            if (list[i]->state != tc::Actor::State::NOPE) list[i]->actionTaken = gc->actionCount;
        }
        for (int32_t f = tc::Actor::MOVE_FRAMES; f >= 1; --f) {
            gc->moveCount = f;
            for (size_t i = list.size(); i-- > 0;) list[i]->Main();
        }
        for (size_t i = list.size(); i-- > 0;) list[i]->EndTurn();
        ++gc->actionCount;
    }
    // Debris pieces of the given sprite now flying, or of any when sprite is empty.
    int32_t DebrisOf(const std::string& sprite) const {
        int32_t n = 0;
        for (const auto& g : gc->gfxs)
            if (auto* d = dynamic_cast<tc::DebrisGfx*>(g.get());
                d && (sprite.empty() || d->renderer->sprite->name == sprite))
                ++n;
        return n;
    }

    // One animation phase of a list of actors: three frames of Main, then EndTurn.
    void PlayPhase(std::initializer_list<tc::Actor*> actors) {
        for (int32_t f = tc::Actor::MOVE_FRAMES; f >= 1; --f) {
            gc->moveCount = f;
            for (tc::Actor* a : actors) a->Main();
        }
        for (tc::Actor* a : actors) a->EndTurn();
    }

    // One frame of input holding key and the player's turn as the controller runs it, then a
    // frame with the keys up so the next call is a fresh press. False when the key gave no input.
    bool PlayerStep(tc::Player* p, platform::Key key) {
        using platform::Key;
        input.BeginFrame();
        for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) input.SetKey(k, k == key);
        p->LoadInput();
        if (p->input == tc::Tile::NONE) return false;
        p->BeginTurn();
        PlayPhase({p});
        ++gc->actionCount;
        input.BeginFrame();
        for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) input.SetKey(k, false);
        p->LoadInput();
        return true;
    }

    // The names of the sounds asked for so far, in order.
    std::vector<std::string> SoundNames() const {
        std::vector<std::string> out;
        for (const auto& r : tc::SoundManager::requests) out.push_back(r.name);
        return out;
    }
    bool Asked(std::string_view name) const {
        for (const auto& r : tc::SoundManager::requests)
            if (r.name == name) return true;
        return false;
    }
    // Sprite objects of the board whose name begins with prefix.
    int32_t CountSprites(std::string_view prefix) const {
        int32_t n = 0;
        Count(gc->anchor, prefix, n);
        return n;
    }

    tc::Lib lib;
    platform::Stage stage;
    std::unique_ptr<tc::GameController> gc;
    platform::Input input;
    tc::Tile::Dir swipe = tc::Tile::NONE;

  private:
    static void Count(const platform::Node* n, std::string_view prefix, int32_t& out) {
        if (!n) return;
        for (const auto& c : n->children()) {
            if (!c->destroyed() && c->activeSelf() && c->name().rfind(prefix, 0) == 0) ++out;
            Count(c.get(), prefix, out);
        }
    }

    std::deque<platform::Sprite> art_;
};

}  // namespace testsupport
