#!/usr/bin/env python3
"""Computes, from the generator's rules alone, the first endless room for a few generator states,
and writes what the room must hold: its floor-layer tiles, entities, exits, the advancing gate and
the generator's state after the room. tests/dungeon/golden_room_test.cpp compares the game's rooms
with this file's output, which is kept in tests/fixtures/rooms/first_rooms.txt.

    python3 tests/dungeon/first_rooms.py > tests/fixtures/rooms/first_rooms.txt

The first room of a run: 9 x 11 cells centred on (0, 0), room count 0 (group "A"), no loot, no
shop due, the ratios at their start values."""
import math
import struct

STATES = [2463534242, 7, 12345, 987654321, 4000000000]

MASK = 0xFFFFFFFF


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


class Rng:
    def __init__(self, r):
        self.r = r

    def next(self):
        r = self.r
        r ^= (r << 21) & MASK
        r ^= r >> 3
        r ^= (r << 4) & MASK
        self.r = r
        return r

    def unit(self):
        return self.next() * (1.0 / 4294967295.0)

    def get_float(self, n):
        return f32(self.unit() * n)

    def get_int(self, n):
        return int(self.unit() * n)

    def get_int1(self, n):
        return self.get_int(n) + 1

    def index(self, count):
        return max(0, min(self.get_int(count), count - 1))

    def weighted(self, weights):
        total_sum = f32(0.0)
        for w in weights:
            total_sum = f32(total_sum + w)
        a = self.get_float(total_sum)
        total = f32(0.0)
        for i, w in enumerate(weights):
            if total < a <= f32(total + w):
                return i
            total = f32(total + w)
        return len(weights) - 1


UP, RIGHT, DOWN, LEFT = "UP", "RIGHT", "DOWN", "LEFT"
DIRS = [UP, RIGHT, DOWN, LEFT]
STEP = {UP: (0, -1), RIGHT: (1, 0), DOWN: (0, 1), LEFT: (-1, 0)}

FLOOR_WEIGHTS_A = [0, 20, 17, 1, 2, 2, 2, 1]
WALL_WEIGHTS_A = [0, 1, 1, 1, 1, 2, 2, 2, 2]
THREATS = ["Slime", "Turner", "Skeleton", "Flame", "TurnerTough", "TurnerPush", "Hopper", "Bishop",
           "Spawner", "Turret", "Ghost", "Snake", "SkeletonPush", "BreakableTrap", "Splitter", "Mokujin",
           "King", "TurnerTougher", "Walker", "Puddler", "Shroomer", "SkeletonBomb"]
THREAT_INIT = [2, 1, 0, 0, -1, -2, -3, -4, -5, -5, -6, -7, -8, -11, -4, -10, -9, -12, 0, -13, -8, -10]
THREAT_DECAY = [0, 0, 0, 0, 0, 1, 0, 0, 1.5, 1.5, 1.5, 1, 1, 1.5, 1, 1, 1, 1, 0, 1, 1, 1]
THREAT_MAX = [0, 0, 0, 0, 0, 4, 0, 0, 2, 2, 2, 2, 2, 0, 0, 3, 4, 4, 0, 4, 2, 3]
UTILS = ["Breakable", "Bomb", "Fighter"]
UTIL_INIT = [2, -2, -3]
UTIL_DECAY = [0, 0.5, 1]
WALL_RATIO, THREAT_RATIO, UTIL_RATIO = f32(0.2), f32(0.18), f32(0.12)
# Names the catalogue completes with a drawn number: a look of two, or one of four facings.
VARIANT2 = {"Slime", "Breakable", "BreakableLoot", "BreakableTrap"}
FACING4 = {"Turner", "TurnerTough", "TurnerTougher", "TurnerGold", "TurnerPush"}


def ceil_times(ratio, count):
    return math.ceil(f32(ratio * f32(count)))


def get_item(rng, names, weights, decay=None, counts=None, limits=None):
    a = rng.weighted(weights)
    if decay is not None:
        weights[a] = max(0.0, f32(weights[a] - decay[a]))
    if counts is not None:
        counts[a] += 1
        if limits[a] > 0 and counts[a] >= limits[a]:
            weights[a] = 0.0
    return names[a]


