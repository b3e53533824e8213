"""Drawn pictures: rounded panels, the control icons and a few ornaments, as shape items."""

import math


def rect(x, y, w, h, fill=None, r=0, stroke=None, lw=None):
    item = {"type": "rect", "x": x, "y": y, "w": w, "h": h}
    if r:
        item["r"] = r
    return _paint(item, fill, stroke, lw)


def circle(cx, cy, r, fill=None, stroke=None, lw=None):
    return _paint({"type": "circle", "cx": cx, "cy": cy, "r": r}, fill, stroke, lw)


def ellipse(cx, cy, rx, ry, fill=None, stroke=None, lw=None):
    return _paint({"type": "ellipse", "cx": cx, "cy": cy, "rx": rx, "ry": ry}, fill, stroke, lw)


def poly(points, fill=None, stroke=None, lw=None, closed=True):
    item = {"type": "poly", "points": [round(p, 2) for p in points]}
    if not closed:
        item["closed"] = False
    return _paint(item, fill, stroke, lw)


def line(points, stroke, lw):
    return {"type": "line", "points": [round(p, 2) for p in points], "stroke": stroke, "lineWidth": lw}


def vgradient(y0, y1, top, bottom):
    return {"linear": [0, y0, 0, y1], "stops": [[0, top], [1, bottom]]}


def _paint(item, fill, stroke, lw):
    if fill is not None:
        item["fill"] = fill
    if stroke is not None:
        item["stroke"] = stroke
        item["lineWidth"] = lw or 2
    return item


def arc(cx, cy, r, a0, a1, steps=18):
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts += [cx + r * math.cos(a), cy + r * math.sin(a)]
    return pts


def star(cx, cy, r, fill, points=5, inner=0.45):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = math.radians(-90 + i * 180 / points)
        pts += [cx + rr * math.cos(a), cy + rr * math.sin(a)]
    return poly(pts, fill)


def crescent(cx, cy, r, fill, cut):
    return [circle(cx, cy, r, fill), circle(cx + r * 0.38, cy - r * 0.12, r * 0.82, cut)]


# Control icons, drawn in a 88 x 88 box around (44, 44).

def iconArrow(ink, pointLeft):
    s = -1 if pointLeft else 1
    return [poly([44 - 20 * s, 30, 44 + 4 * s, 30, 44 + 4 * s, 20, 44 + 26 * s, 44,
                  44 + 4 * s, 68, 44 + 4 * s, 58, 44 - 20 * s, 58], ink)]


def iconBack(ink):
    # a curved arrow that turns back
    return [line(arc(48, 48, 18, -90, 120), ink, 8), poly([22, 30, 48, 16, 48, 44], ink)]


def iconPause(ink):
    return [rect(28, 24, 12, 40, ink, 3), rect(48, 24, 12, 40, ink, 3)]


def iconLoop(ink, on, offInk):
    items = [line(arc(44, 44, 20, 200, 480, 24), ink if on else offInk, 7),
             poly([58, 18, 70, 30, 54, 34], ink if on else offInk)]
    if not on:
        items.append(line([20, 68, 68, 20], offInk, 7))
    return items


def iconHelp(ink):
    return [line(arc(44, 36, 13, 180, 405, 16) + [44, 54], ink, 8), circle(44, 66, 5, ink)]


def iconPage(ink, paper):
    return [rect(22, 20, 44, 50, paper, 6, ink, 4), line([30, 34, 58, 34], ink, 4),
            line([30, 45, 58, 45], ink, 4), line([30, 56, 50, 56], ink, 4)]


def iconClose(ink):
    return [line([28, 28, 60, 60], ink, 9), line([60, 28, 28, 60], ink, 9)]


def iconPlay(ink):
    return [poly([32, 22, 68, 44, 32, 66], ink)]


def iconSpeaker(ink):
    return [poly([20, 36, 32, 36, 48, 22, 48, 66, 32, 52, 20, 52], ink),
            line(arc(50, 44, 12, -50, 50, 8), ink, 5), line(arc(50, 44, 22, -50, 50, 10), ink, 5)]


def iconList(ink):
    items = []
    for i, y in enumerate((26, 44, 62)):
        items += [circle(26, y, 5, ink), line([38, y, 66, y], ink, 6)]
    return items


def ribbon(x, y, w, h, fill, edge):
    return [poly([x, y, x + w, y, x + w, y + h, x + w / 2, y + h - w * 0.45, x, y + h], fill, edge, 3)]
