"""The content clip mcCon: one frame per page, the index first, the closing page last."""

import math
import unicodedata

from . import art, checks
from .inkbox import BELOW_MARKS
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
# A page too full for the usual header gets a short one (title and one line of instruction) and
# cards from the header down to just above the page number, across the sheet's whole width.
# The cards start below the bookmark control (its ribbon and list button end 88 under the top
# bar) and keep 8 units from it, their edges reaching 2 above their box, so a tap meant for a
# card never bookmarks.
BOOKMARK_BOTTOM = TOP + 90
DENSE_GRID = (20, BOOKMARK_BOTTOM + 8, 710, BOTTOM - 40 - (BOOKMARK_BOTTOM + 8))
DENSE_GAP = 5
# The tallest a card may be for its width. Letter cards may stand taller than wide: a page of many
# letters has more free height than width, and the height is what lets the letters be big.
ASPECT = {"letter": 1.6, "syllable": 0.9, "word": 0.62, "phrase": 0.42}
COLUMNS = {"letter": (6, 5, 4, 3, 2, 1), "syllable": (5, 4, 3, 2, 1), "word": (4, 3, 2, 1), "phrase": (2, 1)}


def gridCells(n, size, area=GRID, gap=14, look=None, boxes=None, floors=None):
    """Cell boxes of one size for n items (a drill's tiles are one clip and share one size): the
    column count that gives the biggest type for the items' ink (or, without it, the biggest
    cells) that fits."""
    x0, y0, aw, ah = area
    best = None
    for cols in [c for c in COLUMNS[size] if c <= max(n, 1)]:
        gap = cellGap(size, cols, gap, look)
        w = (aw - (cols - 1) * gap) / cols
        rows = math.ceil(n / cols)
        h = min(w * ASPECT[size], (ah - (rows - 1) * gap) / rows, 230)
        if boxes and look and min(w, h) >= look.s["target"]:
            score = 1000 + min(arabicFit(b, w, h) / f for b, f in zip(boxes, floors)) + min(w, h) / 1000
        else:
            score = min(w, h / ASPECT[size])
        if best is None or score > best[0] + 0.005:
            best = (score, cols, w, h)
    _, cols, w, h = best
    gap = cellGap(size, cols, gap, look)
    return _placeRows([[(i, 1) for i in range(r, min(r + cols, n))] for r in range(0, n, cols)],
                      area, w, h, gap)


def _placeRows(rows, area, unit, h, gap):
    """Cells of rows of (item, span) laid right to left, each row centred, the block a little above
    the middle of the area."""
    x0, y0, aw, ah = area
    top = y0 + max(0, (ah - len(rows) * h - (len(rows) - 1) * gap) / 2) * 0.6
    cells = {}
    for r, row in enumerate(rows):
        width = sum(k * unit + (k - 1) * gap for _, k in row) + (len(row) - 1) * gap
        right = x0 + (aw + width) / 2
        for i, k in row:
            w = k * unit + (k - 1) * gap
            cells[i] = (round(right - w, 1), round(top + r * (h + gap), 1), round(w, 1), round(h, 1))
            right -= w + gap
    return [cells[i] for i in range(len(cells))]


def _flow(spans, cols):
    """Items of the given spans in rows of at most cols, in order."""
    rows, row, used = [], [], 0
    for i, k in enumerate(spans):
        if used + k > cols + 1e-6 and row:
            rows.append(row)
            row, used = [], 0
        row.append((i, k))
        used += k
    if row:
        rows.append(row)
    return rows


