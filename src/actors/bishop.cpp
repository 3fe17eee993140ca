/*
 * Runs a piece's turn as an instant jump instead of a glide. Chase leaves its choice in pieceDir,
 * SetTarget reads the occupant of that neighbour, and BeginTurn hits it, checks the cell again and
 * moves the piece's entry in `occupied`, so the three must run in that order. EndTurn and the
 * death pause then work from the position and target that BeginTurn left behind. What differs
 * between pieces is read from a shared Design.
 */
#include "actors/bishop.h"

#include <climits>

#include "audio/sound_manager.h"
#include "board/map.h"
#include "gfx/depth_sorter.h"

namespace tc {

namespace {

using Prop = Tile::Prop;
using KDir = KingDirs::KDir;

// The echo on the cell a piece blinks out of sorts above the bodies around it.
constexpr float kEchoZ = 15.5f;
// The length of the death pause.
constexpr int32_t kDeathPauseFrames = 25;

// The diagonals as neighbour directions: each diagonal is the same union of cardinal flags in
// both direction sets.
constexpr std::array<KDir, 4> kDiagonals{KDir(BishopDirs::BDIRS[0]), KDir(BishopDirs::BDIRS[1]),
                                         KDir(BishopDirs::BDIRS[2]), KDir(BishopDirs::BDIRS[3])};

// The design only views kDiagonals and each piece keeps a reference to the design, so both need to
// outlive the pieces, as these namespace-level constants do.
const ChessPiece::Design kBishop{kDiagonals, &Lib::bishopScenes, "bishopEcho", &Lib::bishopDebris, nullptr,
                                 "kill_squid"};

}  // namespace

ChessPiece::ChessPiece(std::string_view name_, int32_t x, int32_t y, const Design& design)
    : Actor(name_, x, y, true), design_(design) {
    prop |= Prop::MONSTER | Prop::HEAVY;
}

void ChessPiece::OnMade() {
    if (!map) return;
    map->enemyActors.push_back(this);
    map->playerTargets.push_back(this);
    if (spriteRender && Lib::inst)
        anim = map->AddAnim(spriteRender, depthSorter, &(Lib::inst->*design_.scenes), "idle", false, 0);
}

void ChessPiece::Chase() {
    int32_t best = INT32_MAX;
    KDir choice = KingDirs::NONE;
    const int32_t n = int32_t(design_.dirs.size());
    if (map && n > 0) {
        // The start index moves on by one each turn, so no direction is favoured for good. The
        // second modulo keeps it in range for a negative count: with n = 4, -1 gives -1, then 3.
        const int32_t turn = ((turnCount % n) + n) % n;
        for (int32_t i = 0; i < n; ++i) {
            const KDir d = design_.dirs[size_t((i + turn) % n)];
            const Pos p = pos.KDir(d);
            if (!FloorAt(p)) continue;
            const int32_t* w = map->walkDist.Get(p);
            if (!w) continue;
            if (Tile* const* r = map->reserved.Get(p); r && *r) continue;
            if (const Tile* occ = OccupantAt(p); occ && occ->team == team) continue;
            // pieceDir still holds the last choice here. With distances 3 and 3, the first one
            // tried wins unless the second is the direction chosen last time, which then replaces
            // it.
            if (*w < best || (*w == best && d == pieceDir)) {
                choice = d;
                best = *w;
            }
        }
    }
    pieceDir = choice;
}

bool ChessPiece::SetTarget(Dir /*d*/) {
    target = pieceDir == KingDirs::NONE ? nullptr : OccupantAt(pos.KDir(pieceDir));
    // Dropping the target doesn't free the cell: the occupant goes unhit, and BeginTurn finds it
    // there and stays put with NOPE.
    if (target && (target->HasProp(Prop::ENEMY_IGNORE) || target->HasProp(Prop::PUSH))) target = nullptr;
    return target == nullptr;
}

void ChessPiece::BeginTurn() {
    Chase();
    SetTarget(dir);
    if (pieceDir != KingDirs::NONE) {
        const Pos to = pos.KDir(pieceDir);
        // The player or a friend standing there dies and leaves the cell.
        if (target && target->team != team) target->Hit(this, true);
        // Looked up afresh, because the hit above may have emptied the cell.
        if (const Tile* occ = OccupantAt(to); occ && occ != this) {
            // Something its rules ignore (or a body that outlived the hit) still holds the cell:
            // the piece stays, so a cell never holds two bodies.
            state = State::NOPE;
        } else {
            state = State::BLINK;
            if (spawnGfx) {
                spawnGfx->Release();
                spawnGfx.reset();
            }
            oldPos = pos;
            yPos = spriteObj ? spriteObj->localPosition.y : 0;
            // Must come before pos changes, since ToPoint(NONE) places the echo on the cell being
            // left.
            if (Lib::inst)
                map->TempAnim(ToPoint(NONE), design_.echo, &(Lib::inst->*design_.scenes), "out", 0, true, kEchoZ,
                              "tile");
            // Erases the entry only if it is this piece's own, so another body's claim on the cell
            // survives.
            if (OccupantAt(pos) == this) map->occupied.erase(pos);
            FireTriggers(pos, false);
            pos.KStep(pieceDir);
            map->occupied[pos] = this;
            if (spriteObj) spriteObj->localPosition = ToPoint(NONE);
            if (shadowRender && shadowRender->node) shadowRender->node->localPosition = ToPoint(NONE);
            if (anim) anim->SetScene("in", true);
        }
    }
    floor = FloorAt(pos);
}

void ChessPiece::EndTurn() {
    Actor::EndTurn();
    state = State::IDLE;
}

void ChessPiece::PlayerDeathPauseBegin() {
    // The target is only compared by address, so this works even after BeginTurn has killed it.
    if (anim && target && target == PlayerTile()) anim->DelayScene(kDeathPauseFrames, "in", true);
}

void ChessPiece::SetDanger() {
    if (!map) return;
    for (KDir d : design_.dirs) {
        const Pos p = pos.KDir(d);
        const Tile* f = FloorAt(p);
        // A neighbour with no floor tile is still marked; only cover and fog are left out.
        if (f && (f->HasProp(Prop::STEALTH) || f->HasProp(Prop::FOG))) continue;
        map->dangerMap[p] = true;
    }
}

void ChessPiece::Hit(Tile* /*source*/, bool /*fatal*/) {
    if (!active) return;
    hitKill = true;
    if (const Lib* lib = Lib::inst) {
        const Lib::Sprites& debris = lib->*design_.debris;
        const Lib::Sprites none;
        CreateDebris(debris.empty() ? nullptr : &debris, design_.setDebris ? lib->*design_.setDebris : none);
    }
    SoundManager::QueueDistSound(design_.deathSound, DistToPlayer());
    Kill(true);
}

Bishop::Bishop(std::string_view name_, int32_t x, int32_t y) : ChessPiece(name_, x, y, kBishop) {}

}  // namespace tc
