"""The symbol library being written: symbols by name, with texts and shapes shared by content."""

import hashlib
import json

from .errors import ContentError


def place(symbol, name=None, x=0, y=0, frm=None, to=None, visible=True, scale=None, alpha=None):
    """A placement, with only what differs from the loader's defaults."""
    p = {"symbol": symbol}
    if name:
        p["name"] = name
    if x:
        p["x"] = round(x, 2)
    if y:
        p["y"] = round(y, 2)
    if frm is not None:
        p["from"] = frm
    if to is not None:
        p["to"] = to
    if not visible:
        p["visible"] = False
    if scale is not None:
        p["scaleX"] = p["scaleY"] = scale
    if alpha is not None:
        p["alpha"] = alpha
    return p


def _digest(obj):
    return hashlib.sha1(json.dumps(obj, sort_keys=True, ensure_ascii=False).encode()).hexdigest()[:10]


class Library:
    def __init__(self, file):
        self.file = file
        self.symbols = {}

    def add(self, name, symbol):
        old = self.symbols.get(name)
        if old is not None and old != symbol:
            raise ContentError(self.file, "defined twice with different content", symbol=name)
        self.symbols[name] = symbol
        return name

    def text(self, text, font, size, color, width, height, align="center", valign="middle",
             bold=False, multiline=False, **extra):
        sym = {"kind": "text", "text": text, "font": font, "size": size, "color": color,
               "width": width, "height": height, "align": align, "valign": valign}
        if bold:
            sym["bold"] = True
        if multiline:
            sym["multiline"] = True
        sym.update(extra)
        return self.add("txt_" + _digest(sym), sym)

    def shape(self, items):
        sym = {"kind": "shape", "items": items}
        return self.add("shp_" + _digest(sym), sym)

    def clip(self, name, children, frames=None, labels=None, actions=None, cls=None, props=None):
        sym = {"kind": "clip"}
        if cls:
            sym["class"] = cls
        if frames and frames != 1:
            sym["frames"] = frames
        if labels:
            sym["labels"] = labels
        sym["children"] = children
        if actions:
            sym["actions"] = actions
        if props:
            sym["props"] = props
        return self.add(name, sym)

    def button(self, name, up, down=None, hit=None, over=None):
        sym = {"kind": "button", "up": up}
        if over is not None:
            sym["over"] = over
        if down is not None:
            sym["down"] = down
        if hit is not None:
            sym["hit"] = hit
        return self.add(name, sym)