def _placeWidths(rows, area, h, gap):
    """Cells of rows of (item, width) laid right to left: a row's cards share what is left of its
    width (the last row takes the share of the row above), each row centred."""
    x0, y0, aw, ah = area
    top = y0 + max(0, (ah - len(rows) * h - (len(rows) - 1) * gap) / 2) * 0.6
    cells, extra, typical = {}, 0, 0
    for r, row in enumerate(rows):
        free = aw - sum(w for _, w in row) - (len(row) - 1) * gap
        last = r == len(rows) - 1 and len(rows) > 1
        if not last:
            extra = free / len(row)
            widths = [w + extra for _, w in row]
            typical = sum(widths) / len(widths)
        else:
            # a short last row: its cards as wide as those above on average, as far as it fits
            widths = [max(w + extra, typical) for _, w in row]
            over = sum(widths) + (len(row) - 1) * gap - aw
            if over > 0:
                widths = [w - over / len(row) for w in widths]
        width = sum(widths) + (len(row) - 1) * gap
        right = x0 + (aw + width) / 2
        for (i, _), w in zip(row, widths):
            cells[i] = (round(right - w, 1), round(top + r * (h + gap), 1), round(w, 1), round(h, 1))
            right -= w + gap
    return [cells[i] for i in range(len(cells))]


def flowCells(boxes, floors, size, area, look, gap=None):
    """Cells for a lesson's items, each card as wide as its ink needs: one long word gets a wide
    card instead of shrinking every letter. Rows are filled right to left; of the ways tried (equal
    columns, cards of their own widths) the one that lets every item stand biggest against its
    least size wins. Returns (cells, ratio): ratio is that size over the least, at most the kind's
    own size (below 1 the page does not hold its sizes)."""
    x0, y0, aw, ah = area
    target = look.s["target"]
    gap = GAP if gap is None else gap
    best = None
    for cols in list(range(1, 9)) + [None]:
        unit = (aw - (cols - 1) * gap) / cols if cols else 0
        if cols and unit < target:
            continue
        # the greatest ratio at which the rows fit the area's height, in hundredths, from the
        # biggest any item may reach
        top = max(1.6 * max(look.t[size], f) / f for f in floors)
        for step in range(int(top * 100), 29, -1):
            r = step / 100
            widths = [max(target, b.width * r * f + 2 * CARD_SIDE_PAD) for b, f in zip(boxes, floors)]
            if max(widths) > aw:
                continue
            if cols:
                spans = [math.ceil((w + gap) / (unit + gap)) for w in widths]
                rows = _flow(spans, cols)
            else:
                rows = _flow([w + gap for w in widths], aw + gap)
            need = max(max(b.height * r * f for b, f in zip(boxes, floors)) + CARD_OVER, target)
            if len(rows) * need + (len(rows) - 1) * gap <= ah:
                break
        else:
            continue
        unitW = unit if cols else min(w for w in widths)
        h = min(max(unitW * ASPECT[size], need), (ah - (len(rows) - 1) * gap) / len(rows), 230)
        if cols:
            # the cards' height limits every item to a size; at that size some need fewer columns
            # than at the size tried
            held = min(min(arabicBand(h)[1] / b.height, arabicSize(b, 1e9, h, size, look, f)) / f
                       for b, f in zip(boxes, floors))
            narrow = [math.ceil((max(target, b.width * held * f + 2 * CARD_SIDE_PAD) + gap) / (unit + gap))
                      for b, f in zip(boxes, floors)]
            if len(_flow(narrow, cols)) <= len(rows):
                rows = _flow(narrow, cols)
            cells = _placeRows(rows, area, unit, h, gap)
        else:
            cells = _placeWidths([[(i, widths[i]) for i, _ in row] for row in rows], area, h, gap)
        ratio = min(arabicSize(b, w, h, size, look, f) / f for b, f, (_, _, w, h) in zip(boxes, floors, cells))
        # equal columns look tidier: cards of their own widths must earn their place; of layouts
        # that hold the same size, or all big enough, the one of fewest card widths, then of cards
        # nearest to square, wins
        shape = sum(max(w / h, h / w) for _, _, w, h in cells) / len(cells)
        kinds = len({round(w) for _, _, w, _ in cells})
        key = (round(min(1.4, ratio / (1.03 if cols is None else 1)), 2), cols is not None, -kinds, -shape, ratio)
        if best is None or key > best[2]:
            best = (cells, ratio, key)
    return best and best[:2]


def cellGap(size, cols, gap, look):
    """Six letters abreast only reach full letter size with narrow gaps between them."""
    if size == "letter" and cols >= 6 and look is not None:
        return min(gap, look.s["denseGap"])
    return gap


