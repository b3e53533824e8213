"""The reusable pieces of the look: caption texts, round icon buttons, pill buttons and cards,
all taken from the style sheet (content/style.toml)."""

from . import art
from .arabic import MARK_GROUPS
from .errors import ContentError
from .library import place

# Text against what stands behind it: normal text at least 4.5 : 1, text of 40 units and more
# at least 3 : 1.
LEAST_CONTRAST, LEAST_CONTRAST_LARGE, LARGE_TEXT = 4.5, 3.0, 40
# How far the halo of a speaking control reaches beyond it.
GLOW = 12


def luminance(colour):
    """The relative luminance of a colour "#rrggbb" (its alpha, if any, is left out)."""
    h = colour.lstrip("#")
    channels = [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)]
    lin = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def leastContrast(size):
    return LEAST_CONTRAST_LARGE if size >= LARGE_TEXT else LEAST_CONTRAST


def checkContrast(pairs, file):
    """Every text colour against its background, as the builder placed them; stops the build on
    the first that is too faint, naming the text."""
    for text, ink, back, size in pairs:
        ratio = contrast(ink, back)
        if ratio < leastContrast(size):
            raise ContentError(file, f"text {text!r} ({size} units) in {ink} on {back} has a contrast of "
                               f"{ratio:.2f} : 1, below {leastContrast(size)} : 1")


class Look:
    def __init__(self, lib, style, ink=None):
        self.lib = lib
        self.ink = ink      # measures Arabic ink (inkbox.Ink)
        self.c = style["palette"]
        self.t = style["type"]
        self.s = style["space"]
        # (text, ink, background, size) of every text placed on a known background
        self.pairs = []

    # texts --------------------------------------------------------------------------------

    def english(self, text, size, width, height, color=None, align="center", bold=False,
                multiline=False, valign="middle", on=None):
        """A caption; `on` is the colour behind it, checked for contrast."""
        color = color or self.c["ink"]
        if on:
            self.pairs.append((text, color, on, size))
        return self.lib.text(text, "Andika", size, color, width, height, align=align,
                             valign=valign, bold=bold, multiline=multiline)

    def inkOn(self, fill, size):
        """White where it reads on the fill, else the dark ink."""
        white = self.c["white"]
        return white if contrast(white, fill) >= leastContrast(size) else self.c["ink"]

    def arabic(self, text, size, width, height, font="Amiri", color=None, align="center", vowels=False):
        coloured = vowels and any(ch in m for m in MARK_GROUPS.values() for ch in text)
        extra = {"vowelColours": True} if coloured else {}
        return self.lib.text(text, font, size, color or self.c["ink"], width, height, align=align, **extra)

    # shapes -------------------------------------------------------------------------------

    def panel(self, w, h, fill=None, edge=None, r=None, shadow=True):
        items = []
        r = self.s["radius"] if r is None else r
        if shadow:
            items.append(art.rect(4, 6, w, h, self.c["shadow"], r))
        items.append(art.rect(0, 0, w, h, fill or self.c["paper"], r, edge or self.c["paperEdge"], 3))
        return self.lib.shape(items)

    # controls -----------------------------------------------------------------------------

    def roundFace(self, icon, fill, ink, pressed=False, size=88):
        """A round control face with its icon; pressed faces sink and darken."""
        dy = 3 if pressed else 0
        # The whole square takes the finger, not only the round of the face.
        items = [art.rect(0, 0, size, size, "#00000000"),
                 art.circle(size / 2, size / 2 + 4, size / 2 - 2, self.c["shadow"]),
                 art.circle(size / 2, size / 2 + dy, size / 2 - 3, fill, self.c["white"], 4)]
        # icons are drawn for the 88-unit face; a bigger face keeps them in its middle
        off = (size - 88) / 2
        for it in icon:
            it = dict(it)
            if "points" in it:
                it["points"] = [v + off + (dy if i % 2 else 0) for i, v in enumerate(it["points"])]
            for key in ("x", "cx"):
                if key in it:
                    it[key] += off
            for key in ("y", "cy"):
                if key in it:
                    it[key] += dy + off
            items.append(it)
        return self.lib.shape(items)

    def iconButton(self, name, icon, fill=None, ink=None, pressedFill=None, size=None):
        fill = fill or self.c["accent"]
        ink = ink or self.c["white"]
        size = size or self.s["target"]
        up = self.roundFace(icon, fill, ink, size=size)
        down = self.roundFace(icon, pressedFill or self.c["accentDark"], ink, pressed=True, size=size)
        return self.lib.button(name, [place(up)], down=[place(down)])

    def pill(self, w, h, fill, pressed=False, edge=None, radius=None):
        dy = 3 if pressed else 0
        r = h / 2 if radius is None else radius
        return self.lib.shape([art.rect(0, 5, w, h, self.c["shadow"], r),
                               art.rect(0, dy, w, h, fill, r, edge or self.c["white"], 3)])

    def pillButton(self, name, label, w=300, h=88, fill=None, size=None, ink=None, pressedFill=None,
                   edge=None, radius=None):
        fill = fill or self.c["teal"]
        size = size or self.t["button"]
        text = self.english(label, size, w - 24, h, color=ink or self.inkOn(fill, size), bold=True, on=fill)
        up = [place(self.pill(w, h, fill, edge=edge, radius=radius)), place(text, x=12)]
        down = [place(self.pill(w, h, pressedFill or self.c["tealDark"], True, edge=edge, radius=radius)),
                place(text, x=12, y=3)]
        return self.lib.button(name, up, down=down)

    def pillClip(self, name, label, w=300, h=88, fill=None, icon=None, cls=None, size=None, glow=False):
        """A clip that looks like a pill button (for controls that are clips in the app). With
        `glow`, a soft halo in the pressed-item colour stands behind it, hidden (`mcLit`): the app
        shows it while the control's recording plays."""
        fill = fill or self.c["teal"]
        children = []
        if glow:
            g = GLOW
            children.append(place(self.lib.shape([art.rect(-g, -g, w + 2 * g, h + 2 * g, self.c["cellDown"],
                                                           h / 2 + g, self.c["accent"], 4)]),
                                  name="mcLit", visible=False))
        children.append(place(self.pill(w, h, fill)))
        x = 18
        if icon:
            children.append(place(self.lib.shape(icon), x=8, y=0))
            x = 88
        size = size or self.t["button"]
        children.append(place(self.english(label, size, w - x - 14, h, color=self.inkOn(fill, size), bold=True,
                                           align="left" if icon else "center", on=fill), x=x))
        return self.lib.clip(name, children, cls=cls)
