#!/usr/bin/env python3
"""Draws the front-end art and writes it as sprite text.

The letters, digits and icons are drawn by hand below as small bitmaps; the backdrops, panels,
buttons and the two movies are composed from them with a few drawing helpers, so that a change
of the font shows up in every button and in the logo at once.

Run from the repository root:  python3 docs/ui/ui_art.py
It rewrites assets/sprites/fonts.px, assets/sprites/ui.px and assets/sprites/ui_movies.px.
"""
import math
import random

# ---------------------------------------------------------------------------------------------
# Canvas: a grid of palette characters, '.' is transparent.


class C:
    def __init__(self, w, h, fill='.'):
        self.w, self.h = w, h
        self.p = [[fill] * w for _ in range(h)]

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.p[y][x]
        return '.'

    def put(self, x, y, ch):
        if 0 <= x < self.w and 0 <= y < self.h and ch is not None:
            self.p[y][x] = ch

    def rect(self, x0, y0, x1, y1, ch):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, ch)

    def hline(self, x0, x1, y, ch):
        self.rect(x0, y, x1, y, ch)

    def vline(self, x, y0, y1, ch):
        self.rect(x, y0, x, y1, ch)

    def blit(self, src, x, y, mapping=None):
        for yy in range(src.h):
            for xx in range(src.w):
                ch = src.p[yy][xx]
                if ch != '.':
                    if mapping:
                        ch = mapping.get(ch, ch)
                    self.put(x + xx, y + yy, ch)

    def copy(self):
        c = C(self.w, self.h)
        c.p = [row[:] for row in self.p]
        return c

    def outline(self, ch, corners=False, over='.'):
        src = self.copy()
        nb = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if corners:
            nb += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for y in range(self.h):
            for x in range(self.w):
                if src.p[y][x] != over:
                    continue
                for dx, dy in nb:
                    q = src.get(x + dx, y + dy)
                    if q != '.' and q != over:
                        self.p[y][x] = ch
                        break

    def line(self, x0, y0, x1, y1, ch):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), ch)

    def rows(self):
        return [''.join(r) for r in self.p]


BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dith(x, y, level):
    """True where an ordered dither of density level (0..1) sets a pixel."""
    return (BAYER[y % 4][x % 4] + 0.5) / 16.0 < level


def bitmap(rows, on='@'):
    c = C(max(len(r) for r in rows), len(rows))
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            if ch == '#':
                c.p[y][x] = on
    return c


# ---------------------------------------------------------------------------------------------
# The letters: capitals 7 high, most 5 wide.

G = {}


def glyphs(text):
    blocks = text.strip('\n').split('\n\n')
    for b in blocks:
        lines = b.split('\n')
        G[lines[0].strip()] = lines[1:]


glyphs('''
a
.###.
#...#
#...#
#####
#...#
#...#
#...#

b
####.
#...#
#...#
####.
#...#
#...#
####.

c
.###.
#...#
#....
#....
#....
#...#
.###.

d
####.
#...#
#...#
#...#
#...#
#...#
####.

e
#####
#....
#....
####.
#....
#....
#####

f
#####
#....
#....
####.
#....
#....
#....

g
.###.
#...#
#....
#.###
#...#
#...#
.####

h
#...#
#...#
#...#
#####
#...#
#...#
#...#

i
###
.#.
.#.
.#.
.#.
.#.
###

j
..###
...#.
...#.
...#.
#..#.
#..#.
.##..

k
#...#
#..#.
#.#..
##...
#.#..
#..#.
#...#

l
#...
#...
#...
#...
#...
#...
####

m
#.....#
##...##
#.#.#.#
#..#..#
#.....#
#.....#
#.....#

n
#...#
##..#
#.#.#
#..##
#...#
#...#
#...#

o
.###.
#...#
#...#
#...#
#...#
#...#
.###.

p
####.
#...#
#...#
####.
#....
#....
#....

q
.###.
#...#
#...#
#...#
#.#.#
#..#.
.##.#

r
####.
#...#
#...#
####.
#.#..
#..#.
#...#

s
.####
#....
#....
.###.
....#
....#
####.

t
#####
..#..
..#..
..#..
..#..
..#..
..#..

u
#...#
#...#
#...#
#...#
#...#
#...#
.###.

v
#...#
#...#
#...#
#...#
.#.#.
.#.#.
..#..

w
#.....#
#.....#
#.....#
#..#..#
#.#.#.#
##...##
#.....#

x
#...#
#...#
.#.#.
..#..
.#.#.
#...#
#...#

y
#...#
#...#
.#.#.
..#..
..#..
..#..
..#..

z
#####
....#
...#.
..#..
.#...
#....
#####

0
.###.
#...#
#..##
#.#.#
##..#
#...#
.###.

1
.#.
##.
.#.
.#.
.#.
.#.
###

2
.###.
#...#
....#
...#.
..#..
.#...
#####

3
####.
....#
....#
.###.
....#
....#
####.

4
...#.
..##.
.#.#.
#..#.
#####
...#.
...#.

5
#####
#....
####.
....#
....#
#...#
.###.

6
.###.
#....
#....
####.
#...#
#...#
.###.

7
#####
....#
...#.
..#..
.#...
.#...
.#...

8
.###.
#...#
#...#
.###.
#...#
#...#
.###.

9
.###.
#...#
#...#
.####
....#
....#
.###.

.
.
.
.
.
.
.
#

pound
..##.
.#..#
.#...
###..
.#...
.#...
#####

dollar
..#..
.####
#.#..
.###.
..#.#
####.
..#..

euro
..###
.#...
####.
.#...
####.
.#...
..###

%
##..#
##.#.
...#.
..#..
.#...
.#.##
#..##

?
.###.
#...#
....#
...#.
..#..
.....
..#..

!
#
#
#
#
#
.
#

,
..
..
..
..
..
.#
#.

@
.###.
#...#
#.###
#.#.#
#.##.
#....
.###.

'
#
#
.
.
.
.
.

"
#.#
#.#
...
...
...
...
...

backslash
#....
#....
.#...
..#..
...#.
....#
....#

-
....
....
....
####
....
....
....

+
.....
..#..
..#..
#####
..#..
..#..
.....

(
.#
#.
#.
#.
#.
#.
.#

)
#.
.#
.#
.#
.#
.#
#.

=
....
....
####
....
####
....
....

/
....#
....#
...#.
..#..
.#...
#....
#....

:
.
.
#
.
.
#
.
''')

FONT_ORDER = [chr(ord('a') + i) for i in range(26)] + [str(i) for i in range(10)] + \
    ['.', 'pound', 'dollar', 'euro']
SMALL_ORDER = [chr(ord('a') + i) for i in range(26)] + [None, None] + [str(i) for i in range(10)] + \
    ['%', '?', '!', '.', ',', '@', "'", '"', 'backslash', '-', '+', '(', ')', '=', '/']


def glyph(ch, on='@', bold=False):
    b = bitmap(G[ch], on)
    if bold:
        c = C(b.w + 1, b.h)
        for y in range(b.h):
            for x in range(b.w):
                if b.p[y][x] != '.':
                    c.put(x, y, on)
                    c.put(x + 1, y, on)
        return c
    return b