GAP = 10                         # between the cards of a lesson
# An item card: the Arabic stands in the band above the transliteration. The band keeps a few
# units clear of the card's top edge and of the transliteration's ascenders.
CARD_TOP_PAD = 6
CAPTION_H = 28
CAPTION_GAP = 2
CARD_FOOT = 4                    # the card's shadow under its transliteration
CARD_OVER = CARD_TOP_PAD + CAPTION_H + CAPTION_GAP + CARD_FOOT
CARD_SIDE_PAD = 6                # the ink keeps this from the card's sides
# The least type size of Arabic anywhere, and of a single letter (with at most one mark), which a
# beginner has to tell from its neighbours by its dots alone.
LEAST_ARABIC, LEAST_LETTER = 60, 90
# the least sizes tried, biggest first, for the tiles of several letters on a page of letters
TILES_LEAST = (LEAST_LETTER, 84, 78, 72, 66)
# Scheherazade draws its letters smaller than Amiri at the same type size (ب is 0.58 em wide against
# 0.80): a chart in it may take bigger type to look the same.
FONT_SCALE = {"Scheherazade": 1.4}


# A page of several views keeps this strip under its cards for the control that turns them.
VIEW_STRIP = 118
VIEW_CONTROL = (220, 96)         # w, h of that control: a child's finger finds it at once


def viewItems(items, views):
    """The items of each view, in their order: as even a share as the views allow, the first
    views taking one more where they do not divide."""
    base, extra = divmod(len(items), views)
    out, at = [], 0
    for k in range(views):
        n = base + (1 if k < extra else 0)
        out.append(items[at:at + n])
        at += n
    return out


def isSingleLetter(text):
    letters = [ch for ch in text if not unicodedata.category(ch).startswith("M") and ch != " "]
    return len(letters) == 1 and len(text) - len(letters) <= 1


def leastSize(text, page=None):
    """The least type size of text. On a page of letters, the few tiles of several letters are held
    to the biggest least, up to the letters' own, that its layout allows, so that they stand near
    the size of the letters beside them."""
    return LEAST_LETTER if isSingleLetter(text) else max(LEAST_ARABIC, getattr(page, "tilesLeast", 0) or 0)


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
    return CARD_TOP_PAD, h - CARD_OVER


def arabicFit(box, w, h):
    """The largest type size at which ink of this box fits the band of a card w x h."""
    _, band = arabicBand(h)
    return min(band / box.height, (w - 2 * CARD_SIDE_PAD) / box.width)


def arabicSize(box, w, h, size, look, least):
    """The type size for an item's Arabic: as big as its kind allows (big cards, on a page of few
    items, get big type), smaller when its ink would not fit the card's band."""
    cap = max(look.t[size], least) * min(1.6, max(1.0, (h - 34) / 120))
    return int(min(cap, arabicFit(box, w, h)))


