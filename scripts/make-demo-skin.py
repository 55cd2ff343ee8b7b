#!/usr/bin/env python3
"""Draws every picture of the demo skin and writes its cg.txt.

Usage: python3 scripts/make-demo-skin.py [output folder]
(default: skins/demo/config next to this script's parent folder).

Standard library only. Floats are limited to + - * / and sqrt, so the
pictures come out byte for byte the same on every run.
"""
import math
import os
import struct
import sys
import zlib

# The client fills the game title box with exactly this colour, so the top
# band is built around it.
BAND = (82, 7, 11)
GOLD = (214, 170, 92)
GOLD_LIGHT = (240, 214, 156)
GOLD_DARK = (150, 104, 46)
CREAM = (255, 240, 212)
WINE = (112, 22, 28)
WINE_DARK = (52, 5, 9)


def lerp(c0, c1, t):
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vgrad(c0, c1, y0, y1):
    return lambda x, y: lerp(c0, c1, (y - y0) / (y1 - y0))


def radial(c0, c1, cx, cy, r):
    return lambda x, y: lerp(c0, c1, math.sqrt((x - cx) ** 2 + (y - cy) ** 2) / r)


# Signed distance functions: negative inside, in pixels. Coverage of a pixel
# is 0.5 - distance at its centre, which gives one pixel of anti-aliasing.

def circle(cx, cy, r):
    return lambda x, y: math.sqrt((x - cx) ** 2 + (y - cy) ** 2) - r


def rrect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hw, hh = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hw, abs(y - cy) - hh
        ox, oy = max(qx, 0.0), max(qy, 0.0)
        return math.sqrt(ox * ox + oy * oy) + min(max(qx, qy), 0.0) - r
    return d