def first_room(state):
    rng = Rng(state)
    w, h = 9, 11
    x, y = -(w // 2), -(h // 2)
    inside = lambda p: x < p[0] < x + w - 1 and y < p[1] < y + h - 1
    dist = lambda a, b: abs(a[0] - b[0]) + abs(a[1] - b[1])

    floor = {}
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            top, bottom, left, right = yy == y, yy == y + h - 1, xx == x, xx == x + w - 1
            if top or bottom or left or right:
                floor[(xx, yy)] = "WallBorder" + ("1" if (top or bottom) and (left or right)
                                                  else "4" if (left or right) else "3")
            else:
                floor[(xx, yy)] = "FloorAProc%d" % rng.weighted(FLOOR_WEIGHTS_A)

    # Two exits on the right, bottom or left side, none on the top.
    dirs = [RIGHT, DOWN, LEFT]
    m = 2
    exits, best, farthest = [], 0, -1
    while len(exits) < m:
        d = dirs[rng.index(len(dirs))]
        if d == UP:
            e = (x + m + rng.get_int(w - 2 * m), y)
        elif d == DOWN:
            e = (x + m + rng.get_int(w - 2 * m), y + h - 1)
        elif d == RIGHT:
            e = (x + w - 1, y + m + rng.get_int(h - 2 * m))
        else:
            e = (x, y + m + rng.get_int(h - 2 * m))
        if dist(e, (0, 0)) > best:
            best, farthest = dist(e, (0, 0)), len(exits)
        exits.append(e)
        dirs.remove(d)

    plan, order = {}, []

    def put(p, v):
        if p not in plan:
            order.append(p)
        plan[p] = v

    for yy in range(y + 1, y + h - 1):
        for xx in range(x + 1, x + w - 1):
            put((xx, yy), "")

    cells = list(order)
    for _ in range(ceil_times(WALL_RATIO, len(cells))):
        c = cells.pop(rng.index(len(cells)))
        put(c, "WallAProc%d" % rng.weighted(WALL_WEIGHTS_A))

    for _ in range(rng.get_int(3)):
        a = rng.get_int1(3)
        b = rng.get_int1(2)
        px = x + rng.get_int1(w - 3 - a)
        py = y + rng.get_int1(h - 3 - b)
        for yy in range(py, py + b + 1):
            for xx in range(px, px + a + 1):
                put((xx, yy), None)

    j = (0, 0)

    def walk_to(p, dest, step_count, cur):
        best_d, kept, kept_dir = float("inf"), p, cur
        for i in range(4):
            d = DIRS[(step_count + i) % 4]
            n = (p[0] + STEP[d][0], p[1] + STEP[d][1])
            if not inside(n):
                continue
            nd = dist(n, dest)
            if nd < best_d or (nd == best_d and d == cur):
                best_d, kept, kept_dir = nd, n, d
        return kept, kept_dir

    for e in exits:
        walker, cur = (0, 0), None
        s = rng.get_int(4)
        i = 0
        while i < 202 and walker != j:
            walker, cur = walk_to(walker, j, s + i, cur)
            put(walker, "X")
            i += 1
        t = s + i
        for k in range(202):
            if dist(walker, e) <= 1:
                break
            walker, cur = walk_to(walker, e, t + k, cur)
            put(walker, "X")

    for yy in range(-2, 3):
        for xx in range(-2, 3):
            put((xx, yy), "X")
    a = rng.index(4)
    for d in (DIRS[a], DIRS[(a + 1) % 4]):
        put((2 * STEP[d][0], 2 * STEP[d][1]), "X")

    free, walls, visited, queue = [], [], {j}, [j]
    while queue:
        c = queue.pop(0)
        for d in DIRS:
            n = (c[0] + STEP[d][0], c[1] + STEP[d][1])
            if plan.get(n) is None or n in visited:
                continue
            visited.add(n)
            if "Wall" not in plan[n]:
                queue.append(n)
                if plan[n] != "X":
                    free.append(n)
            elif x < n[0] < x + w and y < n[1] < y + h:
                walls.append(n)

    def plant(spaces, item):
        if spaces:
            put(spaces.pop(rng.index(len(spaces))), item)

    # Threats: only the two kinds with a positive start weight, so no kinds are dropped.
    weights = [max(v, 0.0) for v in THREAT_INIT]
    counts = [0] * len(THREATS)
    for _ in range(ceil_times(THREAT_RATIO, len(free))):
        plant(free, get_item(rng, THREATS, weights, THREAT_DECAY, counts, THREAT_MAX))
    weights = [max(v, 0.0) for v in UTIL_INIT]
    for _ in range(max(0, ceil_times(UTIL_RATIO, len(free)))):
        plant(free, get_item(rng, UTILS, weights, UTIL_DECAY))

    entities = {}
    for p in order:
        v = plan[p]
        if p not in floor or v == "X":
            continue
        if v is None:
            del floor[p]
        elif "Wall" in v:
            floor[p] = v
        else:
            if v in VARIANT2:
                v += str(rng.get_int1(2))
            elif v in FACING4:
                rng.get_int1(4)
            entities[p] = v
    return floor, entities, exits, farthest, rng.r


def main():
    for state in STATES:
        floor, entities, exits, farthest, after = first_room(state)
        print("state %d" % state)
        for (ex, ey) in exits:
            print("exit %d %d" % (ex, ey))
        print("advance %d" % farthest)
        for (px, py) in sorted(floor, key=lambda p: (p[1], p[0])):
            print("tile %d %d %s" % (px, py, floor[(px, py)]))
        for (px, py) in sorted(entities, key=lambda p: (p[1], p[0])):
            print("entity %d %d %s" % (px, py, entities[(px, py)] or "-"))
        print("after %d" % after)


if __name__ == "__main__":
    main()