def inkPlacement(box, pt, cx, cy, boxW, boxH):
    """Where to put a text field boxW x boxH so that the ink's centre is at (cx, cy): the runtime
    centres the text's logical box in the field."""
    return (cx - boxW / 2 - (box.left + box.right) / 2 * pt, cy - boxH / 2 - (box.top + box.bottom) / 2 * pt)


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
        self._plans = {}
        self._page = None      # the page being built
        self.report = []       # pages that share their items among views, with their sizes
        self._vowels = False    # the sounding pages colour their vowel marks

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
        dense = self.plan(page)["dense"] if page.kind == "lesson" else False
        titleH, instrY, instrH = (44, TOP + 60, 32) if dense else (56, TOP + 82, 76)
        if page.title:
            # a title stays on one line: a long one gets smaller type
            pt = englishFit(page.title, self.t["title"] - (6 if dense else 0), width, titleH, 26, bold=True)
            children.append(place(look.english(page.title, pt, width, titleH, bold=True, on=c["paper"]), x=left, y=TOP + 18 if dense else TOP + 26))
        if page.instruction:
            pt = englishFit(page.instruction, self.t["instruction"], width, instrH, 18 if dense else 20)
            children.append(place(look.english(page.instruction, pt, width, instrH, color=c["inkSoft"], on=c["paper"],
                                               multiline=True), x=left, y=instrY))
        children.append(place(look.english(str(page.number), self.t["small"] - (2 if dense else 0), 80,
                                           26 if dense else 30, color=c["inkSoft"]),
                              x=W / 2 - 40, y=BOTTOM - 36 if dense else BOTTOM - 50))
        return lib.clip(f"Page{page.number:02d}", children, actions={"1": ["stop"]})

    def boxes(self, texts, font):
        return [self.look.ink.box(t, font) for t in texts]

    def plan(self, page):
        """The cards of a lesson page, which of its views each stands in, and whether it needs the
        short header."""
        if page.number not in self._plans:
            views = viewItems(page.items, page.views)
            plans = [self.fitView(page, items, page.views > 1) for items in views]
            dense = any(d for _, d in plans)
            cells = [cell for c, _ in plans for cell in c]
            view = [k for k, items in enumerate(views, start=1) for _ in items]
            self._plans[page.number] = {"cells": cells, "dense": dense, "view": view}
        return self._plans[page.number]

    def fitView(self, page, items, control):
        """The cards of one screenful of items; below them, where the page has several views, the
        strip of the control that turns to the next."""
        boxes = self.boxes([i.ar for i in items], page.font)
        area = LETTER_GRID if page.size == "letter" else GRID

        def short(grid):
            x, y, w, h = grid
            return (x, y, w, h - VIEW_STRIP) if control else grid

        def fitted():
            floors = [leastSize(i.ar, page) for i in items]
            plain = flowCells(boxes, floors, page.size, short(area), self.look)
            dense = False
            if plain is None or plain[1] < 1:
                full = flowCells(boxes, floors, page.size, short(DENSE_GRID), self.look, gap=DENSE_GAP)
                if full is not None and (plain is None or full[1] > plain[1]):
                    plain, dense = full, True
            return plain, dense

        several = page.size == "letter" and not all(isSingleLetter(i.ar) for i in items)
        for page.tilesLeast in (TILES_LEAST if several else ()) + (None,):
            plain, dense = fitted()
            if plain is not None and plain[1] >= 1:
                break
        if plain is None:
            raise page.where.error("its items do not fit the page at any readable size")
        return plain[0], dense

    def itemFace(self, item, box, w, h, font, fill, pt, pressed=False):
        look, c = self.look, self.c
        dy = 3 if pressed else 0
        shape = self.lib.shape([art.rect(2, 6, w - 4, h - 4, c["shadow"], 20),
                                art.rect(0, dy, w, h - 4, c["cellDown"] if pressed else fill, 20,
                                         c["cellEdge"], 3)])
        boxW, boxH = w - 8, h - 34
        ar = look.arabic(item.ar, pt, boxW, boxH, font=font, vowels=self._vowels)
        top, band = arabicBand(h)
        x, y = inkPlacement(box, pt, w / 2, top + band / 2, boxW, boxH)
        # a long transliteration gets smaller type rather than running out of its card
        trSize = int(max(16, min(self.t["translit"], (w - 12) / (0.5 * max(len(item.tr), 1)))))
        tr = look.english(item.tr, trSize, w - 8, CAPTION_H, color=c["inkSoft"],
                          on=c["cellDown"] if pressed else fill)
        return [place(shape), place(ar, x=round(x, 1), y=round(y + dy, 1)),
                place(tr, x=4, y=h - CARD_FOOT - CAPTION_H + dy)]

    def itemSizes(self, items, boxes, cells, size):
        """One type size per item: each as big as its card allows against its least size, yet within a
        fifth of the page's smallest: a page whose letters jump in size looks careless, yet one
        long word should not shrink every letter."""
        floors = [leastSize(it.ar, self._page) for it in items]
        sizes = [arabicSize(b, w, h, size, self.look, f) for b, f, (_, _, w, h) in zip(boxes, floors, cells)]
        ratio = min((s / f for s, f in zip(sizes, floors)), default=1)
        return [min(s, int(ratio * f * 1.2)) for s, f in zip(sizes, floors)]

    def checkSize(self, where, text, pt, what):
        """A page must not show Arabic smaller than a beginner reads: the build stops at the first."""
        least = leastSize(text, self._page)
        if pt < least:
            kind = "a single letter" if least == LEAST_LETTER else "Arabic" if least == LEAST_ARABIC else "this page"
            raise where.error(f"'{text}' is drawn at {pt} units in its {what}; {kind} needs at least {least}: "
                              "fewer or shorter items, or a smaller kind of card")

    def checkInk(self, where, text, box, pt, x, y, w, h, what):
        """The ink of a text whose logical box is centred at (x, y) in a card or row w x h must stay
        inside it."""
        left, top = x + box.left * pt, y + box.top * pt
        right, bottom = x + box.right * pt, y + box.bottom * pt
        if left < 2 or top < 2 or right > w - 2 or bottom > h - 2:
            raise where.error(f"the ink of '{text}' at {pt} units runs outside its {what} "
                              f"({left:.0f}, {top:.0f}, {right:.0f}, {bottom:.0f} in {w:.0f} x {h:.0f})")

    def needsMarks(self, text, below):
        return any(ch in checks.SMALL_MARKS for ch in text) or (below and any(ch in BELOW_MARKS for ch in text))

    def prepareMarks(self, texts, font, below):
        """Measures at once the marks of the texts the mark checks will look at."""
        self.look.ink.prepareMarks([(t, font) for t in texts if self.needsMarks(t, below)])

    def checkMarks(self, where, text, font, pt, x, y, w, h, what, below):
        """Small marks inside the card; marks below under their letter where the page says so. The
        text's logical box is centred at (x, y)."""
        if any(ch in checks.SMALL_MARKS for ch in text):
            checks.checkMarksInCard(where, text, self.look.ink.marks(text, font), pt, x, y, w, h, what)
        if below:
            checks.checkMarkBelow(where, text, font, self.look.ink.below(text, font), pt)

    def pageSaysBelow(self):
        return checks.saysBelow(self._page.title, self._page.instruction)

    def checkCard(self, item, box, pt, w, h, what, font):
        self.checkSize(item.where, item.ar, pt, what)
        top, band = arabicBand(h)
        # the ink's centre is where itemFace puts it; it must keep off the card's edges and off the
        # transliteration
        cx, cy = w / 2, top + band / 2
        x0 = cx - (box.left + box.right) / 2 * pt
        y0 = cy - (box.top + box.bottom) / 2 * pt
        self.checkInk(item.where, item.ar, box, pt, x0, y0, w, h - CARD_FOOT - CAPTION_H + 4, what)
        self.checkMarks(item.where, item.ar, font, pt, x0, y0, w, h - CARD_FOOT - CAPTION_H + 4, what,
                        self.pageSaysBelow())

    def itemButton(self, name, item, box, w, h, font, fill, pt):
        up = self.itemFace(item, box, w, h, font, fill, pt)
        down = self.itemFace(item, box, w, h, font, fill, pt, pressed=True)
        return self.lib.button(name, up, down=down)

    def panel(self, page, colour, numbered, cells, size, view=None):
        """A tap-to-play panel: its class, its button container, one button per segment."""
        container = PANELS[page.panel]
        buttons = []
        items = [item for _, item in numbered]
        boxes = self.boxes([i.ar for i in items], page.font)
        sizes = self.itemSizes(items, boxes, cells, size)
        for (k, item), box, (x, y, w, h), pt in zip(numbered, boxes, cells, sizes):
            if min(w, h) < self.look.s["target"]:
                raise item.where.error(f"a {size} card of {w:.0f} x {h:.0f} is smaller than a "
                                       f"finger ({self.look.s['target']}): use a smaller size or fewer items")
            self.checkCard(item, box, pt, w, h, "card", page.font)
            sym = self.itemButton(f"Page{page.number:02d}_item{k}", item, box, w, h, page.font, colour, pt)
            buttons.append(place(sym, name=f"btn{k}", x=x, y=y))
        views = view and max(view) > 1
        if views:
            # a view is a frame of the container: its cards stand on that frame alone, and the
            # control on every frame names the view it shows
            for button, k in zip(buttons, view):
                button["from"] = button["to"] = k
            least = [min(pt for pt, v in zip(sizes, view) if v == k) for k in range(1, max(view) + 1)]
            self.report.append(f"page {page.number}: {len(items)} items in {max(view)} views, Arabic from "
                               + ", ".join(f"{pt}" for pt in least) + " units")
            buttons += self.viewControls(page, colour, max(view), cells)
        con = self.lib.clip(f"Page{page.number:02d}_{container}", buttons,
                            frames=max(view) if views else None,
                            labels={f"view{k}": k for k in range(1, max(view) + 1)} if views else None,
                            actions={str(k): ["stop"] for k in range(1, (max(view) if views else 1) + 1)},
                            cls="pageViews" if views else None)
        return self.lib.clip(f"Page{page.number:02d}_panel", [place(con, name=container)],
                             cls=page.panel)

    def viewControls(self, page, colour, views, cells):
        """The control under the cards that turns to the next view (from the last, back to the
        first), labelled with the view shown and how many there are."""
        look, c = self.look, self.c
        w, h = VIEW_CONTROL
        bottom = max(y + ch for _, y, _, ch in cells)
        x, y = W / 2 - w / 2, bottom + (VIEW_STRIP - h) / 2
        out = []
        for k in range(1, views + 1):
            label = f"{k}/{views}  \u2192" if k < views else f"\u2190  {k}/{views}"
            face = [place(self.lib.shape([art.rect(2, 6, w - 4, h - 4, c["shadow"], 24),
                                          art.rect(0, 0, w, h - 4, colour, 24, c["accent"], 4)])),
                    place(look.english(label, self.t["title"], w - 16, h - 12, bold=True, on=colour), x=8, y=4)]
            sym = self.lib.clip(f"Page{page.number:02d}_view{k}", face, actions={"1": ["stop"]})
            p = place(sym, name="btnView", x=x, y=y)
            p["from"] = p["to"] = k
            out.append(p)
        return out

    # --------------------------------------------------------------------------- page kinds

    def lesson(self, page, colour, frame):
        self._page = page
        self._vowels = True
        self.prepareMarks([i.ar for i in page.items], page.font, self.pageSaysBelow())
        cells = self.plan(page)["cells"]
        numbered = list(enumerate(page.items, start=1))
        view = self.plan(page)["view"]
        self.put(place(self.panel(page, colour, numbered, cells, page.size, view), name=page.panel), frame)
        self.put(place(page.reel, name="mcSound1"), frame)

    def tileClip(self, name, items, w, h, font, colour, size):
        frames = len(items)
        # the lit card, shown while the tile's letter is heard
        children = [place(self.look.panel(w, h, colour, self.c["cellEdge"], 20)),
                    place(self.look.panel(w, h, self.c["cellDown"], self.c["accent"], 20), name="mcLit",
                          visible=False)]
        boxes = self.boxes([i.ar for i in items], font)
        # the tiles are one clip: one size for all its frames
        sizes = self.itemSizes(items, boxes, [(0, 0, w, h)] * len(items), size)
        for k, (item, box, pt) in enumerate(zip(items, boxes, sizes), start=1):
            self.checkCard(item, box, pt, w, h, "tile", font)
            for p in self.itemFace(item, box, w, h, font, colour, pt)[1:]:
                p["from"] = p["to"] = k
                children.append(p)
        return self.lib.clip(name, children, frames=frames, actions={"1": ["stop"]})

    def drill(self, page, colour, frame):
        self._page = page
        self._vowels = True
        if page.drill == "m4":
            items = self.content.alphabet[: page.tiles]
        else:
            items = page.items[: page.tiles]
        rest = page.items[page.tiles:] if page.drill == "m4matra" else []
        self.prepareMarks([i.ar for i in items + rest], page.font, self.pageSaysBelow())
        grid = LETTER_GRID if page.drill == "m4" else GRID
        area = grid if not rest else (grid[0], grid[1], grid[2], grid[3] - 260)
        size = "letter" if page.drill == "m4" else "syllable"
        cells = gridCells(page.tiles, size, area, look=self.look, boxes=self.boxes([i.ar for i in items], page.font),
                          floors=[leastSize(i.ar, page) for i in items])
        w, h = cells[0][2], cells[0][3]
        tile = self.tileClip(f"{page.drill}_tile", items, w, h, page.font, colour, size)
        tiles = [place(tile, name=f"tile{k}", x=x, y=y) for k, (x, y, _, _) in enumerate(cells, start=1)]
        box = self.lib.clip(f"{page.drill}_mcRandomAlim", tiles)
        self.lib.clip(page.drill, [place(box, name="mcRandomAlim")])
        self.put(place(page.drill, name=page.drill), frame)
        if rest:
            restArea = (GRID[0], GRID[1] + GRID[3] - 240, GRID[2], 230)
            fitted = flowCells(self.boxes([i.ar for i in rest], page.font), [leastSize(i.ar, page) for i in rest],
                               "word", restArea, self.look)
            if fitted is None:
                raise page.where.error("the items under the drill do not fit at any readable size")
            restCells = fitted[0]
            numbered = list(enumerate(rest, start=page.tiles + 1))
            self.put(place(self.panel(page, colour, numbered, restCells, "word"), name=page.panel), frame)
        if page.reel:
            self.put(place(page.reel, name="mcSound1"), frame)

    def fittedArabic(self, where, text, font, cap, w, h, what, below=False):
        """A text field w x h whose ink is centred in it at the biggest size up to cap that keeps
        the ink 6 units inside; the size is checked against the least."""
        box = self.look.ink.box(text, font)
        pt = int(min(max(cap, leastSize(text, self._page)), (h - 12) / box.height, (w - 12) / box.width))
        self.checkSize(where, text, pt, what)
        x, y = inkPlacement(box, pt, w / 2, h / 2, w, h)
        self.checkInk(where, text, box, pt, x + w / 2, y + h / 2, w, h, what)
        self.checkMarks(where, text, font, pt, x + w / 2, y + h / 2, w, h, what, below)
        return self.look.arabic(text, pt, w, h, font=font, vowels=self._vowels), round(x, 1), round(y, 1)

    def chart(self, page, colour, frame):
        self._page = page
        self._vowels = False   # a chart has no sound
        look, c = self.look, self.c
        n = len(page.rows)
        self.prepareMarks([r["ar"] for r in page.rows if checks.saysBelow(r["caption"])], page.font, True)
        self.prepareMarks([r["ar"] for r in page.rows], page.font, False)
        # a chart of many rows (one per letter shape) packs them closer, each caption on one line,
        # so that its Arabic keeps the least size
        gap = 16 if n <= 6 else 8
        rowH = min(170, (GRID[3] - (n - 1) * gap) / n)
        lines = 2 if rowH >= 110 else 1
        trTop = 14 if lines == 2 else 6
        captionTop = trTop + 36
        children = []
        for i, row in enumerate(page.rows):
            y = GRID[1] + i * (rowH + gap)
            children.append(place(look.panel(GRID[2], rowH, colour, c["cellEdge"], 20), x=GRID[0], y=y))
            where = page.where.at(item=i + 1)
            ar, ax, ay = self.fittedArabic(where, row["ar"], page.font, 100 * FONT_SCALE.get(page.font, 1), 300,
                                           rowH, "chart row", below=checks.saysBelow(row["caption"]))
            children.append(place(ar, x=GRID[0] + GRID[2] - 310 + ax, y=y + ay))
            children.append(place(look.english(row["tr"], self.t["translit"], 300, 34, color=c["accentDark"],
                                               bold=True, align="left", on=colour), x=GRID[0] + 24, y=y + trTop))
            children.append(place(look.english(row["caption"], self.t["caption"], 360, rowH - captionTop - 6,
                                               color=c["ink"], align="left", multiline=lines > 1, valign="top"),
                                  x=GRID[0] + 24, y=y + captionTop))
        self.put(place(self.lib.clip(f"Page{page.number:02d}_chart", children)), frame)

    def exercise(self, page, colour, frame):
        self._page = page
        self._vowels = True
        look, c = self.look, self.c
        n = len(page.items)
        rowH = min(150, (GRID[3] - 170 - (n - 1) * 12) / n)
        children = []
        for i, item in enumerate(page.items):
            y = GRID[1] + i * (rowH + 12)
            children.append(place(look.panel(GRID[2], rowH, colour, c["cellEdge"], 20), x=GRID[0], y=y))
            ar, ax, ay = self.fittedArabic(item.where, item.ar, page.font, 72, GRID[2] - 20, rowH - 36, "line")
            children.append(place(ar, x=GRID[0] + 10 + ax, y=y + ay))
            children.append(place(look.english(item.tr, self.t["translit"], GRID[2] - 20, 32,
                                               color=c["inkSoft"], on=colour), x=GRID[0] + 10, y=y + rowH - 38))
        self.put(place(self.lib.clip(f"Page{page.number:02d}_lines", children)), frame)
        speaker = [dict(it) for it in art.iconSpeaker(c["white"])]
        label = self.content.screens["exercise"]["button"]
        button = look.pillClip("excercise", label, w=440, h=96, fill=c["accent"], icon=speaker, glow=True)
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
            badge = c["accent"] if not sub else c["teal"]

            def face(pressed):
                dy = 3 if pressed else 0
                items = [art.rect(0, 6, w, h - 6, c["shadow"], 26),
                         art.rect(0, dy, w, h - 6, c["cellDown"] if pressed else colour, 26, c["cellEdge"], 3),
                         art.circle(56, 49 + dy, 34, badge, c["white"], 4)]
                return [place(lib.shape(items)),
                        place(look.english(key.replace("_", "."), 30 if sub else 34, 70, 70, bold=True,
                                           color=look.inkOn(badge, 30), on=badge),
                              x=21, y=14 + dy),
                        place(look.english(title, self.t["index"], w - 250, 98, align="left", bold=not sub),
                              x=108, y=dy),
                        place(look.english(s["page"].format(pageNo), 24, 120, 98, color=c["inkSoft"], align="right",
                                           on=colour),
                              x=w - 140, y=dy)]
            sym = lib.button(f"IndexEntry_{key}", face(False), down=face(True))
            buttons.append(place(sym, name=f"btn_{key}", x=x, y=y))
            y += h + 14
        con = lib.clip("IndexButtons", buttons)
        # The list scrolls in the whole display's height, so its end must leave room for the bottom
        # bar: at full scroll the footer stands clear above it.
        end = y + 100 + (H - BOTTOM)
        head = [place(lib.shape([art.rect(0, 0, W, end, art.vgradient(0, end, c["background"], c["paper"]))])),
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
        # the sample card shows a letter as big as the lesson pages do, so its row is taller
        sampleW, sampleH = 100, 132
        step = min(92, (930 - sampleH) / max(len(rows) - 1, 1))
        y = 262
        self._page = page
        self._vowels = False
        for row in rows:
            icon = icons.get(row["icon"])
            rowH = step
            if icon is None:
                rowH = sampleH + 12
                face = lib.shape([art.rect(0, 0, sampleW, sampleH, c["cell"], 18, c["cellEdge"], 3)])
                children.append(place(face, x=34, y=y))
                ar, ax, ay = self.fittedArabic(page.where, "بَ", "Amiri", LEAST_LETTER, sampleW, sampleH, "sample card")
                children.append(place(ar, x=34 + ax, y=y + ay))
                textY, textH = y + (sampleH - 2 * 40) / 2, 2 * 40
            else:
                children.append(place(look.roundFace(icon, fills.get(row["icon"], c["accent"]), white), x=40, y=y - 4,
                                      scale=0.9))
                textY, textH = y - 4, step - 6
            children.append(place(look.english(row["text"], 27, 560, textH, align="left", multiline=True),
                                  x=150, y=textY))
            y += rowH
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
