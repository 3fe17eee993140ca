#!/usr/bin/env python3
"""Draws the in-game front end's art: the HUD, the pop-ups, the end screens, the settings
screen and the service overlays, and writes it as sprite text.

It builds on ui_art.py (its canvas, font, panels and icons), so a letter changed there reaches
these buttons too. Run from the repository root:  python3 docs/ui/ui_art_2.py [--sheet]
It rewrites assets/sprites/ui_hud.px and assets/sprites/ui_screens.px; with --sheet also the
review sheet docs/ui/sprites-2.png.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ui_art as U  # noqa: E402
from ui_art import C, dith, panel, text_canvas, tiny_text, shade_rows, grey, glow, WARM  # noqa: E402


def art(rows):
    """A canvas from rows of palette characters ('.' transparent)."""
    c = C(max(len(r) for r in rows), len(rows))
    for y, r in enumerate(rows):
        for x, ch in enumerate(r):
            if ch != '.':
                c.p[y][x] = ch
    return c


def remap(c, m):
    out = c.copy()
    for y in range(c.h):
        for x in range(c.w):
            out.p[y][x] = m.get(c.p[y][x], c.p[y][x])
    return out


def label(text, ramp='yyygggG', bold=True, track=1, space=4, sx=1, sy=1, edge='k'):
    """Gold (or ramp-coloured) text with a dark outline, one pixel of margin round it."""
    t = shade_rows(text_canvas(text, bold=bold, track=track, space=space, sx=sx, sy=sy), ramp)
    c = C(t.w + 2, t.h + 2)
    c.blit(t, 1, 1)
    c.outline(edge, corners=True)
    return c


def tiny_label(text, ch='h', shadow='k'):
    t = tiny_text(text, ch)
    c = C(t.w + 1, 6)
    c.blit(t, 1, 1, {ch: shadow})
    c.blit(t, 0, 0)
    return c


def centre_blit(dst, src, cx, cy):
    dst.blit(src, cx - src.w // 2, cy - src.h // 2)


# ---------------------------------------------------------------------------------------------
# Icons.

def _restart():
    """A circular arrow, 12x12: a ring open at the top right, its head at the top pointing on
    round clockwise. Iron, lit from the top left."""
    c = C(13, 13)
    cx, cy = 6.0, 6.5
    for y in range(13):
        for x in range(13):
            d = math.hypot(x - cx, y - cy)
            ang = math.degrees(math.atan2(y - cy, x - cx))  # -90 is straight up
            if 3.4 <= d <= 5.3 and not (-72 <= ang <= 5):
                lit = (x - cx) + (y - cy) < -1
                dark = (x - cx) + (y - cy) > 3
                c.p[y][x] = 'j' if lit else ('I' if dark else 'i')
    # the arrowhead at the top end, pointing right
    for (x, y, ch) in ((7, 0, 'j'), (7, 1, 'j'), (7, 2, 'i'), (7, 3, 'i'), (7, 4, 'I'),
                       (8, 1, 'j'), (8, 2, 'i'), (8, 3, 'I'), (9, 2, 'i')):
        c.put(x, y, ch)
    p = C(c.w + 2, c.h + 2)
    p.blit(c, 1, 1)
    p.outline('k', corners=True)
    return p


RESTART = _restart()

PLAY = art([
    'kk.......',
    'kykk.....',
    'kyygkk...',
    'kyggggkk.',
    'kygggggGk',
    'kygggGGk.',
    'kgGGGkk..',
    'kGGkk....',
    'kkk......',
])

DOOR = art([
    '..kkkkk..',
    '.kwwwwWk.',
    'kwwnwwnWk',
    'kwwnwwnWk',
    'kwwnwwnWk',
    'kwwnwgnWk',
    'kwwnwwnWk',
    'kwwnwwnWk',
    'kkkkkkkkk',
])

CLOSE_X = art([
    'kk....kk',
    'kqk..kqk',
    '.kqkkqk.',
    '..kqQk..',
    '..kqQk..',
    '.kqkkQk.',
    'kqk..kQk',
    'kk....kk',
])

COIN8 = art([
    '..kkkk..',
    '.kyyggk.',
    'kyggkgGk',
    'kygkygGk',
    'kggkgGGk',
    'kgGkGGuk',
    '.kGGGuk.',
    '..kkkk..',
])

COIN12 = art([
    '...kkkkkk...',
    '..kyyyggGk..',
    '.kyyggggGGk.',
    'kyygkkkkgGGk',
    'kygkyggGkGGk',
    'kygkgggGkGuk',
    'kygkgggGkGuk',
    'kggkGGGukGuk',
    'kgGGkkkkGGuk',
    '.kGGGGGGGuk.',
    '..kuGGGuuk..',
    '...kkkkkk...',
])

ROOM8 = art([
    '..kkkk..',
    '.kHhhlk.',
    'kHkkkklk',
    'khkNNNsk',
    'khkNNosk',
    'khkNoCsk',
    'khkoCCsk',
    'kkkkkkkk',
])

FIST = art([
    '...kkkkkk.....',
    '..kaakaakkk...',
    '.kaaakaakaak..',
    '.kaAakaAkaakk.',
    'kkkkkkkkkAakak',
    'kaaaaaaAkkkAak',
    'kaaaaaaaAAAaak',
    'kAaaaaaaaaaAak',
    '.kAAaaaaaaAAk.',
    '..kxAAAAAAxk..',
    '...kkxxxxkk...',
    '....kWwwWk....',
    '....kWwwWk....',
    '....kkkkkk....',
])

POINTER = art([
    '....kk.......',
    '...kzzk......',
    '...kzZk......',
    '...kzZk......',
    '...kzZkkk....',
    '...kzZkzZkk..',
    '.kkkzZkzZkzk.',
    'kzzkzZkzZkzZk',
    'kzZkzzzzzzzZk',
    'kzZzzzzzzzzZk',
    '.kzzzzzzzzzZk',
    '.kzzzzzzzzZZk',
    '..kzzzzzzzZk.',
    '...kZzzzzZk..',
    '...kZZZZZZk..',
    '...kkkkkkkk..',
])

NOTE = art([
    '.......kkkk.',
    '....kkkyyGk.',
    '..kkyyggGGk.',
    '..kyggGGkGk.',
    '..kgGkk.kGk.',
    '..kGk...kGk.',
    '..kGk...kGk.',
    '..kGk...kGk.',
    '..kGk.kkkGk.',
    '..kGkkyggGk.',
    'kkkGkkgggGk.',
    'kyggGkkGGk..',
    'kggGGk.kk...',
    '.kGGk.......',
    '..kk........',
])

SPEAKER = art([
    '......kk.......',
    '.....kjk.......',
    '....kjik..kk...',
    'kkkkjiik...kik.',
    'kjjjiiik.kk.kik',
    'kjiiiiik.kik.ik',
    'kjiiiiik.kik.ik',
    'kIIIIIIk.kk.kIk',
    'kkkkIIIk...kIk.',
    '....kIIk..kk...',
    '.....kIk.......',
    '......kk.......',
])

PODIUM = art([
    '.......kk.......',
    '......kyyk......',
    '.....kygyGk.....',
    '......kgGk......',
    '.....kkkkkk.....',
    '.....kyyygk.....',
    '.....kyggGk.....',
    'kkkkkkygkgGkkkkk',
    'kjjjjkyggGGkzzzk',
    'kjiiikygkgGkzZZk',
    'kjikikyggGGkzkZk',
    'kjiiikyggGGkzZZk',
    'kIIIIkGGGGukZYYk',
    'kkkkkkkkkkkkkkkk',
])

SHARE = art([
    '.........kkk.',
    '........kzzZk',
    '.......kkzZZk',
    '.....kkjkkkk.',
    '..kkkjjkk....',
    '.kzzZkk......',
    '.kzZZk.......',
    '.kzZZkk......',
    '..kkkjjkk....',
    '.....kkjkkkk.',
    '.......kkzzZk',
    '........kzZZk',
    '.........kkk.',
])

GRID = art([
    'kkkkkkkkkkkkk',
    'kygkkygkkygkk',
    'kgGkkgGkkgGkk',
    'kkkkkkkkkkkkk',
    'kkkkkkkkkkkkk',
    'kygkkygkkygkk',
    'kgGkkgGkkgGkk',
    'kkkkkkkkkkkkk',
    'kkkkkkkkkkkkk',
    'kygkkygkkygkk',
    'kgGkkgGkkgGkk',
    'kkkkkkkkkkkkk',
])

ARROW_R = art([
    '...kk...',
    '...kyk..',
    'kkkkygk.',
    'kyyyyggk',
    'kgggggGk',
    'kkkkgGk.',
    '...kGk..',
    '...kk...',
])

CROWN = art([
    'k.....k.....k',
    'kyk..kyk..kyk',
    'kggkkgygkkggk',
    'kgyggggggggGk',
    'kggqggQgg6gGk',
    'kgggggggggGGk',
    'kyyyyyyyyggGk',
    'kGGGGGGGGGGuk',
    'kkkkkkkkkkkkk',
])

PADLOCK = U.ICONS['padlock']
SKULL = U.ICONS['skull']


# The thirteen achievements, in the game's order, 16x16 each, on a dark roundel with a gold rim.
ACH = {
    'GRADUATE': [  # a rolled diploma with a red ribbon
        '................',
        '................',
        '..kkk......kkk..',
        '.kzzZkkkkkkzzZk.',
        '.kzYZzzzzzzZYZk.',
        '.kzZzzzzzzzzZZk.',
        '.kzZzzzqqzzzZZk.',
        '.kzZzzkqQkzzZZk.',
        '.kzYZzzqqzzZYZk.',
        '.kkZZkkqQkkZZkk.',
        '...kkk.qQk.kk...',
        '......kqkQk.....',
        '......kk.kk.....',
        '................',
        '................',
        '................',
    ],
    'ROCKYS': [  # a heap of boulders: the third room
        '................',
        '................',
        '.....kkkkk......',
        '....kHHHhhk.....',
        '...kHHhhhhhk....',
        '...kHhhhhhhlk...',
        '...khhhhhhhlk...',
        '..kkkhhhhhllk...',
        '.kHHkklllllkkk..',
        'kHHhhkkkkkkHHhk.',
        'kHhhhhlk.kHhhhlk',
        'khhhhhlk.khhhhlk',
        'klhhhllk.khhhllk',
        '.kllllk..klllllk',
        '..kkkk....kkkkk.',
        '................',
    ],
    'FACTORY': [  # a cog and a chimney: the sixth room
        '................',
        '..........kkk...',
        '..........kik...',
        '..kk.kk...kIk...',
        '.kjikjik..kIk...',
        '.kiikiikkkkIkk..',
        'kkiiIIiikkiiIIk.',
        'kjiIkkIiiIiiIIk.',
        'kjiIkkIIkIIkkIk.',
        'kkiiIIIkkIIkkIk.',
        '.kIIkIIk.kIIIIk.',
        '.kIk.kIkkkkkkkk.',
        '..k...k.........',
        '................',
        '................',
        '................',
    ],
    'GRAVEYARD': [  # a gravestone on a mound: the ninth room
        '................',
        '.....kkkkk......',
        '....kllhhlk.....',
        '...klhhhhhlk....',
        '...klhkkkhsk....',
        '...klhhkhhsk....',
        '...klhhkhhsk....',
        '...klhhhhhsk....',
        '...klhhhhhsk....',
        '...klmmmmmsk....',
        '..ktkmmmmmskt...',
        '.kptPkkkkkkPtk..',
        'kpPPPtPPPtPPPtk.',
        'kkkkkkkkkkkkkkk.',
        '................',
        '................',
    ],
    'HUNTER': [  # a bow with an arrow nocked
        '................',
        '.....kk.........',
        '....kwok........',
        '....kwk.kk......',
        '...kwk.kjik.....',
        '...kwk.kiik.....',
        '..kwk.kiIk......',
        '..kwkkzkk.......',
        '..kwkzkk........',
        '..kwzkk.........',
        '..kzkwk.........',
        '..kwk.kwk.......',
        '...kwk.kwk......',
        '....kwk.kk......',
        '.....kk.........',
        '................',
    ],
    'SLAYER': [  # two crossed swords
        '................',
        '.kk..........kk.',
        '.kjkk......kkjk.',
        '..kjik....kijk..',
        '...kjik..kijk...',
        '....kjikkijk....',
        '.....kjiijk.....',
        '......kjjk......',
        '.....kijjik.....',
        '..kkkijkkjikkk..',
        '..kggjk..kjggk..',
        '..kkkwk..kwkkk..',
        '....kwk..kwk....',
        '...kgk....kgk...',
        '...kk......kk...',
        '................',
    ],
    'RICH': [  # a heap of coins
        '................',
        '................',
        '......kkkk......',
        '.....kyyggk.....',
        '.....kgGGuk.....',
        '....kkkkkkkk....',
        '...kyyggkyggk...',
        '...kgGGukgGuk...',
        '..kkkkkkkkkkkk..',
        '..kyygkyyggkygk.',
        '..kgGukgGGukGuk.',
        '.kkkkkkkkkkkkkkk',
        '.kyygkyyggkyyggk',
        '.kgGukgGGukgGGuk',
        '.kkkkkkkkkkkkkkk',
        '................',
    ],
    'ICKY': [  # a green slime
        '................',
        '................',
        '................',
        '.......kk.......',
        '......kppk......',
        '.....kpPPPk.....',
        '....kpPPPPPk....',
        '...kpPkPPkPPk...',
        '...kpPkPPkPPk...',
        '..kpPPPPPPPPPk..',
        '..kPPPtPPPPtPk..',
        '.kPPPPPttttPPtk.',
        '.ktPPPPPPPPPttk.',
        '..kkkkkkkkkkkk..',
        '................',
        '................',
    ],
    'MORBID': [  # a skull and crossed bones
        '................',
        '..kk........kk..',
        '.kzzk..kk..kzzk.',
        '..kzzkkzzkkzzk..',
        '...kkzzzzzZkk...',
        '....kzzzzzzZk...',
        '....kzkkzkkZk...',
        '....kzkkzkkZk...',
        '....kzzzkzzZk...',
        '.....kzZZZZk....',
        '...kkkzkzkZkkk..',
        '..kzzkkkkkkkzzk.',
        '.kzzk......kzzk.',
        '..kk........kk..',
        '................',
        '................',
    ],
    'BACON': [  # a pig's face
        '................',
        '................',
        '..kk........kk..',
        '.kaAk......kAak.',
        '.kaaAkkkkkkAaak.',
        '..kaaaaaaaaaak..',
        '.kaaaaaaaaaaaak.',
        '.kaakkaaaakkaak.',
        '.kaaaaaaaaaaaak.',
        '.kaaaakkkkaaaAk.',
        '.kaaakAxxAkaaAk.',
        '.kAaakxAxxkaAAk.',
        '..kAaakkkkaAAk..',
        '...kkAAAAAAkk...',
        '.....kkkkkk.....',
        '................',
    ],
    'KING': [  # a crown
        '................',
        '................',
        '................',
        '.k.....k.....k..',
        'kyk...kyk...kyk.',
        'kgk...kgk...kgk.',
        'kggk.kgygk.kggk.',
        'kgygkgggggkgygk.',
        'kggggggqgggggGk.',
        'kggq6ggggg6qgGk.',
        'kgggggggggggGGk.',
        'kyyyyyyyyyyggGk.',
        'kGGGGGGGGGGGGuk.',
        'kkkkkkkkkkkkkkk.',
        '................',
        '................',
    ],
    'CASTLE': [  # a castle keep with a flag: the twelfth room
        '.......kk.......',
        '.......kqqk.....',
        '.......kqk......',
        '.......kk.......',
        '.kkkkkkkkkkkkk..',
        '.kHkHkHkHkHkHk..',
        '.kHHHHHHHHHHsk..',
        '.kHhhhhhhhhhsk..',
        '.kHhkkhhhkkhsk..',
        '.kHhkkhhhkkhsk..',
        '.kHhhhhkhhhhsk..',
        '.kHhhhkNkhhhsk..',
        '.kHhhkNNNkhhsk..',
        '.kHhhkNNNkhhsk..',
        '.kkkkkkkkkkkkk..',
        '................',
    ],
    'REANIMATOR': [  # a heart rising from a gravestone glow
        '................',
        '................',
        '...kkk...kkk....',
        '..kqqqkkkqQQk...',
        '.kq@qqqqqqqQQk..',
        '.kqqqqqqqqqQQk..',
        '.kqqqqqqqqqQQk..',
        '..kqqqqqqqQQk...',
        '...kqqqqqQQk....',
        '....kqqqQQk.....',
        '.....kqQQk......',
        '..2...kQk...2...',
        '.2.2...k...2.2..',
        '..2.........2...',
        '................',
        '................',
    ],
}
ACH_ORDER = ['GRADUATE', 'ROCKYS', 'FACTORY', 'GRAVEYARD', 'HUNTER', 'SLAYER', 'RICH', 'ICKY',
             'MORBID', 'BACON', 'KING', 'CASTLE', 'REANIMATOR']


# ---------------------------------------------------------------------------------------------
# Pieces.

def framed_panel(W, H, seed, dim=0.5, inset=8, rivets=True, trim='J'):
    """A stone panel in an iron frame with gilt corner rivets; the middle darkened so that text
    and digits read on it (the look of the exit confirmation, at any size)."""
    c = C(W, H)
    c.rect(1, 0, W - 2, H - 1, 'k')
    c.rect(0, 1, W - 1, H - 2, 'k')
    c.rect(2, 2, W - 3, H - 3, trim)
    c.rect(3, 3, W - 4, H - 4, 'k')
    wall = U.stone_wall(W, H, seed, dim=dim, brick=(12, 6))
    for y in range(4, H - 4):
        for x in range(4, W - 4):
            c.p[y][x] = wall.p[y][x]
    for y in range(inset, H - inset):
        for x in range(inset, W - inset):
            if c.p[y][x] != 'k' and not dith(x, y, 0.15):
                c.p[y][x] = 'd'
    c.hline(inset, W - inset - 1, inset - 1, 'k')
    c.hline(inset, W - inset - 1, H - inset, 'l')
    c.hline(3, W - 4, 2, 'i')
    if rivets:
        for (x, y) in ((3, 3), (W - 5, 3), (3, H - 5), (W - 5, H - 5)):
            c.rect(x, y, x + 1, y + 1, 'g')
            c.put(x, y, 'y')
    return c


def recess(c, x0, y0, x1, y1, fill='k', lit='l'):
    """A dark slot carved into the stone (a number sits in it): shaded top and left, lit lip
    bottom and right."""
    c.rect(x0, y0, x1, y1, fill)
    for y in range(y0 + 1, y1):
        for x in range(x0 + 1, x1):
            if dith(x, y, 0.2):
                c.put(x, y, 'd')
    c.hline(x0, x1, y0, 'k')
    c.vline(x0, y0, y1, 'k')
    c.hline(x0 + 1, x1, y1, lit)
    c.vline(x1, y0 + 1, y1, lit)


def icon_key(W, H, ic, pressed, face='m', trim='l', dark='s', lip=3, dy=0):
    c, ft, fb = panel(W, H, face=face, trim=trim, dark=dark, pressed=pressed, lip=lip)
    c.blit(ic, (W - ic.w) // 2, (ft + fb) // 2 - ic.h // 2 + 1 + dy)
    return c


def text_key(W, H, text, pressed, ic=None, face='m', trim='l', dark='s', lip=3, sx=1, sy=1,
             gap=3, ramp=None):
    c, ft, fb = panel(W, H, face=face, trim=trim, dark=dark, pressed=pressed, lip=lip)
    ramp = ramp or ('yyyyggggGGGGuu' if sy > 1 else ('zzzzZZZ' if not pressed else 'yyyyggg'))
    t = label(text, ramp, bold=True, sx=sx, sy=sy)
    total = t.w + ((ic.w + gap) if ic else 0)
    x0 = (W - total) // 2
    cy = (ft + fb) // 2 + 1
    if ic:
        c.blit(ic, x0, cy - ic.h // 2)
        x0 += ic.w + gap
    c.blit(t, x0, cy - t.h // 2)
    return c


def ribbon(W, H, text):
    """A red ribbon with folded ends and tiny gold print."""
    c = C(W, H)
    c.rect(3, 0, W - 4, H - 1, 'Q')
    c.hline(3, W - 4, 0, 'q')
    c.hline(3, W - 4, H - 1, 'X')
    for y in range(1, H - 1):
        for x in range(0, 3):
            if abs(y - H // 2) >= x:
                c.put(x, y, 'X')
                c.put(W - 1 - x, y, 'X')
    t = tiny_text(text, 'y')
    c.blit(t, (W - t.w) // 2 + 1, (H - t.h) // 2 + 1, {'y': 'X'})
    c.blit(t, (W - t.w) // 2, (H - t.h) // 2)
    return c


def laurel(c, cx, cy, r, side):
    """One branch of a laurel wreath: leaves along an arc on the left (side -1) or right (1)."""
    for i in range(16):
        a = math.radians(205 - i * 9) if side < 0 else math.radians(-25 + i * 9)
        x = round(cx + math.cos(a) * r)
        y = cy + math.sin(a) * r * 0.9
        y = round(y)
        c.put(x, y, 't')
        # leaves point outward and up
        leaf = ((side, -1, 'P'), (side * 2, -2, 'p'), (side, -2, 'p')) if i % 2 else \
            ((-side, -1, 'P'), (-side * 2, -2, 'p'), (-side, -2, 'P'))
        for (dx, dy, ch) in leaf:
            if i < 15:
                c.put(x + dx, y + dy, ch)
    c.outline('k', over='.')


def diagonal_sword(c, x0, y0, dx):
    """A sword laid at 45 degrees, pommel at (x0, y0), the blade rising to the right (dx 1) or
    the left (dx -1): gold pommel and guard, leather grip, a two-pixel iron blade."""
    for i in range(36):
        x, y = x0 + dx * i, y0 - i
        if i < 2:
            c.put(x, y, 'g')
            c.put(x + dx, y, 'G')
        elif i < 7:
            c.put(x, y, 'w')
            c.put(x + dx, y, 'W')
        elif i == 7:
            for k in range(-4, 5):
                c.put(x + dx * k, y + k, 'g' if k < 0 else 'G')
                c.put(x + dx * k + dx, y + k, 'G')
        elif i < 34:
            c.put(x, y, 'j')
            c.put(x + dx, y, 'i')
            c.put(x + dx, y + 1, 'I')
        else:
            c.put(x, y, 'j')


def swipe_hint():
    """Six frames of a finger pressing low on the screen and dragging up, with a trail and an
    arrow ahead of it."""
    frames = []
    for f in range(6):
        c = C(40, 40)
        y = 22 - f * 3
        # the trail: a fading line from where the press began
        for yy in range(y + 2, 36):
            if (yy - y) % 2 == 0 and yy - y < 6 + f * 4:
                c.put(19, yy + 0, 'c' if yy - y < 6 else '2')
                c.put(20, yy + 0, 'c' if yy - y < 6 else '3')
        # the chevron ahead of the finger
        ay = max(1, y - 6)
        for i in range(4):
            c.put(19 - i, ay + i, 'g')
            c.put(20 + i, ay + i, 'g')
            c.put(19 - i, ay + i + 1, 'G')
            c.put(20 + i, ay + i + 1, 'G')
        c.blit(POINTER, 19 - 4, y)
        # the press ring where the drag began
        for a in range(0, 360, 30):
            c.put(round(19.5 + math.cos(math.radians(a)) * 4), round(35 + math.sin(math.radians(a)) * 2), '3' if f < 3 else 'd')
        frames.append(c)
    return frames


def key_cap(lit, arrow):
    """A 14x13 key cap with an arrow on it; lit: gold and pressed."""
    c, ft, fb = panel(14, 13, face='y' if lit else 'm', trim='e' if lit else 'l',
                      dark='G' if lit else 's', pressed=lit, lip=2)
    ch = 'k' if lit else 'z'
    pts = {'up': [(6, 0), (7, 0), (5, 1), (8, 1), (4, 2), (9, 2), (6, 1), (7, 1), (6, 2), (7, 2), (6, 3), (7, 3), (6, 4), (7, 4)]}
    base = pts['up']
    for (x, y) in base:
        xx, yy = x, y
        if arrow == 'down':
            yy = 4 - y
        elif arrow == 'left':
            xx, yy = y + 4, x - 2
        elif arrow == 'right':
            xx, yy = 9 - y, x - 2
        c.put(xx, ft + 1 + yy, ch)
    return c


def keys_hint():
    frames = []
    for lit in (False, True):
        c = C(48, 32)
        c.blit(key_cap(lit, 'up'), 17, 2)
        c.blit(key_cap(False, 'left'), 2, 17)
        c.blit(key_cap(False, 'down'), 17, 17)
        c.blit(key_cap(False, 'right'), 32, 17)
        frames.append(c)
    return frames


def hunter_icon():
    """A target with an arrow in its middle."""
    c = C(16, 16)
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - 7, y - 8.5)
            if d <= 6.6:
                ring = ['q', 'q', 'z', 'z', 'q', 'q', 'z'][min(6, int(d))]
                if ring == 'q' and x + y > 17:
                    ring = 'Q'
                if ring == 'z' and x + y > 17:
                    ring = 'Z'
                c.p[y][x] = ring
    c.outline('k')
    # the arrow: shaft from the top right into the middle, red fletching
    for i in range(6):
        c.put(8 + i, 7 - i, 'w')
        c.put(9 + i, 7 - i, 'W')
    c.put(7, 8, 'j')
    c.put(8, 8, 'i')
    for (x, y) in ((13, 0), (14, 1), (15, 1), (12, 0)):
        c.put(x, y, 'f')
    c.put(14, 0, 'F')
    return c


def factory_icon():
    """A cog turning under a puff of smoke."""
    c = C(16, 16)
    c.blit(U.ICONS['cog'], 0, 2)
    for (x, y, ch) in ((12, 3, 'M'), (13, 2, 'D'), (12, 1, 'D'), (14, 1, 'M'), (13, 0, 'M'), (14, 3, 'L')):
        c.put(x, y, ch)
    return c


def achievement_icon(name):
    if name == 'HUNTER':
        return hunter_icon()
    if name == 'FACTORY':
        return factory_icon()
    c = C(16, 16)
    ic = art(ACH[name])
    c.blit(ic, 0, 0)
    return c


def achievement_locked():
    c = C(16, 16)
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5)
            if d <= 7.6:
                c.p[y][x] = 'k' if d > 6.6 else ('L' if d > 5.8 and x + y < 15 else ('s' if d > 5.8 else 'd'))
    pl = remap(PADLOCK, {'y': 'D', 'g': 'M', 'G': 'L', 'u': 's', 'i': 'M', 'J': 'L'})
    c.blit(pl, (16 - pl.w) // 2, (16 - pl.h) // 2 + 1)
    return c


def restart_icon(ramp):
    return remap(RESTART, ramp)


def cross_out(c, x0, y0, x1, y1):
    """A red bar from corner to corner over an icon (its off look)."""
    for i in range(x1 - x0 + 1):
        x = x0 + i
        y = y0 + round(i * (y1 - y0) / (x1 - x0))
        for dy in (-1, 0, 1):
            c.put(x, y + dy, 'k')
    for i in range(x1 - x0 - 1):
        x = x0 + 1 + i
        y = y0 + round((i + 1) * (y1 - y0) / (x1 - x0))
        c.put(x, y, 'q')


def toggle(ic, on):
    c, ft, fb = panel(32, 32, pressed=not on, lip=3,
                      face='5' if on else 's', trim='C' if on else 'm', dark='4' if on else 'd')
    pic = ic if on else grey(ic)
    cx, cy = 16, (ft + fb) // 2 + 1
    c.blit(pic, cx - pic.w // 2, cy - pic.h // 2)
    if not on:
        cross_out(c, 7, ft + 5, 24, fb - 4)
    return c


# ---------------------------------------------------------------------------------------------
# Screens.

def congrats_panel(alt):
    W, H = 144, 200
    c = framed_panel(W, H, 41 if not alt else 43, dim=0.45, inset=10)
    # a warm light from the emblem
    glow(c, 72, 62, 46, WARM, 0.8)
    if not alt:
        title = label('well done', 'eyyyyggggGGGGu', bold=True, track=2, space=5, sy=2)
        centre_blit(c, title, W // 2, 22)
        # crossed swords in a laurel wreath
        wreath = C(72, 64)
        laurel(wreath, 36, 34, 24, -1)
        laurel(wreath, 36, 34, 24, 1)
        c.blit(wreath, W // 2 - 36, 36)
        swords = C(48, 48)
        diagonal_sword(swords, 6, 41, 1)
        diagonal_sword(swords, 41, 41, -1)
        swords.outline('k', corners=True)
        c.blit(swords, W // 2 - 24, 40)
        # a gold boss where the blades cross
        centre_blit(c, art(['.kkk.', 'kyygk', 'kyggk', 'kgGGk', '.kkk.']), W // 2, 40 + 23)
    else:
        title = label('congratulations', 'eyyyyggggGGGGu', bold=False, track=1, space=4, sy=2)
        centre_blit(c, title, W // 2, 22)
        crown = U.scale(CROWN, 3, 3)
        centre_blit(c, crown, W // 2, 64)
        # sparkles round the crown
        for (x, y) in ((40, 46), (104, 44), (32, 76), (112, 78), (72, 36)):
            for dx, dy, ch in ((0, 0, 'S'), (1, 0, 'y'), (-1, 0, 'y'), (0, 1, 'y'), (0, -1, 'y')):
                c.put(x + dx, y + dy, ch)
    # a gilt rule under the emblem, and a carved rule above the button area
    c.hline(24, W - 25, 104, 'G')
    c.hline(24, W - 25, 103, 'g')
    c.hline(24, W - 25, 105, 'k')
    for x in (22, W - 23):
        c.put(x, 104, 'y')
    return c


def fail_panel():
    """The fail screen's back: a dark room with a skull between two guttering candles, then
    the rows ROOMS / BEST and COINS / BEST with a slot for each number, and TOTAL with the coin
    total's slot."""
    W, H = 144, 208
    c = framed_panel(W, H, 57, dim=0.7, inset=8)
    # the emblem: a skull on crossed bones, lit from below in red
    sk = U.scale(SKULL, 2, 2)
    centre_blit(c, sk, 72, 24)
    for cx in (36, 108):
        # a candle stub with a small flame
        c.rect(cx - 2, 26, cx + 2, 38, 'z')
        c.vline(cx + 2, 26, 38, 'Z')
        c.hline(cx - 3, cx + 3, 39, 'J')
        c.hline(cx - 3, cx + 3, 25, 'Z')
        for (dx, dy, ch) in ((0, -1, 'f'), (0, -2, 'F'), (-1, -1, 'F'), (1, -1, 'F'), (0, -3, 'f'), (0, -4, 'r')):
            c.put(cx + dx, 25 + dy, ch)
        glow(c, cx, 22, 12, WARM, 0.7)
    rows = (('rooms', 50), ('coins', 92))
    for name, y in rows:
        for text, cx in ((name, 40), ('best', 104)):
            t = tiny_label(text, 'Z' if text == 'best' else 'z')
            if text == 'coins':
                cc = COIN8
                c.blit(cc, cx - (t.w + 10) // 2, y - 1)
                c.blit(t, cx - (t.w + 10) // 2 + 10, y)
            else:
                c.blit(t, cx - t.w // 2, y)
        recess(c, 12, y + 9, 67, y + 26)
        recess(c, 76, y + 9, 131, y + 26)
    t = tiny_label('total', 'z')
    c.blit(COIN8, 72 - (t.w + 10) // 2, 133)
    c.blit(t, 72 - (t.w + 10) // 2 + 10, 134)
    recess(c, 44, 142, 99, 155)
    c.hline(20, W - 21, 164, 'k')
    c.hline(20, W - 21, 165, 'l')
    return c


def overlay_panel():
    W, H = 144, 240
    c = framed_panel(W, H, 61, dim=0.6, inset=6)
    # a header band for the overlay's title, and a rule beneath it
    c.rect(8, 8, W - 9, 22, 's')
    for y in range(9, 22):
        for x in range(9, W - 9):
            if dith(x, y, 0.2):
                c.put(x, y, 'm')
    c.hline(8, W - 9, 8, 'l')
    c.hline(8, W - 9, 23, 'k')
    c.hline(8, W - 9, 24, 'G')
    c.hline(8, W - 9, 25, 'u')
    for x in (8, W - 9):
        c.put(x, 24, 'y')
    return c


def settings_panel():
    W, H = 136, 120
    c = framed_panel(W, H, 67, dim=0.55, inset=8)
    title = label('settings', 'yyygggG', bold=True, track=2)
    centre_blit(c, title, W // 2, 16)
    c.hline(20, W - 21, 25, 'G')
    c.hline(20, W - 21, 26, 'u')
    return c


def coins_continue(pressed, disabled=False):
    W, H = 64, 24
    face, trim, dark = ('5', 'C', '4')
    c, ft, fb = panel(W, H, face=face, trim=trim, dark=dark, pressed=pressed, lip=3)
    cy = (ft + fb) // 2 + 1
    c.blit(COIN12, 9, cy - 6)
    # the slot for the price: centred 11.5 right of the button's middle
    recess(c, 30, cy - 6, 57, cy + 5, fill='k', lit=trim)
    if disabled:
        c = grey(c)
    return c


def make_hud():
    o = U.Out('assets/sprites/ui_hud.px', '''
The game screen's HUD: the reset key (the cog is in ui.px), the symbols before the coin and
room counts, the bare fist shown when no weapon is held, the clock's colon, and the two
tutorial hints (the swipe on a touch screen, the arrow keys on the desktop).''')
    o.raw()
    o.raw('use ui')
    o.comment('The reset key: a circular arrow on a 16x16 stone key, like the cog beside it.')
    ic = restart_icon({})
    o.sprite('buttonResetUp', [U.small_button(ic, False)], 'pivot=center')
    o.sprite('buttonResetOver', [U.small_button(ic, True)], 'pivot=center')
    o.comment('The coin before the coin count, and the doorway before the endless room count.')
    o.sprite('hudCoin', [COIN8], 'pivot=center')
    o.sprite('hudRoomIcon', [ROOM8], 'pivot=center')
    o.comment('No weapon: a bare fist, for the plate when nothing is held.')
    f = C(16, 16)
    f.blit(FIST, 1, 1)
    o.sprite('bareHandsUI', [f], 'pivot=center')
    o.comment('The clock\'s separator, in case the clock text wants one.')
    col = C(2, 5)
    col.rect(0, 0, 1, 1, '@')
    col.rect(0, 3, 1, 4, '@')
    o.sprite('clockColon', [col], 'pivot=center')
    o.comment('''The swipe hint, 6 frames of 40x40: a finger pressed low drags up, its trail behind and
a gold chevron ahead; the fader fades it out.''')
    o.sprite('swipeHint', swipe_hint(), 'pivot=center')
    o.comment('The desktop\'s hint: the arrow keys, the up key unlit then lit and pressed.')
    o.sprite('keysHint', keys_hint(), 'pivot=center')
    o.write()


def make_screens():
    o = U.Out('assets/sprites/ui_screens.px', '''
The in-game pop-ups, the end screens, the settings screen and the service overlays.

Panels are stone in an iron frame with gilt rivets, darkened in the middle so that text and
digits set on them read. Buttons come as Up and Over (pressed: the face one unit lower) and,
where a control can be off, Disabled (greyed).''')
    o.raw()
    o.raw('use ui')

    o.comment('The pop-ups\' panel ("Panel") and titles.')
    o.sprite('popUpPanel', [framed_panel(136, 96, 71)], 'pivot=center', per_band=1)
    o.sprite('popUpTitlePaused', [label('paused', track=2)], 'pivot=center')
    o.sprite('popUpTitleContinue', [label('continue?', track=1)], 'pivot=center')
    o.sprite('popUpTitleEndless', [label('endless mode', track=1)], 'pivot=center')

    o.comment('The pause pop-up\'s keys: resume (a play triangle), restart, back to the menu.')
    for name, ic in (('Resume', PLAY), ('Restart', restart_icon({'j': 'y', 'i': 'g', 'I': 'G'})),
                     ('Menu', DOOR)):
        o.sprite(f'button{name}Up', [icon_key(40, 18, ic, False)], 'pivot=center')
        o.sprite(f'button{name}Over', [icon_key(40, 18, ic, True)], 'pivot=center')
    o.comment('The close key: a red X.')
    o.sprite('buttonCloseUp', [icon_key(14, 14, CLOSE_X, False, lip=2, dy=-1)], 'pivot=center')
    o.sprite('buttonCloseOver', [icon_key(14, 14, CLOSE_X, True, lip=2, dy=-1)], 'pivot=center')
    o.comment('''The coin continue: coins on a torch-warm key, and a dark slot on the right where the
code sets the price (centred 11.5 right of the middle).''')
    o.sprite('buttonCoinsContinueUp', [coins_continue(False)], 'pivot=center')
    o.sprite('buttonCoinsContinueOver', [coins_continue(True)], 'pivot=center')
    o.sprite('buttonCoinsContinueDisabled', [coins_continue(True, True)], 'pivot=center')
    o.comment('The more-games key.')
    o.sprite('buttonMoreGamesUp', [text_key(40, 18, 'more', False)], 'pivot=center')
    o.sprite('buttonMoreGamesOver', [text_key(40, 18, 'more', True)], 'pivot=center')

    o.comment('''The congratulations panels: WELL DONE over crossed swords in a laurel wreath, and the
alternative after the later packs, CONGRATULATIONS over a crown. The area under the gilt rule
(from y 106 down) is left plain for the next key.''')
    o.sprite('congratsPanel', [congrats_panel(False)], 'pivot=center', per_band=1)
    o.sprite('congratsAltPanel', [congrats_panel(True)], 'pivot=center', per_band=1)
    o.sprite('buttonNextUp', [text_key(48, 20, 'next', False, ARROW_R)], 'pivot=center')
    o.sprite('buttonNextOver', [text_key(48, 20, 'next', True, ARROW_R)], 'pivot=center')
    o.comment('The share key: three linked dots.')
    o.sprite('googleShareUp', [icon_key(40, 18, SHARE, False)], 'pivot=center')
    o.sprite('googleShareOver', [icon_key(40, 18, SHARE, True)], 'pivot=center')

    o.comment('''The fail screen's panel, 144x208. Its number slots, as offsets of their middles from the
panel's middle (x right, y up): ROOMS (-32, 36), its BEST (32, 36); COINS (-32, -6), its BEST
(32, -6); TOTAL (0, -45). The slots are 56x18 (TOTAL 56x14). Below y 166 it is plain for the keys.''')
    o.sprite('failPanel', [fail_panel()], 'pivot=center', per_band=1)
    o.sprite('buttonRetryUp', [text_key(64, 24, 'retry', False, ramp='yyyyggG')], 'pivot=center')
    o.sprite('buttonRetryOver', [text_key(64, 24, 'retry', True, ramp='eyyyygg')], 'pivot=center')
    o.sprite('buttonLevelSelectUp', [icon_key(24, 24, GRID, False)], 'pivot=center')
    o.sprite('buttonLevelSelectOver', [icon_key(24, 24, GRID, True)], 'pivot=center')
    o.sprite('buttonLeaderboardUp', [icon_key(28, 28, PODIUM, False)], 'pivot=center')
    o.sprite('buttonLeaderboardOver', [icon_key(28, 28, PODIUM, True)], 'pivot=center')
    o.sprite('buttonLeaderboardDisabled', [grey(icon_key(28, 28, PODIUM, True))], 'pivot=center')
    o.comment('The mark beside a new best: a red ribbon.')
    o.sprite('newBestMark', [ribbon(tiny_text('new best', 'y').w + 10, 9, 'new best')], 'pivot=center')

    o.comment('''The settings: the music (a note) and effects (a speaker) toggles, lit when on, dark and
crossed out when off, and the screen's panel.''')
    o.sprite('musicOn', [toggle(NOTE, True)], 'pivot=center')
    o.sprite('musicOff', [toggle(NOTE, False)], 'pivot=center')
    o.sprite('sfxOn', [toggle(SPEAKER, True)], 'pivot=center')
    o.sprite('sfxOff', [toggle(SPEAKER, False)], 'pivot=center')
    o.sprite('settingsPanel', [settings_panel()], 'pivot=center', per_band=1)

    o.comment('''The leaderboard and achievement overlays: a tall panel with a header band for the
title (y 9 to 22), and the achievements' icons in the game's order: GRADUATE, ROCKYS, FACTORY,
GRAVEYARD, HUNTER, SLAYER, RICH, ICKY, MORBID, BACON, KING, CASTLE, REANIMATOR; a locked one
shows the grey padlock.''')
    o.sprite('overlayPanel', [overlay_panel()], 'pivot=center', per_band=1)
    o.sprite('achievementIcons', [achievement_icon(n) for n in ACH_ORDER], 'pivot=center')
    o.sprite('achievementLocked', [achievement_locked()], 'pivot=center')
    o.write()


if __name__ == '__main__':
    # ui_art's icons come from its import; its REVIEW list collects only what is drawn here
    U.REVIEW.clear()
    make_hud()
    make_screens()
    if '--sheet' in sys.argv:
        U.review_sheet('docs/ui/sprites-2.png', width=900)
