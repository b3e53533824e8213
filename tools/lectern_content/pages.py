"""The content clip mcCon: one frame per page, the index first, the closing page last."""

import math

from . import art
from .inkbox import BASELINE_BELOW_MIDDLE, inkBox
from .library import place
from .source import PANELS

W, H = 750, 1334
TOP, BOTTOM = 112, 1222          # the reader's bars cover what is above and below
GRID = (28, 274, 694, 890)       # x, y, w, h of the item grid on a lesson page
# Letters take nearly the sheet's whole width (its inner edge is at 15): six of the widest abreast
# need it to stay big.
LETTER_GRID = (24, GRID[1], 702, GRID[3])
# The bookmark control hangs at the top right of every page from the welcome page on; the page's
# title and instruction keep to the sheet's width left of it.
BOOKMARK_LEFT = 560
HEADER = (24, BOOKMARK_LEFT - 12)   # left and right edge of the header's text
# The tallest a card may be for its width. Letter cards may stand taller than wide: a page of many
# letters has more free height than width, and the height is what lets the letters be big.
ASPECT = {"letter": 1.6, "syllable": 0.9, "word": 0.62, "phrase": 0.42}
COLUMNS = {"letter": (6, 5, 4, 3, 2, 1), "syllable": (5, 4, 3, 2, 1), "word": (4, 3, 2, 1), "phrase": (2, 1)}


def gridCells(n, size, area=GRID, gap=14, texts=None, look=None):
    """Cell boxes for n items: the column count that gives the biggest type for the longest text
    (or, without texts, the biggest cells) that fits."""
    x0, y0, aw, ah = area
    best = None
    for cols in [c for c in COLUMNS[size] if c <= max(n, 1)]:
        gap = cellGap(size, cols, gap, look)
        w = (aw - (cols - 1) * gap) / cols
        rows = math.ceil(n / cols)
        h = min(w * ASPECT[size], (ah - (rows - 1) * gap) / rows, 230)
        if texts and look and min(w, h) >= look.s["target"]:
            score = 1000 + min(arabicSize(t, w, h, size, look) for t in texts) + min(w, h) / 1000
        else:
            score = min(w, h / ASPECT[size])
        if best is None or score > best[0] + 0.5:
            best = (score, cols, w, h)
    _, cols, w, h = best
    gap = cellGap(size, cols, gap, look)
    rows = math.ceil(n / cols)
    top = y0 + max(0, (ah - rows * h - (rows - 1) * gap) / 2) * 0.6
    cells = []
    for i in range(n):
        r, c = divmod(i, cols)
        inRow = min(cols, n - r * cols)
        left = x0 + (aw - inRow * w - (inRow - 1) * gap) / 2
        # right to left, as the primer is read
        cx = left + (inRow - 1 - c) * (w + gap)
        cells.append((round(cx, 1), round(top + r * (h + gap), 1), round(w, 1), round(h, 1)))
    return cells


def cellGap(size, cols, gap, look):
    """Six letters abreast only reach full letter size with narrow gaps between them."""
    if size == "letter" and cols >= 6 and look is not None:
        return min(gap, look.s["denseGap"])
    return gap


# An item card: the Arabic stands in the band above the transliteration. The band keeps a few
# units clear of the card's top edge and of the transliteration's ascenders.
CARD_TOP_PAD = 6
CAPTION_H = 30
CAPTION_GAP = 2
CARD_FOOT = 6                    # the card's shadow and the gap under its transliteration
CARD_SIDE_PAD = 6                # the text box keeps 4 from the card's sides, the ink 2 more


def englishFit(text, size, width, height, least, bold=False):
    """The largest type size from size down to least at which text, wrapped to width, fits in
    height. Andika's letters average about half an em (a little more in bold); the lines are
    given a tenth more for the ragged ends that wrapping at spaces leaves."""
    perEm = 0.53 if bold else 0.5
    for pt in range(size, least - 1, -1):
        lines = max(1, math.ceil(len(text) * perEm * pt * 1.1 / width)) if len(text) * perEm * pt > width else 1
        if lines * pt * 1.25 <= height:
            return pt
    return least


