#include "actors/snake.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "audio/sound_manager.h"
#include "board/map.h"
#include "board/room_plan.h"
#include "core/rng.h"
#include "core/splice.h"
#include "gfx/anim.h"
#include "gfx/lib.h"
#include "platform/log.h"

namespace tc {

namespace {

using Prop = Tile::Prop;

}  // namespace

Snake::Snake(std::string_view name_, int32_t x, int32_t y, Snake* head_) : Actor(name_, x, y, true), head(head_) {
    prop |= Prop::MONSTER | Prop::HEAVY;
    if (!head) body.push_back(this);
}

void Snake::OnMade() {
    if (!map) return;
    map->playerTargets.push_back(this);
    if (!head) map->enemyActors.push_back(this);
    if (spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->snakeScenes, std::nullopt, false, 0);
}

// --- laying out the body ---

Snake* Snake::AddSegment(Pos p) {
    if (head || !map) return nullptr;
    Tile* const* claim = map->reserved.Get(p);
    if (!FloorAt(p) || OccupantAt(p) || (claim && *claim)) return nullptr;
    Snake* s = map->Make<Snake>(id, p.x, p.y, this);
    body.push_back(s);
    return s;
}

void Snake::ParsePath(std::string_view pts) {
    if (head) return;
    const std::vector<Pos> path = Pos::ParsePath(pts);
    if (path.size() < 2) return;
    Pos at = pos;
    bool laying = true;
    for (size_t i = 1; laying && i < path.size(); ++i) {
        const Pos to = path[i];
        if (to == at) continue;
        const Dir d = at.DirTo(to);
        if (d == NONE) break;  // out of line with the last cell laid
        while (at != to) {
            at.Step(d);
            if (!AddSegment(at)) {
                laying = false;
                break;
            }
        }
    }
    // A body cut short by a bad path still shows which end is the head.
    FinishBody();
}

void Snake::RoomInit(const RoomPlan& plan) {
    if (head || !map) return;
    // The body's length is drawn first: n + 2 members, the head included, unless the room runs
    // out of cells to grow into before that.
    const size_t length = size_t(Rng::GetInt(6)) + 2;
    const Map::Layer* entities = nullptr;
    if (auto it = map->layers.find("entity"); it != map->layers.end()) entities = &it->second;
    Snake* end = this;
    while (body.size() < length) {
        const int32_t r = Rng::GetInt(4);
        Snake* grown = nullptr;
        for (int32_t i = 0; i < 4 && !grown; ++i) {
            const Pos c = end->pos.Dir(DIRS[size_t((r + i) % 4)]);
            Tile* const* claim = map->reserved.Get(c);
            if (OccupantAt(c) || (claim && *claim) || plan.Is(c, "X")) continue;
            // Nor onto what the room put there without holding the cell (a flame, a coin); the
            // blank entity of a plain floor is nothing.
            Tile* const* other = entities ? entities->Get(c) : nullptr;
            if (other && *other && (*other)->active && !(*other)->id.empty()) continue;
            const Tile* floor = FloorAt(c);
            if (!floor || !floor->HasProp(Prop::WALKABLE) || floor->HasProp(Prop::WALL)) continue;
            grown = map->Make<Snake>(id, c.x, c.y, this);
            body.push_back(grown);
        }
        if (!grown) break;
        end = grown;
    }
    for (size_t i = 1; i < body.size(); ++i) body[i]->SetSpawn();
    FinishBody();
}

void Snake::FinishBody() {
    for (Snake* s : body) s->UpdateGfx(true, false);
    InitBodyRipple();
}

void Snake::UpdateGfx(bool init, bool promote) {
    if (head) {
        if (anim) anim->SetScene("none");
        return;
    }
    if (init) {
        if (body.size() >= 2) {
            const Dir d = body[1]->pos.DirTo(body[0]->pos);
            if (d == NONE) return;
            dir = d;
        } else {
            dir = DOWN;
        }
    } else if (dir == NONE) {
        return;
    }
    std::string scene(DIR_TO_STRING[dir]);
    if (promote) scene += "Change";
    if (anim) anim->SetScene(scene);
}

void Snake::InitBodyRipple() {
    if (body.size() < 2) return;
    const Anim* neck = body[1]->anim;
    if (!neck || !neck->scene) return;
    const int32_t len = int32_t(neck->scene->frames.size());
    if (len <= 0) return;
    int32_t f = len - 3;
    for (size_t i = 1; i < body.size(); ++i, f -= 2) {
        while (f < 0) f += len;
        if (body[i]->anim) body[i]->anim->frame = f;
    }
}

// --- the turn ---

void Snake::BeginTurn() {
    // A member taken off the board without a hit leaves a gap the one behind closes.
    std::erase_if(body, [this](const Snake* s) { return s != this && !s->active; });

    Chase();
    SetTarget(dir);
    const bool blocked = !CanWalk(dir);
    const Pos before = pos;
    SetMove(dir, blocked);
    // Each segment steps into the cell the member ahead has just left, or bumps toward it.
    for (size_t i = 1; i < body.size(); ++i) {
        Snake* s = body[i];
        s->dir = s->pos.DirTo(body[i - 1]->oldPos);
        s->SetMove(s->dir, blocked);
    }

    if (target && target->team != team) {
        target->Hit(this, false);
        AttackAnim(target);
        state = State::ATTACK;
    } else {
        state = pos == before ? State::IDLE : State::WALK;
    }
    floor = FloorAt(pos);
    for (size_t i = 1; i < body.size(); ++i) {
        body[i]->state = state;
        body[i]->floor = FloorAt(body[i]->pos);
    }
    UpdateGfx(false, false);
}

void Snake::Main() {
    Actor::Main();
    if (head) return;
    for (size_t i = 1; i < body.size(); ++i) body[i]->Main();
}

void Snake::EndTurn() {
    if (head) return;  // a segment is settled by its head
    Actor::EndTurn();
    state = State::IDLE;  // a snake never slides
    // Segments enter their new cells; they keep no turn count and take no cover.
    for (size_t i = 1; i < body.size(); ++i) {
        Snake* s = body[i];
        if (s->pos != s->oldPos) s->FireTriggers(s->pos, true);
        if (s->shadowRender) s->shadowHidden = !s->floor || s->floor->HasProp(Prop::NO_SHADOW);
        s->oldPos = s->pos;
    }
}

void Snake::SetDanger() {
    if (!head) Actor::SetDanger();
}

// --- cutting and killing ---

void Snake::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    // Its text form while it still has its id: a killed tile is "dead".
    const std::string self = ToString();
    if (const Lib* lib = Lib::inst) CreateDebris(lib->snakeDebris.empty() ? nullptr : &lib->snakeDebris);
    SoundManager::QueueDistSound("kill_centipede", DistToPlayer());
    hitKill = true;
    Kill(true);