def scale(src, sx, sy):
    c = C(src.w * sx, src.h * sy)
    for y in range(c.h):
        for x in range(c.w):
            c.p[y][x] = src.p[y // sy][x // sx]
    return c


def text_canvas(s, on='@', bold=False, track=1, space=3, sx=1, sy=1):
    """The text as a canvas of exactly its own size."""
    parts = []
    for ch in s.lower():
        if ch == ' ':
            parts.append(None)
        else:
            parts.append(scale(glyph(ch, on, bold), sx, sy))
    w = 0
    prev_glyph = False
    for g in parts:
        if g is None:
            w += space * sx
            prev_glyph = False
        else:
            if prev_glyph:
                w += track * sx
            w += g.w
            prev_glyph = True
    c = C(w, 7 * sy)
    x = 0
    prev_glyph = False
    for g in parts:
        if g is None:
            x += space * sx
            prev_glyph = False
        else:
            if prev_glyph:
                x += track * sx
            c.blit(g, x, 0)
            x += g.w
            prev_glyph = True
    return c


def squash5(ch):
    """The 7-high glyph as a 5-high one (rows 1 and 5 dropped), for the smallest print."""
    rows = G[ch]
    return [rows[i] for i in (0, 2, 3, 4, 6)]


def tiny_text(s, on):
    parts = []
    for ch in s.lower():
        if ch == ' ':
            parts.append(None)
        else:
            parts.append(bitmap(squash5(ch), on))
    w = sum(3 if g is None else g.w + 1 for g in parts) - 1
    c = C(w, 5)
    x = 0
    for g in parts:
        if g is None:
            x += 3
        else:
            c.blit(g, x, 0)
            x += g.w + 1
    return c


def shade_rows(c, ramp, on='@'):
    """Recolours the art by rows: ramp[i] for the i-th band of the height, top to bottom."""
    out = c.copy()
    for y in range(c.h):
        k = min(len(ramp) - 1, y * len(ramp) // c.h)
        for x in range(c.w):
            if c.p[y][x] == on:
                out.p[y][x] = ramp[k]
    return out


def centered(dst, src, cx, y):
    dst.blit(src, cx - src.w // 2, y)


# ---------------------------------------------------------------------------------------------
# Output.


REVIEW = []  # (name, frames, palette) of everything drawn, for the review sheet


class Out:
    def __init__(self, path, header):
        self.path = path
        self.lines = [('; ' + l).rstrip() for l in header.strip('\n').split('\n')]

    def raw(self, text=''):
        self.lines.extend(text.split('\n') if text else [''])

    def comment(self, text):
        self.lines.append('')
        for l in text.strip('\n').split('\n'):
            self.lines.append(('; ' + l).rstrip())

    def sprite(self, name, frames, opts='', per_band=None):
        w, h = frames[0].w, frames[0].h
        for f in frames:
            assert (f.w, f.h) == (w, h), (name, f.w, f.h, w, h)
        if per_band is None:
            per_band = max(1, min(len(frames), 200 // (w + 1)))
        REVIEW.append((name, frames, 'ui'))
        self.lines.append(f'sprite {name} {w}x{h}' + (f' {opts}' if opts else ''))
        for b in range(0, len(frames), per_band):
            band = frames[b:b + per_band]
            for y in range(h):
                self.lines.append(' '.join(''.join(f.p[y]) for f in band))
        self.lines.append('')

    def let(self, text):
        self.lines.append('let ' + text)

    def write(self):
        open(self.path, 'w').write('\n'.join(self.lines).rstrip('\n') + '\n')


PALETTE = '''
; The front end's colours: every colour of master (stone, gold, fire, bone, iron, ...) and the
; night sky, the torch-warmed stone and the greys of a disabled control.
palette ui : master
N #06050b   night, deepest
O #0d1024   night sky
U #161b38   night sky, lower
V #222a52   night sky at the horizon
E #38447a   moonlit cloud
4 #2a211f   torch-warmed stone, shaded
5 #463430   torch-warmed stone
C #6a4c3e   torch-warmed stone, lit
L #4a4852   disabled, shaded
M #6e6c78   disabled
D #9a98a4   disabled, lit
S #ffffff   glint
% #ffffff   digit face, middle
& #ffffff   digit face, bottom

; The gold digits: the same drawings read through gold.
palette uiGold : ui
@ #fff4a8
% #f4c43c
& #c88a1e
k #3a1e06
'''


# ---------------------------------------------------------------------------------------------
# fonts.px

def make_fonts():
    o = Out('assets/sprites/fonts.px', '''
The bitmap fonts and digit sets of the front end.

font        the text font: capitals 7 high, most 5 wide (i, l, 1 and . narrower; m and w 7 wide),
            in this order: a..z, 0..9, ".", pound, dollar, euro. White, tinted by the code. Each
            glyph is cut from fontSheet to its own width, so the text sets proportionally.
fontSmall   the world-space font: the same letters made bold in 8x8 cells, a..z, two unused
            cells, 0..9, then % ? ! . , @ ' " backslash - + ( ) = /
digitsLarge the room score's digits, 9x13, white with a dark outline; digitsSmall 7x9 the same
            at the font's size. The gold sets read the same drawings through uiGold.''')
    o.raw()
    o.raw('use ui')
    o.comment('The text font. Every glyph sits at the left of a 7x7 cell; font cuts each to its width.')
    cells = []
    widths = []
    for ch in FONT_ORDER:
        g = glyph(ch)
        c = C(7, 7)
        c.blit(g, 0, 0)
        cells.append(c)
        widths.append(g.w)
    o.sprite('fontSheet', cells, 'pivot=center', per_band=20)
    parts = [f'(crop fontSheet[{i}] 0 0 {w} 7)' for i, w in enumerate(widths)]
    o.let('font = ' + ' + '.join(parts) + ' pivot=center')
    REVIEW.append(('font', [glyph(ch) for ch in FONT_ORDER], 'ui'))

    o.comment('The world-space font: bold letters in 8x8 cells (26 and 27 are unused and empty).')
    cells = []
    for ch in SMALL_ORDER:
        c = C(8, 8)
        if ch is not None:
            g = glyph(ch, bold=True)
            c.blit(g, (8 - g.w) // 2, 0)
        cells.append(c)
    o.sprite('fontSmall', cells, 'pivot=center', per_band=20)

    # Large digits: 7x11 bold drawings in a 9x13 cell with a one-pixel outline. The face is
    # '@' on top, '%' in the middle and '&' at the bottom so that a palette can shade it.
    big = {
        '0': ['.#####.', '##...##', '##...##', '##..###', '##.####', '####.##', '###..##', '##...##',
              '##...##', '##...##', '.#####.'],
        '1': ['...##..', '..###..', '.####..', '...##..', '...##..', '...##..', '...##..', '...##..',
              '...##..', '...##..', '.######'],
        '2': ['.#####.', '##...##', '.....##', '.....##', '....##.', '...##..', '..##...', '.##....',
              '##.....', '##.....', '#######'],
        '3': ['######.', '.....##', '.....##', '.....##', '..####.', '.....##', '.....##', '.....##',
              '.....##', '##...##', '.#####.'],
        '4': ['....##.', '...###.', '..####.', '.##.##.', '##..##.', '##..##.', '#######', '....##.',
              '....##.', '....##.', '....##.'],
        '5': ['#######', '##.....', '##.....', '######.', '.....##', '.....##', '.....##', '.....##',
              '.....##', '##...##', '.#####.'],
        '6': ['..####.', '.##....', '##.....', '##.....', '######.', '##...##', '##...##', '##...##',
              '##...##', '##...##', '.#####.'],
        '7': ['#######', '.....##', '.....##', '....##.', '....##.', '...##..', '...##..', '..##...',
              '..##...', '..##...', '..##...'],
        '8': ['.#####.', '##...##', '##...##', '##...##', '.#####.', '##...##', '##...##', '##...##',
              '##...##', '##...##', '.#####.'],
        '9': ['.#####.', '##...##', '##...##', '##...##', '##...##', '.######', '.....##', '.....##',
              '.....##', '....##.', '.####..'],
    }
    frames = []
    for d in '0123456789':
        c = C(9, 13)
        c.blit(shade_rows(bitmap(big[d]), '@@@@%%%%&&&'), 1, 1)
        c.outline('k', corners=True)
        frames.append(c)
    o.comment('The large digits (room score, titles): white faces with a dark outline.')
    o.sprite('digitsLarge', frames, 'pivot=center')
    frames = []
    for d in '0123456789':
        c = C(7, 9)
        g = glyph(d)
        c.blit(shade_rows(g, '@@%%%&&'), 1 + (5 - g.w) // 2, 1)
        c.outline('k', corners=True)
        frames.append(c)
    o.comment('The small digits (level buttons, charges, prices): the font\'s digits, outlined.')
    o.sprite('digitsSmall', frames, 'pivot=center')
    o.comment('''The room score's digit sets, and the gold ones of a run that used a continue; the
continue price digits are the small gold set.''')
    o.let('roomScore = digitsLarge')
    o.let('roomScoreGold = swap digitsLarge uiGold')
    o.let('roomScoreDigitsGold = swap digitsLarge uiGold')
    o.let('roomScoreDigitsGoldSmall = swap digitsSmall uiGold')
    o.let('coinsContinueDigits = swap digitsSmall uiGold')
    o.write()


# ---------------------------------------------------------------------------------------------
# Shared pieces.

def stone_wall(w, h, seed, warm=None, dim=0.0, brick=(16, 8)):
    """A brick wall in the dungeon's ramp. warm(x, y) -> 0..1 torch light; dim darkens."""
    rnd = random.Random(seed)
    c = C(w, h, 'm')
    bw, bh = brick
    ramp_cool = ['k', 'd', 's', 'm', 'l', 'h']
    ramp_warm = ['k', '4', '5', 'C', 'o', 'f']
    tones = {}
    shade = {}
    for y in range(h):
        row = y // bh
        off = (bw // 2) if row % 2 else 0
        for x in range(w):
            col = (x + off) // bw
            key = (row, col)
            if key not in tones:
                tones[key] = rnd.choice([2, 3, 3, 3, 4])
            t = tones[key]
            lx = (x + off) % bw
            ly = y % bh
            if ly == bh - 1 or lx == bw - 1:
                v = 1  # mortar
            elif ly == 0:
                v = min(t + 1, 5)  # lit top edge of a brick
            elif ly == bh - 2:
                v = max(t - 1, 2)
            else:
                v = t
                if rnd.random() < 0.04:
                    v = max(v - 1, 1)  # pits and chips
            light = warm(x, y) if warm else 0.0
            dark = dim(x, y) if callable(dim) else dim
            if (row, col) not in shade:
                shade[(row, col)] = rnd.random()
            # darkness takes whole bricks down a step first, then dithers the rest
            if v > 1 and shade[(row, col)] < dark:
                v -= 1
            if v > 1 and dith(x, y, (dark - 0.6) * 1.5):
                v -= 1
            if light > 0 and v > 1 and dith(x, y, light):
                ch = ramp_warm[min(v + (1 if light > 0.75 and v >= 3 else 0), 5) if light > 0.5 else v]
            else:
                ch = ramp_cool[v]
            c.p[y][x] = ch
    return c


def torch(c, x, y, phase):
    """A wall torch: iron sconce, wooden handle, the flame (3 looks by phase). x is its centre,
    y the top of the flame."""
    flames = [
        ['..f..', '.fFf.', '.fef.', 'Ffeff', 'Ffeef', '.Fff.'],
        ['.f...', '.ff..', 'fFef.', 'Ffeff', 'Ffeef', '.FfF.'],
        ['...f.', '..ff.', '.fefF', 'ffeff', 'Ffeef', '.fFF.'],
    ]
    fl = flames[phase % 3]
    for yy, row in enumerate(fl):
        for xx, ch in enumerate(row):
            if ch != '.':
                c.put(x - 2 + xx, y + yy, ch)
    c.rect(x - 2, y + 6, x + 2, y + 6, 'J')
    c.rect(x - 1, y + 7, x + 1, y + 7, 'I')
    c.rect(x - 1, y + 8, x + 1, y + 12, 'w')
    c.vline(x - 1, y + 8, y + 12, 'W')
    c.rect(x - 2, y + 13, x + 2, y + 13, 'J')
    c.put(x, y + 14, 'J')


def glow(c, cx, cy, radius, chars, strength=1.0, only=None):
    """Warm light dithered over art: pixels within radius may be swapped to chars[ch]."""
    for y in range(max(0, cy - radius), min(c.h, cy + radius + 1)):
        for x in range(max(0, cx - radius), min(c.w, cx + radius + 1)):
            d = math.hypot(x - cx, (y - cy) * 1.1) / radius
            if d >= 1:
                continue
            ch = c.p[y][x]
            if ch in chars and dith(x, y, (1 - d) * strength):
                c.p[y][x] = chars[ch]


WARM = {'k': '4', 'd': '4', 's': '5', 'm': '5', 'l': 'C', 'h': 'C', 'H': 'o', '4': '5', '5': 'C', 'C': 'o'}
WARM_SOFT = {'k': 'd', 'd': '4', 's': '4', 'm': '5', 'l': '5', 'h': 'C', 'H': 'C'}


def panel(w, h, face='m', lip=2, pressed=False, trim='l', dark='s', edge='k'):
    """A raised stone slab: outline, lit top edge, shaded bottom lip. Pressed: the face sits
    one pixel lower on a thinner lip."""
    c = C(w, h)
    top = 1 if pressed else 0
    bottom = h - 1
    c.rect(1, top, w - 2, bottom, edge)
    c.rect(0, top + 1, w - 1, bottom - 1, edge)
    # lip
    lip_h = lip - 1 if pressed else lip
    face_bottom = bottom - 1 - lip_h
    c.rect(1, face_bottom + 1, w - 2, bottom - 1, dark)
    c.hline(2, w - 3, bottom - 1, 'd')
    # face
    c.rect(1, top + 1, w - 2, face_bottom, face)
    c.hline(2, w - 3, top + 1, trim)
    c.vline(1, top + 2, face_bottom - 1, trim)
    c.hline(2, w - 3, face_bottom, dark if not pressed else face)
    c.put(1, top + 1, edge)
    c.put(w - 2, top + 1, edge)
    c.put(1, bottom - 1, edge)
    c.put(w - 2, bottom - 1, edge)
    return c, top + 1, face_bottom


def speckle(c, x0, y0, x1, y1, src, dst, density, seed):
    rnd = random.Random(seed)
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if c.get(x, y) == src and rnd.random() < density:
                c.put(x, y, dst)


# Small icons drawn by hand.
ICONS = {}


def icon(name, rows, mapping=None):
    c = C(len(rows[0]), len(rows))
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            if ch != '.':
                c.p[y][x] = mapping.get(ch, ch) if mapping else ch
    ICONS[name] = c


icon('sword', [
    '...k...',
    '..kjk..',
    '..kjk..',
    '..kjik.',
    '..kjik.',
    '..kjik.',
    '..kjik.',
    '..kjik.',
    '..kjik.',
    'kkkjikk',
    'kgggggk',
    'kkkwkkk',
    '..kWk..',
    '..kwk..',
    '..kgk..',
    '..kkk..',
])

icon('cogArt', [
    '......kk......',
    '...kk.kHk.kk..',
    '..kHhkkhhkHhk.',
    '..khhhhhhhhhk.',
    '...khhlllhhk..',
    '.kkhhlkkklhhkk',
    'kHhhlk...klhhk',
    'khhhlk...klhsk',
    '.kkhhlkkklhskk',
    '...khhlllhsk..',
    '..khhhhhhsssk.',
    '..kHskksskssk.',
    '...kk.ksk.kk..',
    '......kk......',
])

icon('arrowArt', [
    '....kk....',
    '...kHk....',
    '..kHhkkkkk',
    '.kHhhhhhHk',
    'kHhhhhhhhk',
    'kshhhhhhhk',
    '.kshhhhhsk',
    '..kshkkkkk',
    '...ksk....',
    '....kk....',
])

ICONS['cog'] = ICONS['cogArt'].copy()
for _y in range(ICONS['cog'].h):
    for _x in range(ICONS['cog'].w):
        _c = ICONS['cog'].p[_y][_x]
        ICONS['cog'].p[_y][_x] = {'H': 'j', 'h': 'i', 'l': 'I', 's': 'J'}.get(_c, _c)
ICONS['arrowLeft'] = ICONS['arrowArt'].copy()
for _y in range(ICONS['arrowLeft'].h):
    for _x in range(ICONS['arrowLeft'].w):
        _c = ICONS['arrowLeft'].p[_y][_x]
        ICONS['arrowLeft'].p[_y][_x] = {'H': 'z', 'h': 'z', 's': 'Z'}.get(_c, _c)


def stairs_icon():
    """Steps going down to the right into the dark, inside an arched doorway."""
    c = C(16, 16)
    for y in range(16):
        for x in range(16):
            arch = y >= 4 or math.hypot(x - 7.5, y - 6) <= 7.6
            inner = (y >= 4 and 2 <= x <= 13) or math.hypot(x - 7.5, y - 6) <= 5.6
            if arch:
                c.p[y][x] = 'k'
                if not inner:
                    c.p[y][x] = 'l' if x < 8 else 's'
                if inner:
                    c.p[y][x] = 'N'
    c.hline(0, 15, 15, 'k')
    tread = ['e', 'f', 'o', 'C']
    riser = ['C', '5', '4', 'd']
    for x in range(2, 14):
        i = (x - 2) // 3
        gy = 7 + 2 * i
        for y in range(gy, 15):
            c.p[y][x] = riser[i] if not dith(x, y, 0.3) else 'k'
        c.p[gy][x] = tread[i]
        if (x - 2) % 3 == 0 and i > 0:
            c.vline(x, gy - 2, gy, 'k')
    for y in range(1, 15):
        for x in range(16):
            if c.p[y][x] in 'ls' and (c.get(x - 1, y) == '.' or c.get(x + 1, y) == '.'):
                c.p[y][x] = 'k'
    c.outline('k')
    return c


ICONS['stairs'] = stairs_icon()

icon('trophy', [
    'kkkkkkkkkkkkkkkk',
    'kyyygggggggggGGk',
    'kkygggggggggGGkk',
    'kgkygggggggGGkGk',
    'kgkygggggggGGkGk',
    '.kkygggggggGGkk.',
    '..kyggggggGGGk..',
    '...kyggggGGGk...',
    '....kkgggGGkk...',
    '......kgGk......',
    '......kgGk......',
    '.....kkgGkk.....',
    '....kyggggGk....',
    '...kkkkkkkkkk...',
    '...kwwwwwwwWk...',
    '...kkkkkkkkkk...',
], None)

icon('medal', [
    '...kkk...kkk...',
    '...kqk...k6k...',
    '...kqQk.k67k...',
    '....kqQk67k....',
    '....kkqQ67k....',
    '.....kkkkk.....',
    '....kkyyykk....',
    '...kyyggggGk...',
    '..kyggyggggGk..',
    '..kygyyygggGk..',
    '..kyggygggGGk..',
    '..kgggggggGGk..',
    '...kgggGGGGk...',
    '....kkGGGkk....',
    '......kkk......',
])

icon('person', [
    '....kkkk....',
    '...kzzzzk...',
    '..kzzzzzZk..',
    '..kzzzzzZk..',
    '..kzzzzZZk..',
    '...kZZZZk...',
    '....kkkk....',
    '..kkzzzzkk..',
    '.kzzzzzzzZk.',
    'kzzzzzzzzZZk',
    'kZZZZZZZZZZk',
    'kkkkkkkkkkkk',
])

icon('padlock', [
    '...kkkkk...',
    '..kiiiiik..',
    '.kiJkkkJik.',
    '.kik...kik.',
    '.kik...kik.',
    'kkkkkkkkkkk',
    'kyggggggGGk',
    'kggggkgggGk',
    'kgggkkkggGk',
    'kggggkgggGk',
    'kggggkggGGk',
    'kGGGGGGGGuk',
    'kkkkkkkkkkk',
])

icon('check', [
    '......k',
    '.....kp',
    'k...kpk',
    'pk.kpk.',
    'kpkpk..',
    '.kpk...',
    '..k....',
])

icon('star', [
    '....k....',
    '...kyk...',
    '...kyk...',
    'kkkyykkkk',
    'kyyyygggk',
    '.kygggGk.',
    '.kggkgGk.',
    'kgGk.kGGk',
    'kkk...kkk',
])

icon('hand', [
    '..........',
    '.kkkkk....',
    'kzzzzzkkkk',
    'kzzzzzzzzk',
    'kzzzzZkkkk',
    'kzzzzzZk..',
    'kZzzzZkk..',
    '.kZZZZk...',
    '..kkkk....',
    '..........',
])

icon('exclamation', [
    '.kkkkk.',
    'kyyygGk',
    'kyyggGk',
    'kyyggGk',
    'kyggGGk',
    'kyggGGk',
    '.kgGGk.',
    '.kgGGk.',
    '..kkk..',
    '.kkkkk.',
    '.kgGGk.',
    '.kkkkk.',
])

icon('skull', [
    '..kkkkkk..',
    '.kzzzzzzk.',
    'kzzzzzzzZk',
    'kzkkzzkkZk',
    'kzkkzzkkZk',
    'kzzzkkzzZk',
    '.kzzzzzZk.',
    '..kzkzkk..',
    '...kkkk...',
])

icon('heart', [
    '.kkk.kkk.',
    'kqqqkqQQk',
    'kq@qqqQQk',
    'kqqqqqQQk',
    '.kqqqQQk.',
    '..kqQQk..',
    '...kQk...',
    '....k....',
])

icon('coin', [
    '.kkkk.',
    'kyggGk',
    'kygkGk',
    'kygkGk',
    'kgGGuk',
    '.kkkk.',
])

icon('skipArrows', [
    'k...k.....k',
    'kk..kk....k',
    'kMk.kMk...k',
    'kMMkkMMk..k',
    'kMMMkMMMk.k',
    'kMMkkMMk..k',
    'kMk.kMk...k',
    'kk..kk....k',
    'k...k.....k',
])


def make_ui():
    o = Out('assets/sprites/ui.px', '''
The front end: the title's backdrop and prompt, the menu backdrop, the buttons of the title,
mode select, level select and exit confirmation, the level buttons, the small marks, the
transition panel and its loading rune, and the HUD's weapon panels and continue buttons.

A button comes as Up (at rest) and Over (pressed: the face sits one pixel lower on a thinner
lip, so a number drawn on it sinks with it). All of it is drawn in palette ui: the dungeon's
stone, warm torchlight on it, and gold for what the player should notice.''')
    o.raw()
    o.raw('use ui')

    # --- backdrops -----------------------------------------------------------------------------
    o.comment('''The title's backdrop: the crypt's entrance at night, stone steps down to its door, a
torch on either side. The logo sits over the sky, the start prompt over the steps.''')
    o.sprite('titleBackdrop', [title_backdrop()], 'pivot=center', per_band=1)

    o.comment('The mode and level select backdrop: a dim brick wall, darker towards the edges.')
    o.sprite('menuBackdrop', [menu_backdrop()], 'pivot=center', per_band=1)

    o.comment('''The transition's sliding cover: dark stone with a carved border along its leading
(left) edge; it slides in from the right.''')
    o.sprite('transitionPanel', [transition_panel()], 'pivot=center', per_band=1)
    o.sprite('whiteFill', [C(4, 4, 'S')], 'pivot=center')

    o.comment('The loading mark: a rune stone whose glowing notch runs once round in 8 frames.')
    o.sprite('transitionLoading', loading_frames(), 'pivot=center')

    # --- title texts ------------------------------------------------------------------------------
    o.comment('The start prompt, bright and dim (the title blinks between them).')
    o.sprite('titleStart', title_start(), 'pivot=center', per_band=1)
    o.comment('The notice at the bottom of the title and the mode select.')
    o.sprite('titleNotice', [title_notice()], 'pivot=center')

    # --- small buttons ---------------------------------------------------------------------------
    o.comment('The settings cog, the back arrow and the sign-in figure: 16x16 stone keys.')
    for name, ic in (('Cog', 'cog'), ('Back', 'arrowLeft'), ('SignIn', 'person')):
        o.sprite(f'button{name}Up', [small_button(ICONS[ic], False)], 'pivot=center')
        o.sprite(f'button{name}Over', [small_button(ICONS[ic], True)], 'pivot=center')

    o.comment('The carousel arrows.')
    left_up, left_over = carousel_arrow(False), carousel_arrow(True)
    o.sprite('buttonLeftUp', [left_up], 'pivot=center')
    o.sprite('buttonLeftOver', [left_over], 'pivot=center')
    o.let('buttonRightUp = flipx buttonLeftUp')
    o.let('buttonRightOver = flipx buttonLeftOver')
    o.raw()

    o.comment('The high-score (trophy) and achievements (medal) buttons; Disabled: greyed, flat.')
    for name, ic in (('Highscore', 'trophy'), ('Achievements', 'medal')):
        o.sprite(f'button{name}Up', [icon_button(ICONS[ic], False)], 'pivot=center')
        o.sprite(f'button{name}Over', [icon_button(ICONS[ic], True)], 'pivot=center')
        o.sprite(f'button{name}Disabled', [grey(icon_button(ICONS[ic], True))], 'pivot=center')

    # --- mode buttons --------------------------------------------------------------------------
    o.comment('The mode select\'s two big buttons: the tutorial (a sword) and the endless run (stairs down into the dark).')
    for name, text, ic in (('Tutorial', 'tutorial', 'sword'), ('Endless', 'endless', 'stairs')):
        o.sprite(f'button{name}Up', [mode_button(text, ICONS[ic], False)], 'pivot=center', per_band=1)
        o.sprite(f'button{name}Over', [mode_button(text, ICONS[ic], True)], 'pivot=center', per_band=1)

    o.comment('The exit confirmation: its panel (the question is set on it in the font) and its two answers.')
    o.sprite('quitPanel', [quit_panel()], 'pivot=center', per_band=1)
    for name, text in (('Yes', 'yes'), ('No', 'no')):
        o.sprite(f'button{name}Up', [text_button(40, 18, text, False)], 'pivot=center')
        o.sprite(f'button{name}Over', [text_button(40, 18, text, True)], 'pivot=center')

    # --- level select ----------------------------------------------------------------------------
    o.comment('''The level buttons in three looks, stone, mossy and gilded (the code picks one at random
per button); the number is set on them with digitsSmall.''')
    ups, overs = [], []
    for look in ('stone', 'moss', 'gilt'):
        ups.append(level_button(look, False))
        overs.append(level_button(look, True))
    o.sprite('levelButtonUp', ups, 'pivot=center')
    o.sprite('levelButtonOver', overs, 'pivot=center')
    o.sprite('levelButtonLocked', [level_locked()], 'pivot=center')
    o.comment('The marks: a level done, the last chosen mode, new levels, the carousel page.')
    o.sprite('levelDoneMark', [ICONS['check']], 'pivot=center')
    o.sprite('lastModeMarker', [ICONS['hand']], 'pivot=center')
    o.sprite('exclamation', [ICONS['exclamation']], 'pivot=center')
    o.sprite('pageDots', page_dots(), 'pivot=center')
    o.comment('The four packs\' titles on red ribbons.')
    o.sprite('packBanners', [pack_banner(t) for t in ('cellars', 'gardens', 'halls', 'sewers')],
             'pivot=center', per_band=1)
    o.comment('The keyboard and pad focus mark: bright corner brackets round a 20x20 control, and one corner alone.')
    fc, corner = focus_marks()
    o.sprite('buttonFocus', [fc], 'pivot=center')
    o.sprite('focusCorner', [corner], 'pivot=center')

    # --- HUD ---------------------------------------------------------------------------------
    o.comment('''The HUD's weapon panel: a framed plate, and the weapon on it (the floor drawing of
each weapon, grip left). The fire and bomb weapons' plates have a hot trim.''')
    for wname, trim in (('axe', None), ('bow', None), ('daggers', None), ('hammer', None),
                        ('spear', None), ('sword', None), ('bowBomb', 'bomb'),
                        ('swordFire', 'fire'), ('wandFire', 'magic')):
        o.sprite(f'{wname}Plate', [weapon_plate(trim)], 'pivot=center')
    # each drawing lifted so that its art sits in the middle of its cell
    lift = {'axe': 0, 'bow': -1, 'bowBomb': 0, 'daggers': -2, 'hammer': -2, 'spear': -3, 'sword': -3,
            'swordFire': -2, 'wandFire': -1}
    for wname, dy in lift.items():
        o.let(f'{wname}UI = shift {wname} 0 {dy} pivot=center' if dy else f'{wname}UI = {wname} pivot=center')
    o.raw()
    o.comment('The endless mark shown in place of the level number: a gold infinity knot.')
    o.sprite('endless', [endless_mark()], 'pivot=center')
    o.comment('The words at the end of an endless run.')
    o.sprite('gameOverText', [game_over()], 'pivot=center', per_band=1)
    o.comment('''The continue pop-up's free continue (a heart on a green key) and the greyed skip
button.''')
    o.sprite('freeContinueUp', [free_continue(False)], 'pivot=center')
    o.sprite('freeContinueOver', [free_continue(True)], 'pivot=center')
    o.sprite('freeContinueDisabled', [grey(free_continue(True))], 'pivot=center')
    o.sprite('skipButtonDisabled', [skip_disabled()], 'pivot=center')
    o.write()


def _flip(c):
    out = C(c.w, c.h)
    out.p = [row[::-1] for row in c.p]
    return out


def grey(c):
    m = {'k': 'k', 'd': 'd', 'N': 'd', '.': '.'}
    out = c.copy()
    lum = {'S': 'D', '@': 'D', 'y': 'D', 'e': 'D', 'z': 'D', 'j': 'D', 'H': 'M', 'h': 'M', 'g': 'M',
           'f': 'M', 'o': 'M', 'i': 'M', 'q': 'M', 'p': 'M', 'c': 'D', 'l': 'L', 'G': 'L', 'F': 'L', 'Z': 'L',
           'w': 'L', 'Q': 'L', 'P': 'L', '6': 'L', 'I': 'L', 'C': 'L', 'm': 'L', 'b': 'L',
           's': 's', 'u': 's', 'W': 's', 'r': 's', 'X': 's', 'J': 's', '7': 's', 'Y': 's', 't': 's',
           'B': 's', '5': 's', '4': 'd', 'R': 'd', 'T': 'd', 'n': 'd', 'v': 'd', 'M': 'M', 'L': 'L', 'D': 'D'}
    for y in range(c.h):
        for x in range(c.w):
            ch = c.p[y][x]
            out.p[y][x] = m.get(ch, lum.get(ch, 'L'))
    return out


def title_backdrop():
    W, H = 160, 284
    c = C(W, H, 'O')
    rnd = random.Random(11)
    # sky: a dithered gradient from deepest night down to the horizon glow
    for y in range(0, 150):
        for x in range(W):
            t = y / 150.0
            if t < 0.35:
                ch = 'N' if not dith(x, y, t / 0.35) else 'O'
            elif t < 0.75:
                ch = 'O' if not dith(x, y, (t - 0.35) / 0.4) else 'U'
            else:
                ch = 'U' if not dith(x, y, (t - 0.75) / 0.25 * 0.8) else 'V'
            c.p[y][x] = ch
    # stars
    for i in range(70):
        x, y = rnd.randrange(W), rnd.randrange(0, 120)
        c.put(x, y, rnd.choice(['E', 'E', 'E', 'i', 'j']))
    for (x, y) in ((23, 18), (131, 30), (88, 9), (146, 88), (12, 70)):
        c.put(x, y, 'S')
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            c.put(x + dx, y + dy, 'E')
    # moon, top right, with a thin cloud across it
    mx, my, mr = 128, 104, 9
    for y in range(my - mr - 1, my + mr + 2):
        for x in range(mx - mr - 1, mx + mr + 2):
            d = math.hypot(x - mx, y - my)
            if d <= mr:
                ch = 'z'
                if math.hypot(x - mx + 3, y - my + 3) > mr - 1:
                    ch = 'Z'
                if (x, y) in ((mx - 3, my - 2), (mx + 2, my + 3), (mx + 3, my + 2), (mx - 1, my + 4)):
                    ch = 'Z'
                c.put(x, y, ch)
            elif d <= mr + 2 and dith(x, y, 0.35):
                c.put(x, y, 'V')
    for x in range(104, 158):
        for y in (my + 4, my + 5):
            if c.get(x, y) in 'zZ' or dith(x, y + 1, 0.5):
                c.put(x, y, 'E' if y == my + 4 else 'V')
    # distant hills
    for x in range(W):
        hy = 132 + int(6 * math.sin(x / 17.0) + 3 * math.sin(x / 5.3 + 1))
        for y in range(hy, 160):
            c.put(x, y, 'N' if y > hy + 1 else 'U')
    # dark ground and grass beside the crypt
    for y in range(146, H):
        for x in range(W):
            if c.p[y][x] in 'OUVN' or y >= 150:
                t = (y - 146) / 40.0
                c.p[y][x] = 'T' if not dith(x, y, min(1, t)) else 'N'
                if y < 150 and dith(x, y, 0.15):
                    c.p[y][x] = 't'
    # the crypt's facade: a wide block of stone from y 120 down, a pediment above the door
    fx0, fx1 = 14, 145
    top = 150
    wall = stone_wall(W, H, 5, dim=lambda x, y: 0.35 + 0.4 * abs(x - 80) / 80)
    for y in range(top, H):
        for x in range(fx0, fx1 + 1):
            c.p[y][x] = wall.p[y][x]
    # a roof cornice and a triangular pediment
    c.rect(fx0 - 3, top - 3, fx1 + 3, top - 1, 'h')
    c.hline(fx0 - 3, fx1 + 3, top - 3, 'H')
    c.hline(fx0 - 3, fx1 + 3, top, 'k')
    c.hline(fx0 - 3, fx1 + 3, top - 4, 'k')
    for i in range(0, 30):
        y = top - 4 - i
        x0, x1 = 80 - 54 + int(i * 1.8), 80 + 54 - int(i * 1.8)
        if x1 <= x0:
            break
        c.hline(x0, x1, y, 's' if i % 4 else 'm')
        c.put(x0, y, 'h')
        c.put(x0 + 1, y, 'l')
        c.put(x1, y, 'k')
    # a carved skull on the pediment
    sk = ICONS['skull']
    c.blit(sk, 80 - sk.w // 2, top - 17, {'z': 'l', 'Z': 's'})
    # columns either side of the door
    for cx in (44, 116):
        c.rect(cx - 5, top + 1, cx + 5, 244, 's')
        c.vline(cx - 5, top + 1, 244, 'k')
        c.vline(cx + 5, top + 1, 244, 'k')
        c.vline(cx - 4, top + 1, 244, 'l')
        c.vline(cx - 3, top + 1, 244, 'm')
        c.vline(cx + 3, top + 1, 244, 'd')
        c.vline(cx + 4, top + 1, 244, 'd')
        c.rect(cx - 7, top + 1, cx + 7, top + 4, 'm')
        c.hline(cx - 7, cx + 7, top + 1, 'h')
        c.hline(cx - 7, cx + 7, top + 5, 'k')
        c.rect(cx - 7, 240, cx + 7, 244, 'm')
        c.hline(cx - 7, cx + 7, 240, 'h')
        c.hline(cx - 7, cx + 7, 239, 'k')
        for y in range(top + 8, 238, 6):
            c.put(cx + 2, y, 'd')
    # the doorway: a dark arch between the columns
    dx0, dx1, dtop, dbot = 58, 102, 176, 244
    rad = (dx1 - dx0) / 2
    dcx = (dx0 + dx1) / 2
    for y in range(dtop - 4, dbot + 1):
        for x in range(dx0 - 4, dx1 + 5):
            ay = dtop + rad
            inside = (y >= ay and dx0 <= x <= dx1) or (math.hypot(x - dcx, y - ay) <= rad)
            ring = (y >= ay and dx0 - 4 <= x <= dx1 + 4) or (math.hypot(x - dcx, y - ay) <= rad + 4)
            if inside:
                depth = (y - dtop) / (dbot - dtop)
                c.put(x, y, 'N' if not dith(x, y, 0.15 * depth) else 'k')
            elif ring:
                c.put(x, y, 'm' if (x + y // 3) % 7 else 'k')
    # arch stones (voussoirs)
    for a in range(0, 181, 15):
        r0, r1 = rad, rad + 4
        ang = math.radians(a)
        ay = dtop + rad
        for r in (r0 + 0.5, r0 + 1.5, r0 + 2.5, r0 + 3.5):
            c.put(round(dcx - math.cos(ang) * r), round(ay - math.sin(ang) * r), 'k')
    for a in range(0, 181, 2):
        ang = math.radians(a)
        ay = dtop + rad
        c.put(round(dcx - math.cos(ang) * (rad + 4.5)), round(ay - math.sin(ang) * (rad + 4.5)), 'k')
        c.put(round(dcx - math.cos(ang) * (rad + 3.6)), round(ay - math.sin(ang) * (rad + 3.6)), 'l')
    # the old iron gate, half open, in the doorway
    for x in range(dx0 + 3, dx0 + 20, 4):
        for y in range(dtop + 8, dbot):
            if math.hypot(x - dcx, y - (dtop + rad)) <= rad - 1 or y >= dtop + rad:
                c.put(x, y, 'J')
    c.hline(dx0 + 2, dx0 + 20, 206, 'J')
    c.hline(dx0 + 2, dx0 + 20, 226, 'J')
    # faint light deep inside: two embers of eyes in the dark
    c.put(84, 214, 'r')
    c.put(88, 214, 'r')
    # steps: wide slabs fanning out towards the viewer
    y = dbot + 1
    step = 0
    while y < H:
        hgt = 3 + step
        x0 = dx0 - 6 - step * 8
        x1 = dx1 + 6 + step * 8
        c.rect(max(0, x0), y, min(W - 1, x1), min(H - 1, y + hgt - 1), 'm')
        c.hline(max(0, x0), min(W - 1, x1), y, 'h')
        c.hline(max(0, x0), min(W - 1, x1), y + 1, 'l')
        c.hline(max(0, x0), min(W - 1, x1), min(H - 1, y + hgt - 1), 's')
        if y + hgt < H:
            c.hline(max(0, x0), min(W - 1, x1), y + hgt, 'k')
        for xx in range(max(0, x0), min(W, x1 + 1)):
            for yy in range(y + 2, min(H, y + hgt - 1)):
                if dith(xx, yy, 0.2):
                    c.put(xx, yy, 's')
        for cx in range(x0 + 14, x1, 23):
            c.vline(cx, y + 1, min(H - 1, y + hgt - 1), 'd')
        y += hgt + 1
        step += 1
    # darken the far sides of the steps and the bottom edge
    for y in range(244, H):
        for x in range(W):
            edge = max(abs(x - 80) / 80.0, (y - 244) / 60.0 * 0.5)
            ch = c.p[y][x]
            if ch in 'hlms' and dith(x, y, edge * 0.9):
                c.p[y][x] = {'h': 'l', 'l': 'm', 'm': 's', 's': 'd'}[ch]
    # grass tufts on the facade's base
    for x in range(0, W):
        if c.p[244][x] not in 'hlmsdk' and x % 3 == 0:
            pass
    # torches on the columns, and their light
    for cx in (44, 116):
        glow(c, cx, 194, 46, WARM, 1.1)
        glow(c, cx, 194, 22, {'4': '5', '5': 'C', 'C': 'o', 'N': '4', 'J': 'n'}, 0.9)
        glow(c, cx, 194, 10, {'5': 'C', 'C': 'o', 'o': 'f', '4': '5'}, 0.7)
        torch(c, cx, 186, 0 if cx < 80 else 1)
    # a few vines down the facade's corners
    rnd = random.Random(3)
    for vx in (16, 17, 143, 142):
        y = top + 1
        x = vx
        while y < top + 40 + rnd.randrange(30):
            c.put(x, y, rnd.choice('tPt'))
            if rnd.random() < 0.3:
                c.put(x + rnd.choice((-1, 1)), y, 'P')
            y += 1
            if rnd.random() < 0.2:
                x += rnd.choice((-1, 1))
    return c


def menu_backdrop():
    W, H = 160, 284

    def dim(x, y):
        ex = abs(x - 80) / 80.0
        ey = abs(y - 142) / 142.0
        return 0.5 + 0.5 * max(ex, ey) ** 1.5

    c = stone_wall(W, H, 21, dim=dim)
    # a strip of floor at the bottom and a carved frieze under the top
    for y in range(0, 10):
        for x in range(W):
            c.p[y][x] = 'd' if dith(x, y, y / 10.0) else 'k'
    c.hline(0, W - 1, 10, 'k')
    c.hline(0, W - 1, 11, 's')
    for x in range(0, W, 8):
        c.rect(x + 2, 12, x + 5, 13, 'd')
    c.hline(0, W - 1, 14, 'k')
    for y in range(H - 18, H):
        for x in range(W):
            c.p[y][x] = 'd' if not dith(x, y, (y - (H - 18)) / 18.0) else 'k'
    c.hline(0, W - 1, H - 19, 'k')
    return c


def transition_panel():
    W, H = 160, 284
    c = stone_wall(W, H, 33, dim=0.85, brick=(20, 10))
    # the carved border on the leading (left) edge: a thick band with a rune groove
    c.rect(0, 0, 9, H - 1, 'm')
    c.vline(0, 0, H - 1, 'k')
    c.vline(1, 0, H - 1, 'h')
    c.vline(2, 0, H - 1, 'l')
    c.vline(8, 0, H - 1, 's')
    c.vline(9, 0, H - 1, 'k')
    c.vline(10, 0, H - 1, 'd')
    for y in range(0, H, 12):
        c.rect(4, y + 2, 6, y + 8, 'd')
        c.put(5, y + 3, 'k')
        c.put(5, y + 5, '3')
        c.put(5, y + 7, 'k')
        c.hline(3, 7, y, 'k')
        c.hline(3, 7, y + 1, 'l')
    return c


def loading_frames():
    frames = []
    for f in range(8):
        c = C(16, 16)
        cx = cy = 7.5
        for y in range(16):
            for x in range(16):
                d = math.hypot(x - cx, y - cy)
                if d <= 7.4:
                    ch = 'm'
                    if d > 6.3:
                        ch = 'k'
                    elif x + y < 12 and d > 4.8:
                        ch = 'l'
                    elif x + y > 18 and d > 4.8:
                        ch = 's'
                    c.p[y][x] = ch
        # the rune in the middle
        for (x, y) in ((7, 4), (8, 4), (7, 5), (6, 6), (9, 6), (7, 7), (8, 7), (7, 8), (8, 8), (6, 9), (9, 9), (7, 10), (8, 10), (7, 11)):
            c.put(x, y, '3')
        # eight notches round the ring; the lit one runs round with a fading tail
        for k in range(8):
            a = math.radians(k * 45 - 90)
            x = round(cx + math.cos(a) * 5.2)
            y = round(cy + math.sin(a) * 5.2)
            age = (f - k) % 8
            ch = {0: '1', 1: '2', 2: '3'}.get(age, 'd')
            c.put(x, y, ch)
            if age == 0:
                # the rune glows with the notch
                for yy in range(16):
                    for xx in range(16):
                        if c.p[yy][xx] == '3' and (xx + yy + f) % 2 == 0:
                            c.p[yy][xx] = '2'
        frames.append(c)
    return frames


def title_start():
    out = []
    for bright in (True, False):
        t = text_canvas('press start', bold=True, track=2, space=5)
        ramp = 'yyyggGG' if bright else 'GGGuuuu'
        t = shade_rows(t, ramp)
        c = C(t.w + 2, 9)
        c.blit(t, 1, 1)
        c.outline('k', corners=True)
        if not bright:
            c = c  # the dim look keeps its outline so it never vanishes on the steps
        out.append(c)
    return out


def title_notice():
    t = tiny_text('(c) 2026 tilecrypt', 'h')
    c = C(t.w + 1, 6)
    c.blit(t, 0, 1, {'h': 'k'})
    c.blit(t, 1, 1, {'h': 'k'})
    c.blit(t, 0, 0)
    return c


def small_button(ic, pressed, size=16):
    c, face_top, face_bottom = panel(size, size, pressed=pressed)
    cy = (face_top + face_bottom) // 2
    pic = ic
    if ic.w > size - 4:
        pic = ic
    c.blit(pic, (size - pic.w) // 2, cy - pic.h // 2 + 1 - (1 if pic.h > 11 else 0))
    return c


def carousel_arrow(pressed):
    c, ft, fb = panel(14, 16, pressed=pressed)
    ar = ICONS['arrowLeft']
    pic = C(8, 10)
    pts = ['....kk', '...kyk', '..kygk', '.kyggk', 'kygggk', 'kGgggk', '.kGggk', '..kGgk', '...kGk', '....kk']
    pic = C(6, 10)
    for y, r in enumerate(pts):
        for x, ch in enumerate(r):
            if ch != '.':
                pic.p[y][x] = ch
    c.blit(pic, 3, (ft + fb) // 2 - 5 + 1)
    return c


def icon_button(ic, pressed):
    c, ft, fb = panel(28, 28, pressed=pressed, lip=3)
    c.blit(ic, (28 - ic.w) // 2, (ft + fb) // 2 - ic.h // 2 + 1)
    return c


def mode_button(text, ic, pressed):
    W, H = 124, 36
    c, ft, fb = panel(W, H, pressed=pressed, lip=4)
    # a carved inner border
    c.rect(4, ft + 2, W - 5, fb - 2, 'l' if not pressed else 'm')
    c.rect(5, ft + 3, W - 6, fb - 3, 'm')
    c.hline(5, W - 6, ft + 2, 'k')
    c.vline(4, ft + 2, fb - 2, 'k')
    c.hline(4, W - 5, fb - 2, 'h')
    c.vline(W - 5, ft + 2, fb - 2, 'h')
    for y in range(ft + 3, fb - 2):
        for x in range(5, W - 5):
            if dith(x, y, 0.12):
                c.p[y][x] = 's'
    t = text_canvas(text, track=1, space=4, sx=2, sy=2)
    ramp = 'yyyyggggGGGGuu' if not pressed else 'eeyyyyggggGGGG'
    t = shade_rows(t, ramp)
    tt = C(t.w + 2, t.h + 2)
    tt.blit(t, 1, 1)
    tt.outline('k', corners=True)
    gap = 4
    total = ic.w + gap + tt.w
    x0 = (W - total) // 2
    cy = (ft + fb) // 2
    c.blit(ic, x0, cy - ic.h // 2)
    c.blit(tt, x0 + ic.w + gap, cy - tt.h // 2)
    # a torch-warm sheen on the pressed face
    if pressed:
        glow(c, W // 2, cy, 40, {'m': '5', 's': '4', 'l': 'C'}, 0.35)
    return c


def text_button(w, h, text, pressed):
    c, ft, fb = panel(w, h, pressed=pressed)
    t = shade_rows(text_canvas(text, bold=True, track=1), 'zzzzZZZ' if not pressed else 'yyyyggg')
    tt = C(t.w + 2, t.h + 2)
    tt.blit(t, 1, 1)
    tt.outline('k', corners=True)
    c.blit(tt, (w - tt.w) // 2, (ft + fb) // 2 - tt.h // 2 + 1)
    return c


def quit_panel():
    W, H = 128, 72
    c = C(W, H)
    c.rect(1, 0, W - 2, H - 1, 'k')
    c.rect(0, 1, W - 1, H - 2, 'k')
    c.rect(2, 2, W - 3, H - 3, 'J')
    c.rect(3, 3, W - 4, H - 4, 'k')
    wall = stone_wall(W, H, 77, dim=0.5, brick=(12, 6))
    for y in range(4, H - 4):
        for x in range(4, W - 4):
            c.p[y][x] = wall.p[y][x]
    # darken the middle so the question reads
    for y in range(8, H - 8):
        for x in range(8, W - 8):
            if c.p[y][x] != 'k' and not dith(x, y, 0.15):
                c.p[y][x] = 'd'
    c.hline(8, W - 9, 7, 'k')
    c.hline(8, W - 9, H - 8, 'l')
    # rivets at the corners and a gilt edge
    c.hline(3, W - 4, 2, 'i')
    for (x, y) in ((3, 3), (W - 5, 3), (3, H - 5), (W - 5, H - 5)):
        c.rect(x, y, x + 1, y + 1, 'g')
        c.put(x, y, 'y')
    return c


def level_button(look, pressed):
    faces = {'stone': ('m', 'l', 's', 'h'), 'moss': ('m', 'l', 's', 'h'), 'gilt': ('G', 'g', 'u', 'y')}
    face, trim, dark, hi = faces[look]
    c, ft, fb = panel(24, 24, face=face, trim=trim, dark=dark, pressed=pressed, lip=3)
    # inner recess where the number sits
    c.rect(5, ft + 3, 18, fb - 3, 'd' if look != 'gilt' else 'u')
    c.hline(5, 18, ft + 3, 'k')
    c.vline(5, ft + 3, fb - 3, 'k')
    c.hline(6, 18, fb - 2, hi)
    c.vline(19, ft + 4, fb - 2, hi)
    if look == 'moss':
        rnd = random.Random(4 + pressed)
        for (x, y) in ((2, ft + 1), (3, ft + 1), (4, ft + 1), (2, ft + 2), (5, ft + 1), (9, ft + 1), (10, ft + 1),
                       (1, ft + 3), (1, ft + 4), (20, ft + 1), (21, ft + 1), (21, ft + 2), (14, ft + 1)):
            c.put(x, y, rnd.choice('pPP'))
        for (x, y) in ((3, ft + 2), (21, ft + 3), (10, ft + 2)):
            c.put(x, y, 't')
        for x in range(2, 22):
            if c.get(x, fb + 1) == dark and x % 5 in (0, 1):
                c.put(x, fb + 1, 'T')
    if look == 'gilt':
        c.put(2, ft + 1, 'e')
        c.put(3, ft + 1, 'y')
        c.put(2, ft + 2, 'y')
        for (x, y) in ((3, ft + 2), (20, ft + 2), (3, fb - 1), (20, fb - 1)):
            c.put(x, y, 'u')
    return c


def level_locked():
    c, ft, fb = panel(24, 24, face='s', trim='m', dark='d', lip=3)
    for y in range(ft + 1, fb + 1):
        for x in range(2, 22):
            if dith(x, y, 0.3) and c.p[y][x] == 's':
                c.p[y][x] = 'd'
    pl = ICONS['padlock']
    c.blit(pl, (24 - pl.w) // 2, (ft + fb) // 2 - pl.h // 2 + 1)
    return c


def page_dots():
    cur = C(5, 5)
    for y, r in enumerate(['.kkk.', 'kyggk', 'kggGk', 'kgGGk', '.kkk.']):
        for x, ch in enumerate(r):
            if ch != '.':
                cur.p[y][x] = ch
    other = C(5, 5)
    for y, r in enumerate(['.....', '.kkk.', '.kmk.', '.kkk.', '.....']):
        for x, ch in enumerate(r):
            if ch != '.':
                other.p[y][x] = ch
    return [cur, other]


def pack_banner(text):
    W, H = 128, 16
    c = C(W, H)
    # ribbon ends folded behind
    for y in range(3, 15):
        for x in range(0, 12):
            notch = abs(y - 9) < (6 - x // 2) and x < 4
            if not notch:
                c.p[y][x] = 'X'
                c.p[y][W - 1 - x] = 'X'
    c.rect(8, 1, W - 9, 13, 'Q')
    c.hline(8, W - 9, 1, 'q')
    c.hline(8, W - 9, 2, 'q')
    c.hline(8, W - 9, 13, 'X')
    c.hline(8, W - 9, 3, 'g')
    c.hline(8, W - 9, 11, 'G')
    for x in (8, W - 9):
        c.vline(x, 1, 13, 'X')
    c.outline('k')
    t = shade_rows(text_canvas(text, bold=True, track=2, space=4), 'yyygggG')
    tt = C(t.w + 2, t.h + 2)
    tt.blit(t, 1, 1)
    tt.outline('k', corners=True)
    c.blit(tt, (W - tt.w) // 2, 3)
    # small diamonds either side of the title
    for dx in (-1, 1):
        x = W // 2 + dx * (tt.w // 2 + 7)
        for (ox, oy, ch) in ((0, -1, 'y'), (-1, 0, 'g'), (0, 0, 'y'), (1, 0, 'G'), (0, 1, 'G')):
            c.put(x + ox, 7 + oy, ch)
    return c


def focus_marks():
    c = C(20, 20)
    corner = C(4, 4)
    for (x, y) in ((0, 0), (1, 0), (2, 0), (3, 0), (0, 1), (0, 2), (0, 3)):
        corner.put(x, y, 'y')
    corner.put(1, 1, 'g')
    for flipx_ in (False, True):
        for flipy_ in (False, True):
            for y in range(4):
                for x in range(4):
                    ch = corner.p[y][x]
                    if ch != '.':
                        c.put(19 - x if flipx_ else x, 19 - y if flipy_ else y, ch)
    return c, corner


def weapon_plate(trim):
    W, H = 24, 24
    c = C(W, H)
    edge = {'fire': ('f', 'F', 'r'), 'bomb': ('q', 'Q', 'X'), 'magic': ('8', '9', '0'), None: ('i', 'I', 'J')}[trim]
    c.rect(1, 0, W - 2, H - 1, 'k')
    c.rect(0, 1, W - 1, H - 2, 'k')
    c.rect(1, 1, W - 2, H - 2, edge[1])
    c.hline(2, W - 3, 1, edge[0])
    c.vline(1, 2, H - 3, edge[0])
    c.hline(2, W - 3, H - 2, edge[2])
    c.vline(W - 2, 2, H - 3, edge[2])
    c.rect(3, 3, W - 4, H - 4, 'k')
    c.rect(4, 4, W - 5, H - 5, 'd')
    for y in range(4, H - 4):
        for x in range(4, W - 4):
            if dith(x, y, 0.25):
                c.p[y][x] = 's'
    c.hline(4, W - 5, H - 4, 'l')
    for (x, y) in ((1, 1), (W - 2, 1), (1, H - 2), (W - 2, H - 2)):
        c.put(x, y, 'k')
    return c


def endless_mark():
    rows = [
        '.kkkk...kkkk.',
        'kyggGk.kyggGk',
        'kgkkkGkgkkkGk',
        'kgk.kkGkk.kGk',
        'kgkkkGkgkkkGk',
        'kyggGk.kggGGk',
        '.kkkk...kkkk.',
    ]
    c = C(13, 7)
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            if ch != '.':
                c.p[y][x] = ch
    return c


def game_over():
    t = text_canvas('game over', track=2, space=5, sx=2, sy=2)
    t = shade_rows(t, 'eyyyggggGGGGrr')
    c = C(t.w + 4, t.h + 4)
    c.blit(t, 2, 1)
    c.outline('R', corners=True)
    c.outline('k')
    return c


def free_continue(pressed):
    W, H = 40, 24
    c, ft, fb = panel(W, H, face='P', trim='p', dark='t', pressed=pressed, lip=3)
    ht = ICONS['heart']
    t = shade_rows(text_canvas('free', bold=True, track=1), 'zzzzZZZ' if not pressed else 'yyyyggg')
    tt = C(t.w + 2, t.h + 2)
    tt.blit(t, 1, 1)
    tt.outline('k', corners=True)
    total = ht.w + 2 + tt.w
    x0 = (W - total) // 2
    cy = (ft + fb) // 2 + 1
    c.blit(ht, x0, cy - ht.h // 2)
    c.blit(tt, x0 + ht.w + 2, cy - tt.h // 2)
    return c


def skip_disabled():
    c, ft, fb = panel(24, 24, face='L', trim='M', dark='s', pressed=True, lip=3)
    ic = ICONS['skipArrows']
    c.blit(ic, (24 - ic.w) // 2, (ft + fb) // 2 - ic.h // 2 + 1, {'M': 'D', 'k': 'k'})
    return c


# ---------------------------------------------------------------------------------------------
# The movies.

def logo_letters(state_of, glint=None, heat=None):
    """The TILECRYPT logo, 144x64. state_of(i) -> 0 carved dark, 1 glowing hot, 2 lit gold,
    3 white-hot. glint: x of a diagonal shine band. heat: flicker phase of the glow beneath."""
    W, H = 144, 64
    c = C(W, H)
    word = 'tilecrypt'
    letters = [scale(glyph(ch), 2, 3) for ch in word]
    gap = 3
    total = sum(l.w for l in letters) + gap * (len(letters) - 1)
    x = (W - total) // 2
    y0 = 17
    ramps = {
        0: ('l', 'm', 's', 'd'),
        1: ('f', 'F', 'r', 'R'),
        2: ('y', 'g', 'G', 'u'),
        3: ('S', 'e', 'y', 'g'),
    }
    places = []
    for i, l in enumerate(letters):
        st = state_of(i)
        if st is None:
            x += l.w + gap
            places.append(None)
            continue
        r = ramps[st]
        for yy in range(l.h):
            for xx in range(l.w):
                if l.p[yy][xx] == '.':
                    continue
                # bevel: top edge light, bottom edge dark, middle by height
                above = l.get(xx, yy - 1) == '.'
                below = l.get(xx, yy + 1) == '.'
                if above:
                    ch = r[0]
                elif below:
                    ch = r[3]
                elif yy < l.h * 0.5:
                    ch = r[1]
                else:
                    ch = r[2]
                if glint is not None and st >= 2:
                    d = (x + xx) + (y0 + yy) * 0.5 - glint
                    if 0 <= d < 4:
                        ch = 'S'
                    elif 4 <= d < 8:
                        ch = 'e'
                    elif -3 <= d < 0:
                        ch = 'y'
                c.put(x + xx, y0 + yy, ch)
        places.append((x, l.w))
        x += l.w + gap
    # a drop shadow and a dark outline
    shadow = c.copy()
    for yy in range(H):
        for xx in range(W):
            if c.p[yy][xx] == '.' and c.get(xx - 1, yy - 2) != '.' and yy > y0:
                shadow.p[yy][xx] = 'k'
    c = shadow
    c.outline('k', corners=True)
    # a rule under the word: a sword laid flat, its blade catching the light of the lit letters
    lit = sum(1 for i in range(len(word)) if state_of(i) is not None and state_of(i) >= 2)
    ry = y0 + 21 + 5
    if lit:
        x0 = (W - total) // 2
        x1 = x0 + total - 1
        blade_end = x0 + (x1 - x0) * lit // len(word)
        c.hline(x0 + 14, blade_end, ry, 'j')
        c.hline(x0 + 14, blade_end, ry + 1, 'i')
        c.hline(x0 + 14, blade_end, ry + 2, 'I')
        c.put(blade_end + 1, ry + 1, 'j')
        c.vline(x0 + 12, ry - 2, ry + 4, 'g')
        c.vline(x0 + 13, ry - 2, ry + 4, 'G')
        c.hline(x0 + 2, x0 + 11, ry + 1, 'w')
        c.hline(x0 + 2, x0 + 11, ry + 2, 'W')
        c.rect(x0, ry, x0 + 1, ry + 2, 'g')
        mask = c.copy()
        for yy in range(ry - 3, ry + 6):
            for xx in range(W):
                if mask.p[yy][xx] == '.':
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                        if mask.get(xx + dx, yy + dy) not in '.k':
                            c.p[yy][xx] = 'k'
                            break
    # the warm glow beneath the letters (flickers with heat)
    if heat is not None:
        rnd = random.Random(100 + heat)
        for i in range(14):
            ex = rnd.randrange(10, W - 10)
            ey = rnd.randrange(2, y0 + 4)
            ch = rnd.choice('fFr')
            if c.get(ex, ey) == '.':
                c.put(ex, ey, ch)
        for i, pl in enumerate(places):
            if pl is None:
                continue
            px, pw = pl
            # the little flames on the letter tops flicker in turn
            if (i + heat) % 4 == 0:
                fx = px + pw // 2
                for (dx, dy, ch) in ((0, -2, 'f'), (0, -3, 'F'), (1, -2, 'F'), (-1, -2, 'r')):
                    if c.get(fx + dx, y0 + dy) == '.':
                        c.put(fx + dx, y0 + dy, ch)
    return c


def make_title_movie():
    frames = []
    n = 9
    # 0: the carved logo, barely lit
    frames.append(logo_letters(lambda i: 0))
    # 1..4: a sword cut runs across; the letters it passes catch fire
    for f in range(1, 5):
        edge = f * n // 4
        c = logo_letters(lambda i, e=edge: 1 if i < e else 0)
        sx = 8 + (f - 1) * 36
        for k in range(40):
            x = sx + k
            y = 50 - k * 0.9
            for t in range(3):
                ch = 'S' if t == 1 else 'j'
                c.put(int(x), int(y) + t - 1, ch)
        frames.append(c)
    # 5..7: white-hot (the screen flashes white over these frames), cooling to gold
    frames.append(logo_letters(lambda i: 3))
    frames.append(logo_letters(lambda i: 3 if i % 2 == 0 else 2))
    frames.append(logo_letters(lambda i: 2, heat=0))
    # 8..19: the letters settle and a glint runs across them
    for f in range(8, 20):
        g = -10 + (f - 8) * 15
        frames.append(logo_letters(lambda i: 2, glint=g, heat=f % 4))
    # 20..23: the settled logo's torch-flicker loop
    for f in range(20, 24):
        frames.append(logo_letters(lambda i: 2, heat=f - 20))
    return frames


def intro_frames():
    """The studio sting, 30 frames of 96x96: an ember falls into a dark crypt, a torch catches,
    the word burns in beneath it; the last frame holds the settled mark."""
    W = H = 96
    frames = []
    tx, ty = 48, 28  # torch centre, top of its flame
    rnd = random.Random(9)

    def room(light):
        c = C(W, H, 'N')
        # the crypt's back wall: stone revealed by the light
        if light > 0:
            wall = stone_wall(W, H, 8, brick=(12, 6))
            for y in range(H):
                for x in range(W):
                    d = math.hypot(x - tx, (y - ty - 8) * 1.2) / (light * 60)
                    if d < 1 and dith(x, y, (1 - d) * 1.3):
                        ch = wall.p[y][x]
                        if d < 0.45:
                            ch = WARM.get(ch, ch)
                        elif d < 0.75:
                            ch = WARM_SOFT.get(ch, ch)
                        else:
                            ch = {'m': 's', 'l': 's', 'h': 'm', 's': 'd', 'd': 'k', 'k': 'k'}.get(ch, ch)
                        c.p[y][x] = ch
        return c

    def sconce(c, phase, lit):
        if lit:
            torch(c, tx, ty, phase)
        else:
            c.rect(tx - 2, ty + 6, tx + 2, ty + 6, 'J')
            c.rect(tx - 1, ty + 7, tx + 1, ty + 7, 'I')
            c.rect(tx - 1, ty + 8, tx + 1, ty + 12, 'W')
            c.rect(tx - 2, ty + 13, tx + 2, ty + 13, 'J')
            c.put(tx, ty + 14, 'J')
            c.rect(tx - 1, ty + 5, tx + 1, ty + 5, 'n')

    def word(c, upto, settle):
        t = text_canvas('tilecrypt', bold=True, track=2, space=4, sy=2)
        x0 = (W - t.w) // 2
        y0 = 62
        xs = []
        x = 0
        for ch in 'tilecrypt':
            g = glyph(ch, bold=True)
            xs.append((x, g.w))
            x += g.w + 2
        # letters appear left to right: a dull ember, white-hot, then gold
        for i, (gx, gw) in enumerate(xs):
            age = upto - i
            if age < 0:
                continue
            ramp = {0: 'rrRRRRRRRRRRRR', 1: 'FFFffffrrrrrRR', 2: 'eeeeeefffffFFF'}.get(
                age, 'yyyyggggggGGGu' if settle else 'yyyygggggGGGGG')
            for yy in range(14):
                for xx in range(gw):
                    if t.p[yy][gx + xx] != '.':
                        c.put(x0 + gx + xx, y0 + yy, ramp[yy])
                        c.put(x0 + gx + xx + 1, y0 + yy + 1, 'k') if c.get(x0 + gx + xx + 1, y0 + yy + 1) == 'N' else None
            if age <= 1:
                for k in range(4):
                    c.put(x0 + gx + rnd.randrange(gw), y0 - 1 - rnd.randrange(5), rnd.choice('fFre'))

    for f in range(30):
        if f < 10:
            c = room(0)
            # the ember falls in a slight curve with a short fading trail, lighting the stones
            # it passes with its own faint glow
            ey = -4 + f * 3.4
            ex = tx + 10 - f * 1.0
            wall = stone_wall(W, H, 8, brick=(12, 6))
            for y in range(H):
                for x in range(W):
                    d = math.hypot(x - ex, y - ey) / 11.0
                    if d < 1 and dith(x, y, (1 - d) * 1.2):
                        ch = wall.p[y][x]
                        c.p[y][x] = {'h': '5', 'H': '5', 'l': '4', 'm': '4', 's': 'd', 'd': 'k', 'k': 'k'}.get(ch, 'd')
            sconce(c, 0, False)
            for k, ch in enumerate('eFrR'):
                c.put(round(ex + k * 0.4), round(ey - k * 2.2), ch)
            if f >= 6:
                # the torch head shows in the ember's own faint light
                c.rect(tx - 1, ty + 5, tx + 1, ty + 5, 'r' if f >= 8 else 'n')
        elif f < 15:
            k = f - 10
            c = room(0.15 + k * 0.12)
            sconce(c, k, True)
            # the flame catches: small first, with sparks flying
            if k < 2:
                for yy in range(ty, ty + 3 + k):
                    for xx in range(tx - 3, tx + 4):
                        if c.get(xx, yy) in 'fFe':
                            c.put(xx, yy, 'N' if k == 0 else 'r')
            for s in range(6 - k):
                a = rnd.uniform(0, math.tau)
                r = 3 + k * 3 + rnd.uniform(0, 3)
                c.put(round(tx + math.cos(a) * r), round(ty + 3 + math.sin(a) * r * 0.7), rnd.choice('fFe'))
        else:
            k = f - 15
            c = room(0.75 + 0.05 * math.sin(f * 1.7))
            sconce(c, f, True)
            upto = (f - 17) // 1 if f >= 17 else -1
            word(c, min(upto, 12), f >= 28)
            # drifting embers above the flame
            for s in range(2):
                c.put(tx + rnd.randrange(-4, 5), ty - 2 - rnd.randrange(8), rnd.choice('Fr'))
        frames.append(c)
    # the last frame: settled, no stray embers
    last = room(0.78)
    sconce(last, 2, True)
    word(last, 12, True)
    frames[-1] = last
    return frames


def make_movies():
    o = Out('assets/sprites/ui_movies.px', '''
The two movies of the front end, played one frame per game frame.

introMovie  the studio sting, 30 frames of 96x96: an ember falls into a dark crypt (0-9), the
            torch on its wall catches (10-14), the word TILECRYPT burns in under it letter by
            letter (17-27); the last frame holds the settled mark.
titleMovie  the logo, 24 frames of 144x64: carved in dark stone (0), a sword cut sets the
            letters alight one after another (1-4), white-hot under the title's flash (5-7),
            a glint runs across the gold letters (8-19); 20-23 are the settled logo's
            torch-flicker loop.''')
    o.raw()
    o.raw('use ui')
    o.raw()
    o.sprite('introMovie', intro_frames(), 'pivot=center', per_band=4)
    o.sprite('titleMovie', make_title_movie(), 'pivot=center', per_band=2)
    o.write()


def review_sheet(path, scale_=2, width=1200):
    """Every sprite drawn here, all frames, at scale_ with its name: docs/ui/sprites.png."""
    import re
    import struct
    import zlib
    pals = {}
    cur = None
    for line in (open('assets/sprites/palettes.px').read() + '\n' + PALETTE).split('\n'):
        line = line.split(';')[0].rstrip()
        m = re.match(r'palette (\w+)(?:\s*:\s*(\w+))?', line)
        if m:
            cur = m.group(1)
            pals[cur] = dict(pals.get(m.group(2), {})) if m.group(2) else {}
            continue
        if line.startswith(('sprite', 'let', 'use')):
            cur = None
            continue
        parts = line.split()
        if cur and len(parts) >= 2 and parts[1].startswith('#'):
            h = parts[1][1:]
            if len(h) == 3:
                h = ''.join(x * 2 for x in h)
            pals[cur][parts[0]] = tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))
    bg, check_a, check_b, ink = (17, 16, 24), (34, 33, 44), (42, 41, 54), (200, 198, 212)
    # lay out: blocks of label + frames, wrapping frames inside a block and blocks in rows
    blocks = []
    for name, frames, pal in REVIEW:
        label = tiny_text(name.replace('_', ' '), '@') if all(
            ch.lower() in G or ch == ' ' for ch in name) else tiny_text('x', '@')
        fx = fy = line_h = used = 0
        pos = []
        for f in frames:
            fw, fh = f.w * scale_ + 2, f.h * scale_ + 2
            if fx and fx + fw > width - 16:
                fx, fy, line_h = 0, fy + line_h + 3, 0
            pos.append((fx, fy))
            used = max(used, fx + fw)
            fx += fw + 3
            line_h = max(line_h, fh)
        bw = max(used, label.w * 2)
        bh = 12 + fy + line_h
        blocks.append((label, frames, pal, pos, bw, bh))
    x = y = 8
    row_h = 0
    placed = []
    for b in blocks:
        if x > 8 and x + b[4] > width - 8:
            x, y, row_h = 8, y + row_h + 12, 0
        placed.append((x, y, b))
        x += b[4] + 12
        row_h = max(row_h, b[5])
    H = y + row_h + 8
    img = [bytearray(bytes(bg) * width) for _ in range(H)]

    def fill(x0, y0, w, h, col):
        for yy in range(max(0, y0), min(H, y0 + h)):
            img[yy][x0 * 3:(x0 + w) * 3] = bytes(col) * w

    for bx, by, (label, frames, pal, pos, bw, bh) in placed:
        for yy in range(label.h):
            for xx in range(label.w):
                if label.p[yy][xx] != '.':
                    fill(bx + xx * 2, by + yy * 2, 2, 2, ink)
        P = pals[pal]
        for f, (fx, fy) in zip(frames, pos):
            ox, oy = bx + fx + 1, by + 12 + fy + 1
            for yy in range(f.h):
                for xx in range(f.w):
                    ch = f.p[yy][xx]
                    col = P[ch] if ch != '.' else (check_a if (xx + yy) % 2 else check_b)
                    fill(ox + xx * scale_, oy + yy * scale_, scale_, scale_, col)
    raw = b''.join(b'\0' + bytes(r) for r in img)

    def chunk(t, c):
        return struct.pack('>I', len(c)) + t + c + struct.pack('>I', zlib.crc32(t + c) & 0xffffffff)

    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, H, 8, 2, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


if __name__ == '__main__':
    import sys
    make_fonts()
    make_ui()
    make_movies()
    # the palette lives with the fonts (read first by a reader, used by every ui file)
    text = open('assets/sprites/fonts.px').read()
    head, rest = text.split('\nuse ui', 1)
    open('assets/sprites/fonts.px', 'w').write(head + '\n' + PALETTE.strip('\n') + '\n\nuse ui' + rest)
    if '--sheet' in sys.argv:
        # the derived sprites that are more than a rename
        by_name = {n: f for n, f, _ in REVIEW}
        REVIEW.append(('buttonRightUp', [_flip(x) for x in by_name['buttonLeftUp']], 'ui'))
        REVIEW.append(('buttonRightOver', [_flip(x) for x in by_name['buttonLeftOver']], 'ui'))
        REVIEW.append(('roomScoreGold', by_name['digitsLarge'], 'uiGold'))
        REVIEW.append(('roomScoreDigitsGoldSmall', by_name['digitsSmall'], 'uiGold'))
        REVIEW[:] = [r for r in REVIEW if r[0] != 'fontSheet']
        review_sheet('docs/ui/sprites.png')