def arabicBand(h):
    """(top, height) of the space an item's Arabic ink may take on a card h high."""
    return CARD_TOP_PAD, h - CARD_FOOT - CAPTION_H - CAPTION_GAP - CARD_TOP_PAD


def arabicSize(text, w, h, size, look):
    """The type size for an item's Arabic: as big as its kind allows, smaller when the text's ink
    (marks above, tails below, its width) would not fit the band above the transliteration."""
    width, above, below = inkBox(text)
    _, band = arabicBand(h)
    # big cards (a page of few items) get big type
    cap = look.t[size] * min(1.6, max(1.0, (h - 34) / 120))
    fitted = min(cap, band / (above + below), (w - 2 * CARD_SIDE_PAD) / width)
    return int(fitted)


def arabicTop(text, pt, h, boxH, font):
    """Where to put the top of an Arabic text box boxH high so that the text's ink is centred in
    its band on a card h high."""
    _, above, below = inkBox(text)
    top, band = arabicBand(h)
    baseline = top + (band - (above + below) * pt) / 2 + above * pt
    return baseline - boxH / 2 - BASELINE_BELOW_MIDDLE[font] * pt


class PageBuilder:
    def __init__(self, look, content):
        self.look = look
        self.lib = look.lib
        self.content = content
        self.c = look.c
        self.t = look.t
        self.children = []   # placements of mcCon
        self.labels = {}
        self.actions = {}

    def put(self, placement, frame):
        placement["from"] = placement["to"] = frame
        self.children.append(placement)

    # --------------------------------------------------------------------- common page parts

    def paper(self, page, colour):
        """The page's sheet, title and instruction, as one static picture."""
        lib, look, c = self.lib, self.look, self.c
        children = [
            place(lib.shape([art.rect(0, TOP, W, BOTTOM - TOP, art.vgradient(TOP, BOTTOM, c["background"], colour))])),
            place(look.panel(W - 24, BOTTOM - TOP - 24, c["paper"], c["paperEdge"]), x=12, y=TOP + 12),
            place(lib.shape([art.rect(12, TOP + 12, W - 24, 10, colour, 0)])),
        ]
        left, right = HEADER
        width = right - left
        if page.title:
            # a title stays on one line: a long one gets smaller type
            pt = englishFit(page.title, self.t["title"], width, 56, 28, bold=True)
            children.append(place(look.english(page.title, pt, width, 56, bold=True), x=left, y=TOP + 26))
        if page.instruction:
            pt = englishFit(page.instruction, self.t["instruction"], width, 76, 20)
            children.append(place(look.english(page.instruction, pt, width, 76, color=c["inkSoft"],
                                               multiline=True), x=left, y=TOP + 82))
        children.append(place(look.english(str(page.number), self.t["small"], 80, 30, color=c["inkSoft"]),
                              x=W / 2 - 40, y=BOTTOM - 50))
        return lib.clip(f"Page{page.number:02d}", children, actions={"1": ["stop"]})

    def itemFace(self, item, w, h, font, size, fill, pressed=False, pt=None):
        look, c = self.look, self.c
        dy = 3 if pressed else 0
        shape = self.lib.shape([art.rect(2, 6, w - 4, h - 4, c["shadow"], 20),
                                art.rect(0, dy, w, h - 4, c["cellDown"] if pressed else fill, 20,
                                         c["cellEdge"], 3)])
        pt = pt or arabicSize(item.ar, w, h, size, look)
        boxH = h - 34
        ar = look.arabic(item.ar, pt, w - 8, boxH, font=font)
        # a long transliteration gets smaller type rather than running out of its card
        trSize = int(max(16, min(self.t["translit"], (w - 12) / (0.5 * max(len(item.tr), 1)))))
        tr = look.english(item.tr, trSize, w - 8, CAPTION_H, color=c["inkSoft"])
        return [place(shape), place(ar, x=4, y=dy + arabicTop(item.ar, pt, h, boxH, font)),
                place(tr, x=4, y=h - CARD_FOOT - CAPTION_H + dy)]

    def itemSizes(self, items, w, h, size):
        """One type size per item, each within a fifth of the smallest on its page: a page whose
        letters jump in size looks careless, yet one long word should not shrink every letter."""
        sizes = [arabicSize(it.ar, w, h, size, self.look) for it in items]
        least = min(sizes, default=0)
        return [min(s, int(least * 1.2)) for s in sizes]

    def itemButton(self, name, item, w, h, font, size, fill, pt):
        up = self.itemFace(item, w, h, font, size, fill, pt=pt)
        down = self.itemFace(item, w, h, font, size, fill, pressed=True, pt=pt)
        return self.lib.button(name, up, down=down)

    def panel(self, page, colour, numbered, cells):
        """A tap-to-play panel: its class, its button container, one button per segment."""
        container = PANELS[page.panel]
        buttons = []
        sizes = self.itemSizes([item for _, item in numbered], cells[0][2], cells[0][3], page.size) if cells else []
        for (k, item), (x, y, w, h), pt in zip(numbered, cells, sizes):
            if min(w, h) < self.look.s["target"]:
                raise item.where.error(f"a {page.size} card of {w:.0f} x {h:.0f} is smaller than a "
                                       f"finger ({self.look.s['target']}): use a smaller size or fewer items")
            sym = self.itemButton(f"Page{page.number:02d}_item{k}", item, w, h, page.font, page.size,
                                  colour, pt)
            buttons.append(place(sym, name=f"btn{k}", x=x, y=y))
        con = self.lib.clip(f"Page{page.number:02d}_{container}", buttons, actions={"1": ["stop"]})
        return self.lib.clip(f"Page{page.number:02d}_panel", [place(con, name=container)],
                             cls=page.panel)

    # --------------------------------------------------------------------------- page kinds

    def lesson(self, page, colour, frame):
        area = LETTER_GRID if page.size == "letter" else GRID
        cells = gridCells(len(page.items), page.size, area, texts=[i.ar for i in page.items], look=self.look)
        numbered = list(enumerate(page.items, start=1))
        self.put(place(self.panel(page, colour, numbered, cells), name=page.panel), frame)
        self.put(place(page.reel, name="mcSound1"), frame)

    def tileClip(self, name, items, w, h, font, colour, size):
        frames = len(items)
        children = [place(self.look.panel(w, h, colour, self.c["cellEdge"], 20))]
        sizes = self.itemSizes(items, w, h, size)
        for k, (item, pt) in enumerate(zip(items, sizes), start=1):
            for p in self.itemFace(item, w, h, font, size, colour, pt=pt)[1:]:
                p["from"] = p["to"] = k
                children.append(p)
        return self.lib.clip(name, children, frames=frames, actions={"1": ["stop"]})

    def drill(self, page, colour, frame):
        if page.drill == "m4":
            items = self.content.alphabet[: page.tiles]
        else:
            items = page.items[: page.tiles]
        rest = page.items[page.tiles:] if page.drill == "m4matra" else []
        grid = LETTER_GRID if page.drill == "m4" else GRID
        area = grid if not rest else (grid[0], grid[1], grid[2], grid[3] - 260)
        cells = gridCells(page.tiles, "letter" if page.drill == "m4" else "syllable", area,
                          texts=[i.ar for i in items], look=self.look)
        w, h = cells[0][2], cells[0][3]
        tile = self.tileClip(f"{page.drill}_tile", items, w, h, page.font, colour,
                             "letter" if page.drill == "m4" else "syllable")
        tiles = [place(tile, name=f"tile{k}", x=x, y=y) for k, (x, y, _, _) in enumerate(cells, start=1)]
        box = self.lib.clip(f"{page.drill}_mcRandomAlim", tiles)
        self.lib.clip(page.drill, [place(box, name="mcRandomAlim")])
        self.put(place(page.drill, name=page.drill), frame)
        if rest:
            restCells = gridCells(len(rest), "word", (GRID[0], GRID[1] + GRID[3] - 240, GRID[2], 230))
            numbered = list(enumerate(rest, start=page.tiles + 1))
            self.put(place(self.panel(page, colour, numbered, restCells), name=page.panel), frame)
        if page.reel:
            self.put(place(page.reel, name="mcSound1"), frame)

    def chart(self, page, colour, frame):
        look, c = self.look, self.c
        n = len(page.rows)
        rowH = min(170, (GRID[3] - (n - 1) * 16) / n)
        children = []
        for i, row in enumerate(page.rows):
            y = GRID[1] + i * (rowH + 16)
            children.append(place(look.panel(GRID[2], rowH, colour, c["cellEdge"], 20), x=GRID[0], y=y))
            children.append(place(look.arabic(row["ar"], min(84, int(rowH * 0.5)), 300, rowH - 10,
                                              font=page.font), x=GRID[0] + GRID[2] - 310, y=y + 2))
            children.append(place(look.english(row["tr"], self.t["translit"], 300, 34, color=c["accentDark"],
                                               bold=True, align="left"), x=GRID[0] + 24, y=y + 14))
            children.append(place(look.english(row["caption"], self.t["caption"], 360, rowH - 56,
                                               color=c["ink"], align="left", multiline=True, valign="top"),
                                  x=GRID[0] + 24, y=y + 50))
        self.put(place(self.lib.clip(f"Page{page.number:02d}_chart", children)), frame)

    def exercise(self, page, colour, frame):
        look, c = self.look, self.c
        n = len(page.items)
        rowH = min(150, (GRID[3] - 170 - (n - 1) * 12) / n)
        children = []
        for i, item in enumerate(page.items):
            y = GRID[1] + i * (rowH + 12)
            children.append(place(look.panel(GRID[2], rowH, colour, c["cellEdge"], 20), x=GRID[0], y=y))
            children.append(place(look.arabic(item.ar, min(60, int(rowH * 0.45)), GRID[2] - 20, rowH - 40,
                                              font=page.font), x=GRID[0] + 10, y=y + 2))
            children.append(place(look.english(item.tr, self.t["translit"], GRID[2] - 20, 32,
                                               color=c["inkSoft"]), x=GRID[0] + 10, y=y + rowH - 40))
        self.put(place(self.lib.clip(f"Page{page.number:02d}_lines", children)), frame)
        speaker = [dict(it) for it in art.iconSpeaker(c["white"])]
        label = self.content.screens["exercise"]["button"]
        button = look.pillClip("excercise", label, w=440, h=96, fill=c["accent"], icon=speaker)
        self.put(place(button, name="excercise", x=(W - 440) / 2, y=BOTTOM - 170), frame)

    # ------------------------------------------------------------------ index, welcome, closing

    def index(self, entries):
        """entries: (key, title, first page number, colour, sub) in index order."""
        look, lib, c = self.look, self.lib, self.c
        s = self.content.screens["index"]
        buttons = []
        y = TOP + 170
        for n, (key, title, pageNo, colour, sub) in enumerate(entries, start=1):
            x, w = (80, 640) if sub else (30, 690)
            h = 104
            def face(pressed):
                dy = 3 if pressed else 0
                items = [art.rect(0, 6, w, h - 6, c["shadow"], 26),
                         art.rect(0, dy, w, h - 6, c["cellDown"] if pressed else colour, 26, c["cellEdge"], 3),
                         art.circle(56, 49 + dy, 34, c["accent"] if not sub else c["teal"], c["white"], 4)]
                return [place(lib.shape(items)),
                        place(look.english(key.replace("_", "."), 30 if sub else 34, 70, 70, color=c["white"], bold=True),
                              x=21, y=14 + dy),
                        place(look.english(title, self.t["index"], w - 250, 98, align="left", bold=not sub),
                              x=108, y=dy),
                        place(look.english(s["page"].format(pageNo), 24, 120, 98, color=c["inkSoft"], align="right"),
                              x=w - 140, y=dy)]
            sym = lib.button(f"IndexEntry_{key}", face(False), down=face(True))
            buttons.append(place(sym, name=f"btn_{key}", x=x, y=y))
            y += h + 14
        con = lib.clip("IndexButtons", buttons)
        head = [place(lib.shape([art.rect(0, 0, W, y + 160, art.vgradient(0, y + 160, c["background"], c["paper"]))])),
                place(look.arabic(s["arabic"], 64, 690, 100), x=30, y=TOP + 8),
                place(look.english(s["title"], self.t["title"], 690, 56, bold=True), x=30, y=TOP + 100),
                place(con, name="mcBtnCon"),
                place(look.english(s["footer"], 24, 690, 60, color=c["inkSoft"]), x=30, y=y + 20)]
        listClip = lib.clip("IndexList", head)
        self.put(place(listClip, name="clip"), 1)
        mask = lib.clip("IndexMask", [place(lib.shape([art.rect(0, TOP, W, BOTTOM - TOP, c["paper"])])),
                                      place(look.english(s["mask"], 36, 690, 80, color=c["inkSoft"]), x=30, y=600)])
        self.put(place(mask, name="mcMask"), 1)

    def welcome(self, page, colour):
        look, lib, c = self.look, self.lib, self.c
        s = self.content.screens["welcome"]
        page.title, page.instruction = s["title"], s["instruction"]
        self.put(place(self.paper(page, colour)), 2)
        white = c["white"]
        icons = {"tap": None, "next": art.iconArrow(white, True), "prev": art.iconArrow(white, False),
                 "pause": art.iconPause(white), "loop": art.iconLoop(white, True, white),
                 "page": art.iconPage(c["ink"], c["paper"]), "bookmark": art.iconList(white),
                 "help": art.iconHelp(white), "back": art.iconBack(white), "close": art.iconClose(white)}
        fills = {"pause": c["rose"], "close": c["rose"], "loop": c["green"], "help": c["teal"], "page": c["teal"],
                 "back": c["teal"], "bookmark": c["accentDark"]}
        rows = s["rows"]
        children = []
        y0, step = 262, min(92, 930 / len(rows))
        for i, row in enumerate(rows):
            y = y0 + i * step
            icon = icons.get(row["icon"])
            if icon is None:
                face = lib.shape([art.rect(0, 0, 88, 80, c["cell"], 18, c["cellEdge"], 3)])
                children.append(place(face, x=40, y=y))
                children.append(place(look.arabic("بَ", 48, 88, 70), x=40, y=y))
            else:
                children.append(place(look.roundFace(icon, fills.get(row["icon"], c["accent"]), white), x=40, y=y - 4,
                                      scale=0.9))
            children.append(place(look.english(row["text"], 27, 560, step - 6, align="left", multiline=True),
                                  x=150, y=y - 4))
        self.put(place(lib.clip("WelcomeRows", children)), 2)

    def closing(self, page, colour, frame):
        look, lib, c = self.look, self.lib, self.c
        s = self.content.screens["closing"]
        page.title, page.instruction = s["title"], s["instruction"]
        self.put(place(self.paper(page, colour)), frame)
        ornament = [art.star(110, 300, 26, c["star"]), art.star(640, 290, 20, c["star"])] + \
            art.crescent(375, 300, 52, c["moon"], c["paper"])
        self.put(place(lib.clip("ClosingArt", [place(lib.shape(ornament)),
                                                place(look.arabic(s["arabic"], 64, 690, 100), x=30, y=340),
                                                place(look.english(s["text"], 26, 640, 80, multiline=True,
                                                                   color=c["inkSoft"]), x=55, y=450)])), frame)
        # The donation form starts closed behind its button for grown-ups.
        self.put(place(look.pillButton("BtnPaypal", s["donate"], w=360, h=96, fill=c["green"]), name="btnPaypal",
                       x=(W - 360) / 2, y=560), frame)
        self.put(place("mcPaypal", name="mcPopup", x=40, y=548, visible=False), frame)