    if (head) {
        std::vector<Snake*>& chain = head->body;
        auto it = std::find(chain.begin(), chain.end(), this);
        if (it == chain.end()) {
            platform::Log::Line("SNAKE BROKEN " + self, platform::LogLevel::Warning);
            return;
        }
        const int32_t at = int32_t(it - chain.begin());
        chain.erase(it);
        head = nullptr;
        if (size_t(at) < chain.size()) {
            std::vector<Snake*> rest = Splice(chain, at, int32_t(chain.size()) - at);
            rest.front()->Promote(std::move(rest));
        }
    } else if (body.size() > 1) {
        std::vector<Snake*> rest(body.begin() + 1, body.end());
        body = {this};
        rest.front()->Promote(std::move(rest));
    }
}

void Snake::Promote(std::vector<Snake*> newBody) {
    head = nullptr;
    body = std::move(newBody);
    if (body.empty() || body.front() != this) body.insert(body.begin(), this);
    for (size_t i = 1; i < body.size(); ++i) body[i]->head = this;
    if (map) map->enemyActors.push_back(this);
    UpdateGfx(true, true);
    state = State::SPAWN;
    InitBodyRipple();
    SoundManager::QueueDistSound("centipede_upgrade", DistToPlayer());
}

void Snake::ForgetTiles(const TileSet& gone) {
    Actor::ForgetTiles(gone);
    std::erase_if(body, [&](const Snake* s) { return gone.count(s) > 0; });
    if (head && gone.count(head)) head = nullptr;
}

void Snake::Kill(bool pool) {
    if (!active) return;
    if (fadeKill) {
        if (fadeKillTapped_) return;
        fadeKillTapped_ = true;
        if (!head) {
            for (Snake* s : body) {
                if (s == this || s->fadeKillTapped_) continue;
                s->fadeKill = true;
                s->Kill(pool);
            }
        } else if (head->active && !head->fadeKillTapped_) {
            head->fadeKill = true;
            head->Kill(pool);
        }
    }
    Actor::Kill(pool);
}

}  // namespace tc
