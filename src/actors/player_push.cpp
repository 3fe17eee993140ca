#include "actors/player_push.h"

#include "board/controller.h"
#include "board/map.h"
#include "gfx/anim.h"
#include "gfx/lib.h"

namespace tc {

PlayerPush::PlayerPush(std::string_view name_, int32_t x, int32_t y)
    : Monster(name_, x, y, Race::NONE, Prop::PUSH) {}

void PlayerPush::OnMade() {
    Monster::OnMade();
    if (map && spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &Lib::inst->playerPushScenes, "down", false, 0);
}

void PlayerPush::BeginTurn() {
    const Tile* player = PlayerTile();
    const Dir key = player ? FLIP_DIR[player->dir] : NONE;
    if (!(state == State::SLIDING && CanWalk(key))) {
        // Only onto floor the walk field reaches (the player's own cell is at distance 0).
        dir = key != NONE && map && map->walkDist.Get(pos.Dir(key)) ? key : NONE;
    }
    SetTarget(dir);
    if (key != NONE && anim) anim->SetScene(DIR_TO_STRING[key]);
    const Pos before = pos;
    // A shove moves both; a crush takes the crushed body's cell: either way the statue walks.
    SetMove(dir, !CanWalk(dir));
    SettleMove(before);
    floor = FloorAt(pos);
}

void PlayerPush::SetDanger() {
    const Tile* player = PlayerTile();
    if (!map || !player) return;
    for (Dir d : DIRS) {
        const Pos p = pos.Dir(d);
        if (p.DistTo(player->pos) == 1) map->dangerMap[p] = true;
    }
}

}  // namespace tc