def seg(ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def d(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / ll
        t = 0.0 if t < 0 else 1.0 if t > 1 else t
        px, py = x - ax - dx * t, y - ay - dy * t
        return math.sqrt(px * px + py * py) - w / 2
    return d


def polyline(pts, w):
    return union(*[seg(*pts[i], *pts[i + 1], w) for i in range(len(pts) - 1)])


def convex(pts):
    n = len(pts)
    area = sum(pts[i][0] * pts[(i + 1) % n][1] - pts[(i + 1) % n][0] * pts[i][1] for i in range(n))
    s = 1.0 if area > 0 else -1.0
    edges = []
    for i in range(n):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
        ln = math.sqrt((bx - ax) ** 2 + (by - ay) ** 2)
        edges.append((ax, ay, s * (by - ay) / ln, -s * (bx - ax) / ln))
    return lambda x, y: max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)


def stroke(sdf, w):
    return lambda x, y: abs(sdf(x, y)) - w / 2


def union(*sdfs):
    return lambda x, y: min(f(x, y) for f in sdfs)


def inter(*sdfs):
    return lambda x, y: max(f(x, y) for f in sdfs)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def sparkle(cx, cy, r):
    """Four-pointed star: two thin diamonds."""
    t = r * 0.28
    return union(convex([(cx, cy - r), (cx + t, cy), (cx, cy + r), (cx - t, cy)]),
                 convex([(cx - r, cy), (cx, cy - t), (cx + r, cy), (cx, cy + t)]))


class Canvas:
    """RGBA picture with straight (not premultiplied) alpha in 0..1."""

    def __init__(self, w, h, rgb=(0, 0, 0), alpha=0.0):
        self.w, self.h = w, h
        self.px = [float(v) for v in (*rgb, alpha)] * (w * h)

    def get(self, x, y):
        i = (y * self.w + x) * 4
        return tuple(self.px[i:i + 4])

    def set(self, x, y, rgba):
        i = (y * self.w + x) * 4
        self.px[i:i + 4] = [float(v) for v in rgba]

    def blend(self, x, y, rgb, a):
        """Source-over with straight alpha."""
        if a <= 0:
            return
        p, i = self.px, (y * self.w + x) * 4
        da = p[i + 3] * (1 - a)
        oa = a + da
        p[i] = (rgb[0] * a + p[i] * da) / oa
        p[i + 1] = (rgb[1] * a + p[i + 1] * da) / oa
        p[i + 2] = (rgb[2] * a + p[i + 2] * da) / oa
        p[i + 3] = oa

    def field(self, fn, box=None):
        """fn(x, y) -> (rgb, alpha) or None, for each pixel centre in box."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                r = fn(x + 0.5, y + 0.5)
                if r:
                    self.blend(x, y, r[0], r[1])

    def fill(self, sdf, paint, box=None, opacity=1.0, hard=False):
        def fn(x, y):
            cov = 0.5 - sdf(x, y)
            if cov <= 0 or (hard and cov < 0.5):
                return None
            if hard:
                cov = 1.0
            return (paint(x, y) if callable(paint) else paint), opacity * min(cov, 1.0)
        self.field(fn, box)

    def glow(self, sdf, rgb, radius, peak, box=None):
        """Soft halo outside a shape, fading to nothing at radius."""
        def fn(x, y):
            d = sdf(x, y)
            if d <= 0 or d >= radius:
                return None
            t = 1 - d / radius
            return rgb, peak * t * t
        self.field(fn, box)

    def crop(self, x, y, w, h):
        c = Canvas(w, h)
        for row in range(h):
            i = ((y + row) * self.w + x) * 4
            c.px[row * w * 4:(row + 1) * w * 4] = self.px[i:i + w * 4]
        return c

    def paste(self, src, x, y):
        for row in range(src.h):
            i = ((y + row) * self.w + x) * 4
            self.px[i:i + src.w * 4] = src.px[row * src.w * 4:(row + 1) * src.w * 4]

    def png(self):
        out = bytearray()
        for v in self.px:
            v = int(v * 255 + 0.5) if len(out) % 4 == 3 else int(v + 0.5)
            out.append(0 if v < 0 else 255 if v > 255 else v)
        return png_bytes(self.w, self.h, bytes(out))


def png_bytes(w, h, rgba):
    def chunk(tag, data):
        return (struct.pack('>I', len(data)) + tag + data +
                struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF))
    stride = w * 4
    raw = bytearray()
    for y in range(h):
        row = rgba[y * stride:(y + 1) * stride]
        raw.append(1)  # "Sub" filter: neighbouring pixels of gradients are alike
        raw += row[:4]
        raw += bytes([(row[i] - row[i - 4]) & 255 for i in range(4, stride)])
    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
            chunk(b'IEND', b''))


# ---------------------------------------------------------------- game window

TOP_H = 80          # top band: logo, title, user name, two rows of buttons
SIDE_W = 4
BOTTOM_H = 4
CORNER_W = 8
# Frame edge from outside in (sides, bottom band).
EDGE = [(30, 4, 7), (176, 128, 60), (96, 60, 30), (44, 6, 10)]


def band_color(y):
    """Colour of the top band's row y (the band is the same along x)."""
    if y == 0:
        return (150, 98, 48)
    if y < 6:
        return lerp((128, 22, 26), BAND, (y - 1) / 5)
    if y < 44:
        return BAND
    if y < 74:
        return lerp(BAND, (58, 5, 9), (y - 44) / 30)
    return [(90, 60, 28), (208, 164, 88), (170, 124, 58), (44, 6, 10), (36, 5, 8), (30, 4, 7)][y - 74]


def on_band(w, h, top):
    c = Canvas(w, h, alpha=1.0)
    for y in range(h):
        for x in range(w):
            c.set(x, y, (*band_color(top + y), 1.0))
    return c


def frame_pieces():
    tl, top, tr = Canvas(CORNER_W, TOP_H), on_band(8, TOP_H, 0), Canvas(CORNER_W, TOP_H)
    for y in range(TOP_H):
        for x in range(CORNER_W):
            c = EDGE[x] if x < SIDE_W and y > 0 else band_color(y)
            tl.set(x, y, (*c, 1.0))
            tr.set(CORNER_W - 1 - x, y, (*c, 1.0))
    left, right = Canvas(SIDE_W, 8), Canvas(SIDE_W, 8)
    bottom, bl, br = Canvas(8, BOTTOM_H), Canvas(CORNER_W, BOTTOM_H), Canvas(CORNER_W, BOTTOM_H)
    for y in range(8):
        for x in range(SIDE_W):
            left.set(x, y, (*EDGE[x], 1.0))
            right.set(SIDE_W - 1 - x, y, (*EDGE[x], 1.0))
    for y in range(BOTTOM_H):
        for x in range(8):
            bottom.set(x, y, (*EDGE[BOTTOM_H - 1 - y], 1.0))
        for x in range(CORNER_W):
            c = EDGE[min(x, BOTTOM_H - 1 - y)]
            bl.set(x, y, (*c, 1.0))
            br.set(CORNER_W - 1 - x, y, (*c, 1.0))
    return [tl, top, tr, left, right, bl, bottom, br]


# Icon glyphs for 30 x 22 buttons, centred on (15, 11).
def g_close(o):
    return union(seg(10, 6 + o, 20, 16 + o, 1.8), seg(20, 6 + o, 10, 16 + o, 1.8))


def g_max(o):
    return stroke(rrect(9.5, 5.5 + o, 20.5, 16.5 + o, 1.5), 1.6)


def g_restore(o):
    back = polyline([(12, 8 + o), (12, 4.5 + o), (22, 4.5 + o), (22, 13.5 + o), (19, 13.5 + o)], 1.5)
    return union(back, stroke(rrect(8.5, 8.5 + o, 18.5, 17.5 + o, 1.2), 1.5))


def g_min(o):
    return seg(10, 15 + o, 20, 15 + o, 2.0)


def g_full(o):
    a, b, c, d = 9, 21, 5 + o, 17 + o
    return union(polyline([(a, c + 4), (a, c), (a + 4, c)], 1.7), polyline([(b - 4, c), (b, c), (b, c + 4)], 1.7),
                 polyline([(a, d - 4), (a, d), (a + 4, d)], 1.7), polyline([(b - 4, d), (b, d), (b, d - 4)], 1.7))


def g_tray(o):
    arrow = union(seg(15, 3.5 + o, 15, 12 + o, 1.7), polyline([(11.5, 9 + o), (15, 12.5 + o), (18.5, 9 + o)], 1.7))
    return union(arrow, polyline([(8.5, 12.5 + o), (8.5, 17.5 + o), (21.5, 17.5 + o), (21.5, 12.5 + o)], 1.7))


def g_refresh(o):
    cx, cy = 15, 11 + o
    quarter = lambda x, y: max(cx - x, y - cy)  # top-right quarter, kept open
    arc = minus(stroke(circle(cx, cy, 5.5), 1.7), quarter)
    return union(arc, convex([(14, cy - 9), (14, cy - 2), (19, cy - 5.5)]))


def icon_button(glyph, hot, top):
    """Normal, pressed and hover images of a 30 x 22 icon button on the band."""
    states = []
    for plate, ink, o in ((None, GOLD_LIGHT, 0), (WINE_DARK, GOLD, 1), (hot, CREAM, 0)):
        c = on_band(30, 22, top)
        if plate:
            c.fill(rrect(1, 1, 29, 21, 5), plate)
            c.fill(stroke(rrect(1.5, 1.5, 28.5, 20.5, 4.5), 1), GOLD, opacity=0.45)
        c.fill(glyph(o), ink)
        states.append(c)
    return states


def pill_button(w, h, bg, look, deco=None):
    """Rounded button; look gives (top colour, bottom colour, border) per state."""
    states = []
    for k in range(3):
        c0, c1, border = look[k]
        c = bg(w, h)
        c.fill(rrect(0.5, 0.5, w - 0.5, h - 0.5, 6), border)
        c.fill(rrect(1.5, 1.5, w - 1.5, h - 1.5, 5), vgrad(c0, c1, 1, h - 1))
        c.fill(seg(6, 2.5, w - 6, 2.5, 1), (255, 255, 255), opacity=0.18)  # top sheen
        if deco:
            deco(c, k)
        states.append(c)
    return states


PRIMARY = [((240, 204, 128), (196, 146, 66), (120, 80, 30)),
           ((180, 132, 58), (214, 168, 90), (96, 62, 24)),
           ((255, 228, 164), (222, 172, 88), (150, 104, 40))]
SECONDARY = [(WINE, (74, 9, 13), (190, 146, 76)),
             (WINE_DARK, (80, 10, 14), (150, 110, 54)),
             ((150, 34, 38), (100, 16, 20), (240, 204, 136))]
# The flash alternates normal and hover, so hover must stand out.
GM_LOOK = [SECONDARY[0], SECONDARY[1], ((214, 54, 50), (150, 24, 28), (255, 226, 160))]
PANEL = [((96, 18, 24), (50, 6, 10), (176, 136, 64)),
         ((36, 4, 7), (62, 8, 12), (139, 111, 47)),
         ((136, 30, 34), (80, 12, 16), (232, 196, 120))]


def chat_deco(c, k):
    o = 1 if k == 1 else 0
    c.fill(union(rrect(7, 8 + o, 19, 16 + o, 3), convex([(9, 15 + o), (13, 15 + o), (9, 19 + o)])), GOLD_LIGHT)


def chevron_deco(c, k):
    o = 1 if k == 1 else 0
    c.fill(polyline([(c.w - 16, 10 + o), (c.w - 12, 14 + o), (c.w - 8, 10 + o)], 1.7), GOLD_LIGHT)


def label_button(w, h, top):
    """A flat caption on the band (start with the system): underline on hover."""
    states = []
    for ink, opacity in ((None, 0), (GOLD_DARK, 0.9), (GOLD, 0.9)):
        c = on_band(w, h, top)
        if ink:
            c.fill(seg(6, h - 4.5, w - 6, h - 4.5, 1.2), ink, opacity=opacity)
        states.append(c)
    return states


def draw_logo(c, ox, oy, s=1.0):
    """Emblem and a stroked "DEMO" word mark in a 160 x 50 box at (ox, oy)."""
    P = lambda x, y: (ox + x * s, oy + y * s)
    box = (ox, oy, ox + 160 * s, oy + 50 * s)
    gold = vgrad((255, 232, 166), (196, 140, 56), oy + 6 * s, oy + 44 * s)
    c.glow(circle(*P(25, 25), 20 * s), (255, 200, 110), 8 * s, 0.35, box)
    c.fill(circle(*P(25, 25), 17 * s), vgrad((132, 24, 30), WINE_DARK, oy + 8 * s, oy + 42 * s), box)
    c.fill(stroke(circle(*P(25, 25), 19 * s), 2.6 * s), gold, box)
    c.fill(sparkle(*P(25, 25), 12 * s), vgrad(CREAM, GOLD, oy + 13 * s, oy + 37 * s), box)
    w = 4 * s
    letters = union(
        polyline([P(62, 13), P(56, 13), P(56, 37), P(62, 37)], w),                            # D
        inter(stroke(circle(*P(62, 25), 12 * s), w), lambda x, y: ox + 62 * s - x),
        polyline([P(95, 13), P(82, 13), P(82, 37), P(95, 37)], w), seg(*P(82, 25), *P(93, 25), w),  # E
        polyline([P(103, 37), P(103, 13), P(113, 27), P(123, 13), P(123, 37)], w),            # M
        stroke(circle(*P(143, 25), 12 * s), w))                                              # O
    c.fill(letters, gold, box)
    c.fill(seg(*P(56, 45), *P(155, 45), 1.2 * s),
           lambda x, y: lerp(GOLD, BAND, abs(x - ox - 105.5 * s) / (50 * s)), box, opacity=0.8)


def logo():
    c = Canvas(160, 50)
    draw_logo(c, 0, 0)
    # Keep alpha, but give every pixel the band colour behind it: the logo
    # looks right whether or not it is drawn with its alpha channel.
    for y in range(c.h):
        back = band_color(LOGO_Y + y)
        for x in range(c.w):
            r, g, b, a = c.get(x, y)
            c.set(x, y, (*lerp(back, (r, g, b), a), a))
    return c


def black_bg(w, h):
    return Canvas(w, h, alpha=1.0)  # the server panel's background brush is black


# [gamePicN] in number order: (name, states stacked "interval" apart)
INTERVAL = 2
SHEET_W = 320
LOGO_X, LOGO_Y = 12, 15
ICON_Y, ROW2_Y, SERVER_Y = 6, 46, 12


def game_pictures():
    frame = frame_pieces()
    names = ['top-left corner', 'top band', 'top-right corner', 'left side', 'right side',
             'bottom-left corner', 'bottom band', 'bottom-right corner']
    pics = [(n, [p]) for n, p in zip(names, frame)]
    pics += [
        ('close', icon_button(g_close, (200, 48, 44), ICON_Y)),
        ('maximise', icon_button(g_max, (140, 30, 34), ICON_Y)),
        ('restore', icon_button(g_restore, (140, 30, 34), ICON_Y)),
        ('minimise', icon_button(g_min, (140, 30, 34), ICON_Y)),
        ('full screen', icon_button(g_full, (140, 30, 34), ICON_Y)),
        ('hide to tray', icon_button(g_tray, (140, 30, 34), ICON_Y)),
        ('refresh', icon_button(g_refresh, (140, 30, 34), ICON_Y)),
        ('gold text button', pill_button(72, 26, lambda w, h: on_band(w, h, ROW2_Y), PRIMARY)),
        ('wine text button', pill_button(72, 26, lambda w, h: on_band(w, h, ROW2_Y), SECONDARY)),
        ('server panel switch button', pill_button(70, 23, black_bg, PANEL)),
        ('GM chat button', pill_button(80, 26, lambda w, h: on_band(w, h, ROW2_Y), GM_LOOK, chat_deco)),
        ('server list button', pill_button(96, 24, lambda w, h: on_band(w, h, SERVER_Y), SECONDARY, chevron_deco)),
        ('start with the system label', label_button(72, 26, ROW2_Y)),
    ]
    return pics


def pack(pics, width, gap=2):
    """Shelf packing in number order; returns rectangles and the sheet height."""
    rects, x, y, shelf = [], 0, 0, 0
    for _, states in pics:
        w = states[0].w
        h = len(states) * states[0].h + (len(states) - 1) * INTERVAL
        if x + w > width:
            x, y, shelf = 0, y + shelf + gap, 0
        rects.append((x, y, w, states[0].h))
        x, shelf = x + w + gap, max(shelf, h)
    return rects, (y + shelf + 3) // 4 * 4


def style_sheet(pics):
    rects, height = pack(pics, SHEET_W)
    sheet = Canvas(SHEET_W, height)
    for (x, y, w, h), (_, states) in zip(rects, pics):
        for k, img in enumerate(states):
            sheet.paste(img, x, y + k * (h + INTERVAL))
    return sheet, rects


# ---------------------------------------------------------------- launcher

L_W, L_H = 900, 560
PANEL_RECT = (14, 14, 886, 546)
HEADER_B = 62                       # bottom of the translucent header band
LOGIN = (520, 96, 340, 400)         # HTML area: x, y, width, height
HOME_BTN, REG_BTN = (40, 482), (96, 482)
MIN_BTN, CLOSE_BTN = (804, 24), (840, 24)
ORB = (250, 262)


def ridge(points):
    """Hill silhouette through points, filled downwards."""
    def d(x, y):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            if x0 <= x <= x1:
                return y0 + (y1 - y0) * (x - x0) / (x1 - x0) - y
        return 1e9
    return d


def rays(cx, cy, reach, n, body):
    """Faint light rays; cos(n*a) as the Chebyshev polynomial of cos(a)."""
    def fn(x, y):
        if body(x, y) > 0:
            return None
        dx, dy = x - cx, y - cy
        r = math.sqrt(dx * dx + dy * dy)
        if r < 1 or r > reach:
            return None
        c, t0, t1 = dx / r, 1.0, dx / r
        for _ in range(n - 1):
            t0, t1 = t1, 2 * c * t1 - t0
        strength = ((1 + t1) / 2) ** 6 * (1 - r / reach)
        return (255, 210, 140), 0.16 * strength
    return fn


def launcher_background():
    c = Canvas(L_W, L_H)
    x0, y0, x1, y1 = PANEL_RECT
    panel = rrect(x0, y0, x1, y1, 18)
    body = inter(panel, lambda x, y: HEADER_B - y)
    header = inter(panel, lambda x, y: y - HEADER_B)
    c.glow(panel, (12, 2, 4), 14, 0.45)                                    # soft shadow in the margin
    c.fill(body, radial((124, 26, 32), (34, 6, 12), ORB[0], ORB[1], 560), (x0, HEADER_B, x1, y1), 0.95)
    c.fill(header, vgrad((60, 10, 16), (24, 5, 9), y0, HEADER_B), (x0, y0, x1, HEADER_B + 1), 0.62)
    c.fill(stroke(panel, 1.2), GOLD, opacity=0.55)
    c.fill(seg(x0 + 18, HEADER_B + 0.5, x1 - 18, HEADER_B + 0.5, 1),
           lambda x, y: lerp(GOLD, (60, 10, 16), abs(x - 450) / 430), (x0, HEADER_B - 1, x1, HEADER_B + 2), 0.9)
    draw_logo(c, 28, 18, 0.52)
    # Key art: a moon with rings, light rays and hills.
    c.field(rays(ORB[0], ORB[1], 420, 14, body), (x0, HEADER_B, x1, y1))
    c.glow(circle(*ORB, 62), (255, 190, 110), 70, 0.35, (ORB[0] - 140, ORB[1] - 140, ORB[0] + 140, ORB[1] + 140))
    c.fill(circle(*ORB, 62), radial(CREAM, (228, 154, 74), ORB[0] - 24, ORB[1] - 24, 110),
           (ORB[0] - 64, ORB[1] - 64, ORB[0] + 64, ORB[1] + 64))
    for r, w, op in ((90, 1.4, 0.55), (116, 1.0, 0.32), (146, 0.8, 0.18)):
        c.fill(stroke(circle(*ORB, r), w), GOLD, (ORB[0] - r - 2, ORB[1] - r - 2, ORB[0] + r + 2, ORB[1] + r + 2), op)
    hills = [([(14, 380), (90, 350), (170, 392), (260, 338), (350, 384), (430, 352), (520, 396), (640, 370), (760, 392), (886, 362)], (72, 12, 20)),
             ([(14, 430), (120, 398), (220, 440), (330, 404), (440, 446), (530, 416), (680, 402), (800, 426), (886, 408)], (46, 7, 13)),
             ([(14, 478), (140, 456), (280, 486), (420, 460), (540, 482), (700, 470), (886, 488)], (30, 4, 9))]
    for pts, col in hills:
        c.fill(inter(ridge(pts), body), col, (x0, 330, x1, y1))
    for sx, sy, sr in ((96, 130, 6), (402, 116, 8), (458, 206, 5), (74, 268, 4), (384, 312, 5), (180, 160, 3)):
        c.fill(sparkle(sx, sy, sr), CREAM, (sx - sr - 1, sy - sr - 1, sx + sr + 1, sy + sr + 1), 0.85)
    # Opaque card under the login page; the page covers it once loaded.
    lx, ly, lw, lh = LOGIN
    card = rrect(lx - 3, ly - 3, lx + lw + 3, ly + lh + 3, 4)
    c.glow(card, (8, 1, 3), 16, 0.5, (lx - 20, ly - 20, lx + lw + 20, ly + lh + 20))
    c.fill(card, (24, 9, 13), (lx - 4, ly - 4, lx + lw + 4, ly + lh + 4))
    c.fill(stroke(rrect(lx - 2.5, ly - 2.5, lx + lw + 2.5, ly + lh + 2.5, 3.5), 1.2), GOLD,
           (lx - 5, ly - 5, lx + lw + 5, ly + lh + 5))
    c.fill(rrect(lx, ly, lx + lw, ly + lh, 0.5), vgrad((36, 12, 18), (22, 8, 12), ly, ly + lh),
           (lx, ly, lx + lw, ly + lh))
    return c


def launcher_button(bg, pos, size, draw, shape, soft=True):
    """Cuts the background under the button and draws one state on it.

    The button is copied without its alpha and pure black is the colour key,
    so pixels outside the shape become black and nothing inside may be black.
    A shape that is not soft keeps only its pixels covered more than half.
    """
    w, h = size
    c = bg.crop(pos[0], pos[1], w, h)
    draw(c)
    for y in range(h):
        for x in range(w):
            if shape(x + 0.5, y + 0.5) >= (0.5 if soft else 0.0):
                c.set(x, y, (0, 0, 0, 0))
            else:
                r, g, b, _ = c.get(x, y)
                c.set(x, y, (max(r, 1), max(g, 1), max(b, 1), 1.0))
    return c


def g_house(o):
    return union(polyline([(12, 22 + o), (22, 13 + o), (32, 22 + o)], 2.4),
                 polyline([(15, 20 + o), (15, 32 + o), (29, 32 + o), (29, 20 + o)], 2.4),
                 polyline([(20, 32 + o), (20, 26 + o), (24, 26 + o), (24, 32 + o)], 2.0))


def g_register(o):
    head = stroke(circle(19, 17 + o, 4.5), 2.2)
    body = inter(stroke(circle(19, 34 + o, 9), 2.2), lambda x, y: y - (31 + o))
    plus = union(seg(28, 21 + o, 35, 21 + o, 2.2), seg(31.5, 17.5 + o, 31.5, 24.5 + o, 2.2))
    return union(head, body, plus)


def round_link_states(bg, pos, glyph):
    disc = circle(22, 22, 21)
    looks = [((70, 12, 18), GOLD, GOLD_LIGHT, 0),
             (vgrad((150, 104, 46), (206, 160, 80), 1, 43), GOLD_DARK, WINE_DARK, 1),
             (vgrad((255, 228, 164), (214, 164, 80), 1, 43), GOLD_LIGHT, WINE_DARK, 0)]
    out = []
    for fill, ring, ink, o in looks:
        def draw(c, fill=fill, ring=ring, ink=ink, o=o):
            c.fill(disc, fill)
            c.fill(stroke(circle(22, 22, 20.2), 1.6), ring)
            c.fill(glyph(o), ink)
        out.append(launcher_button(bg, pos, (44, 44), draw, disc))
    return out


def header_button_states(bg, pos, glyph, hot):
    plate = rrect(2, 2, 30, 26, 6)
    out = []
    for back, ink, o in ((None, GOLD_LIGHT, 0), (WINE_DARK, GOLD, 1), (hot, CREAM, 0)):
        def draw(c, back=back, ink=ink, o=o):
            if back:
                c.fill(plate, back)
            c.fill(glyph(o), ink, hard=not back)
        # Without a plate only the glyph is kept, hard-edged: an anti-aliased
        # rim would mix with the header's colour and show as a dark fringe
        # over a light desktop.
        out.append(launcher_button(bg, pos, (32, 28), draw, plate if back else glyph(o), soft=bool(back)))
    return out


def lg_min(o):
    return seg(10, 15 + o, 22, 15 + o, 2.2)


def lg_close(o):
    return union(seg(11, 9 + o, 21, 19 + o, 2.2), seg(21, 9 + o, 11, 19 + o, 2.2))


# ---------------------------------------------------------------- cg.txt

DEMO = 'http://127.0.0.1:18765'
WHITE, CREAM_REF, INK_REF = 16777215, 0xAAE1FF, 0x08143A   # GDI 0x00BBGGRR
# Public half of tools/demo-platform/demo-update-key.pem, the demo platform's test
# key: the demo client accepts updates signed with it (sign-update.sh).
DEMO_UPDATE_KEY = 'MCowBQYDK2VwAyEALwDOK4DE4wod/9ljt6RNh3x9tZqojBfM+epmjRLP2Y4='

# [gamebuttonN]: type, x, y, picture, title, tips, url, caption colour, shortCut.
# The first one is also the GM chat window's close button, so it must close.
# x: type 13 from the left edge, the others negative from the right edge.
GAME_BUTTONS = [
    (5, -34, ICON_Y, 9, '', '关闭', '', WHITE, 0),
    (6, -66, ICON_Y, 10, '', '最大化', '', WHITE, 0),
    (10, -66, ICON_Y, 11, '', '还原', '', WHITE, 0),
    (7, -98, ICON_Y, 12, '', '最小化', '', WHITE, 0),
    (11, -130, ICON_Y, 13, '', '全屏(F8)', '', WHITE, 8),
    (8, -162, ICON_Y, 14, '', '隐藏窗口(ALT+D)', '', WHITE, 9),
    (15, -194, ICON_Y, 15, '', '刷新', '', WHITE, 0),
    (1, -86, ROW2_Y, 16, '官方网站', '进入官方网站', DEMO + '/news', INK_REF, 0),
    (12, -162, ROW2_Y, 16, '客服反馈', '与客服反馈', DEMO + '/support', INK_REF, 0),
    (16, -238, ROW2_Y, 17, '清理缓存', '清理缓存', '', CREAM_REF, 0),
    (18, -314, ROW2_Y, 21, '开机自启', '开机自启动', '', CREAM_REF, 0),
    (14, -420, ROW2_Y, 19, 'GM聊天', '跟GM进行聊天', '', CREAM_REF, 0),
    (13, 490, SERVER_Y, 20, '选择服务器', '打开服务器列表窗口', '', CREAM_REF, 0),
]

# (title, type, shortCut). Not F10: Windows sends it as a system key.
MENUS = [('退出游戏', 1, 12), ('清理缓存', 2, 7), ('全屏切换', 3, 11)]

# [linkN]: type, url, x, y, width, height; N also names the N_n/d/o pictures.
LINKS = [
    (4, DEMO + '/login', LOGIN[0], LOGIN[1], LOGIN[2], LOGIN[3]),
    (1, DEMO + '/news', HOME_BTN[0], HOME_BTN[1], 44, 44),
    (1, DEMO + '/register?from=client;lang=zh', REG_BTN[0], REG_BTN[1], 44, 44),
    (2, '', MIN_BTN[0], MIN_BTN[1], 32, 28),     # empty url: nothing to open first
    (3, '', CLOSE_BTN[0], CLOSE_BTN[1], 32, 28),
]


def kv(key, value):
    value = str(value)
    return key + ' =' + (' ' + value if value else '')


def config_text(rects, counts):
    g = [
        ('gameheader', '/game/enter'),
        ('gameDomain', '127.0.0.1:18765'),
        ('linkCount', len(LINKS)),
        ('left', SIDE_W), ('right', SIDE_W), ('top', TOP_H), ('bottom', BOTTOM_H),
        ('topLeftImage', 1), ('topRightImage', 3), ('bottomLeftImage', 6), ('bottomRight', 8),
        ('topImage', 2), ('leftImage', 4),
        ('htmlHeadHeight', TOP_H),
        ('minGameWidth', 1024), ('minGameHeight', 700),
        ('urlplatform', DEMO + '/api/platform'), ('platform', 'demo'), ('gkey', 'demogame'),
        ('skey', 's1'), ('sign', 'demo-sign-key'),
    ]
    g += [('edgeImage%d' % n, n) for n in range(1, 9)]
    g += [
        ('titleColor', CREAM_REF), ('loginCenterColor', WHITE),
        ('title', '演示游戏'),
        ('firstUrl', ''),
        ('notityTitle', '演示游戏(单击恢复窗口)'),
        ('notifyCloseTitle', '演示游戏已隐藏到托盘'),
        ('clearFlashTitle', '清理缓存'),
        ('clearFlashMsg', '清理缓存后游戏资源将重新下载，确定要清理吗？'),
        ('closeMsg', '确定要退出游戏吗?'),
        ('versionUrl', '/update/version.txt'), ('exeUrl', '/update/client'),
        ('server', '127.0.0.1'), ('version', '1.0'), ('port', 18765),
        ('updatePublicKey', DEMO_UPDATE_KEY),
        ('menuCount', len(MENUS)),
        ('logx', LOGO_X), ('logy', LOGO_Y),
        ('titlex', 184), ('titley', 12), ('titleWidth', 190), ('titleHeight', 24),
        ('picCount', len(rects)), ('gameButtonCount', len(GAME_BUTTONS)),
    ]
    lines = ['; Demo skin for the local demo platform (http://127.0.0.1:18765). Saved in GBK;',
             '; every key is explained in docs/skin-reference.md. The pictures were drawn by',
             '; scripts/make-demo-skin.py; a copy of this folder is a skin of its own: edit it freely.',
             '[global]'] + [kv(k, v) for k, v in g]
    for n, (t, url, x, y, w, h) in enumerate(LINKS, 1):
        lines += ['', '[link%d]' % n, 'type = %d' % t, kv('url', url),
                  'x = %d' % x, 'y = %d' % y, 'width = %d' % w, 'height = %d' % h]
    for n, (title, t, key) in enumerate(MENUS, 1):
        lines += ['', '[menu%d]' % n, kv('title', title), 'type = %d' % t, 'shortCut = %d' % key]
    for n, ((x, y, w, h), count) in enumerate(zip(rects, counts), 1):
        lines += ['', '[gamePic%d]' % n, 'x = %d' % x, 'y = %d' % y, 'width = %d' % w, 'height = %d' % h,
                  'interval = %d' % (INTERVAL if count > 1 else 0), 'count = %d' % count]
    for n, (t, x, y, pic, title, tips, url, color, key) in enumerate(GAME_BUTTONS, 1):
        lines += ['', '[gamebutton%d]' % n, 'type = %d' % t, 'x = %d' % x, 'y = %d' % y,
                  'image = %d' % pic, kv('title', title), kv('tips', tips), kv('url', url),
                  'color = %d' % color, 'shortCut = %d' % key]
    return ('\r\n'.join(lines) + '\r\n').encode('gbk')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'skins', 'demo', 'config')
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)

    pics = game_pictures()
    sheet, rects = style_sheet(pics)
    write('style.png', sheet.png())
    write('logo.png', logo().png())
    bg = launcher_background()
    write('main1.png', bg.png())
    buttons = {2: round_link_states(bg, HOME_BTN, g_house),
               3: round_link_states(bg, REG_BTN, g_register),
               4: header_button_states(bg, MIN_BTN, lg_min, (120, 30, 36)),
               5: header_button_states(bg, CLOSE_BTN, lg_close, (196, 43, 43))}
    for n, (normal, down, over) in buttons.items():
        write('%d_n.png' % n, normal.png())
        write('%d_d.png' % n, down.png())
        write('%d_o.png' % n, over.png())
    write('cg.txt', config_text(rects, [len(s) for _, s in pics]))
    for n, ((name, _), (x, y, w, h)) in enumerate(zip(pics, rects), 1):
        print('gamePic%-2d %-28s x=%-3d y=%-3d %dx%d' % (n, name, x, y, w, h))


if __name__ == '__main__':
    main()
