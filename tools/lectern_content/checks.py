"""Content-level checks: the cross-references between pages, reels, panels and the index, and the
instance names that the app's code looks up."""

import re
from pathlib import Path

from .errors import ContentError, Where
from .source import DRILLS, PANELS

GAME_LABEL = "_1_2"


def checkStructure(content):
    cat = content.catalogue
    root = content.root
    want = cat.totals.get("pages")
    if want is not None and len(content.pages) != want:
        raise ContentError(root / "chapters", f"the primer has {len(content.pages)} pages, the catalogue "
                           f"wants {want}")
    labels = {}
    for page in content.pages:
        if page.key is None:
            continue
        if not isinstance(page.key, str) or not page.key.replace("_", "").isalnum():
            raise page.where.error(f"key '{page.key}' must be letters, digits and '_'")
        if page.key in labels:
            raise page.where.error(f"key '{page.key}' is already the key of page {labels[page.key]}")
        labels[page.key] = page.number
    # The index's buttons come from the chapters; each must find its label.
    for ch in content.chapters:
        if ch.key not in labels:
            raise Where(ch.file).error(f"chapter button btn_{ch.key} has no page labelled _{ch.key}")
    onPage = {}
    for page in content.pages:
        if not page.reel:
            continue
        if page.reel in onPage:
            raise page.where.error(f"reel {page.reel} is already on page {onPage[page.reel]}")
        onPage[page.reel] = page.number
        row = cat.reels.get(page.reel)
        if row is None:
            raise page.where.error(f"reel {page.reel} is not in the catalogue")
        if len(page.items) != row.segments:
            raise page.where.error(f"reel {page.reel} needs {row.segments} segments but the page has "
                                   f"{len(page.items)} items")
    alpha = cat.reels.get("mcAlifSnd")
    alphaFile = root / "alphabet.toml"
    if alpha is None:
        raise ContentError(cat.file, "the alphabet reel mcAlifSnd is missing")
    if len(content.alphabet) != alpha.segments:
        raise ContentError(alphaFile, f"the alphabet reel needs {alpha.segments} letters, the file has "
                           f"{len(content.alphabet)}")
    drills = [p for p in content.pages if p.kind == "drill"]
    for page in drills:
        pool = DRILLS[page.drill]
        source = content.alphabet if page.drill == "m4" else page.items
        if page.tiles > pool or page.tiles > len(source):
            raise page.where.error(f"the drill {page.drill} has {page.tiles} tiles, more than its pool "
                                   f"of {min(pool, len(source))}")
    game = [p for p in drills if p.drill == "m4"]
    if not game or game[0].key != GAME_LABEL[1:]:
        raise ContentError(root / "chapters", f"the drill m4 must stand on the page labelled {GAME_LABEL}")


def _kind(lib, sym):
    return lib.symbols.get(sym, {}).get("kind")


def _child(lib, owner, name, frame=None, kind=None):
    sym = lib.symbols.get(owner)
    if sym is None:
        raise ContentError(lib.file, "is missing", symbol=owner)
    for p in sym.get("children", []):
        if p.get("name") != name:
            continue
        if frame is not None and not p.get("from", 1) <= frame <= p.get("to", sym.get("frames", 1)):
            continue
        got = _kind(lib, p["symbol"])
        if kind and got != kind:
            raise ContentError(lib.file, f"instance {name} is a {got}, the app wants a {kind}", symbol=owner,
                               frame=frame)
        return p["symbol"]
    raise ContentError(lib.file, f"instance {name} is missing", symbol=owner, frame=frame)


# owner symbol, frame (None: any), instance, kind
REQUIRED = [
    ("Lectern", 2, "btnPlay", "button"), ("Lectern", 2, "btnBlank", "button"), ("Lectern", 2, "txtStatus", "text"),
    ("Lectern", 2, "btnClose", "clip"), ("Lectern", 2, "btnCarryOn", "clip"),
    ("McCarryOn", None, "txtCarryOn", "text"),
    *[("Lectern", 12, n, k) for n, k in (
        ("mcCon", "clip"), ("btnPrev", "button"), ("btnNext", "button"), ("btnBack", "clip"),
        ("btnPause", "button"), ("btnHelp", "button"), ("btnPage", "button"), ("mcLoop", "clip"),
        ("txtPage", "text"), ("mcPageDialog", "clip"), ("mcAlifBaTaSnd", "clip"), ("btnClose", "clip"))],
    ("mcCon", 1, "clip", "clip"), ("mcCon", 1, "mcMask", "clip"),
    ("mcPageDialog", None, "txtPage", "text"), ("mcPageDialog", None, "txtMax", "text"),
    ("mcPageDialog", None, "btnGo", "button"), ("mcPageDialog", None, "mcPopBg", "clip"),
    ("mcBookMe", None, "mcBookMark", "clip"), ("mcBookMe", None, "btnBookmarks", "button"),
    ("mcBookMe", None, "mcWinBookList", "clip"),
    ("BarBgBookRow", None, "txtPageNumber", "text"), ("BarBgBookRow", None, "btnOpen", "button"),
    ("BarBgBookRow", None, "btnDeleteBook", "button"),
    *[("CreditsScreen", None, n, k) for n, k in (
        ("btnShareToFriends", "button"), ("btnRateUs", "button"), ("btnSendFeedback", "button"),
        ("btnOurWork", "button"), ("btnMail", "clip"), ("mcHead", "clip"), ("pic1", "clip"), ("pic2", "clip"),
        ("mcBg", "clip"))],
    ("mcPaypal", None, "submit", "button"), ("mcPaypal", None, "btnClose", "button"),
    *[("mcPaypal", None, f"rb{i}", "clip") for i in range(1, 7)],
    ("mcAppWithMask", None, "mcApps", "clip"), ("mcAppWithMask", None, "mcMask", "clip"),
    ("mcApps", None, "app_container", "clip"), ("mcApps", None, "mcBg", "clip"),
    ("AppIcon", None, "mcIcons", "clip"), ("AppIcon", None, "txtLabel", "text"), ("AppIcon", None, "mcBg", "clip"),
    ("islamicApps", None, "btnIslamicAppsOstrel", "button"), ("paraApps", None, "btnParaApps", "button"),
    ("mcYouTube", None, "btnYoutube", "clip"),
    *[("ParentGate", None, n, k) for n, k in (
        ("mcBg", "clip"), ("txtQuestion", "text"), ("txtAnswer", "text"), ("txtHint", "text"),
        ("btnClear", "button"), ("btnGateBack", "button"), *((f"btnKey{d}", "button") for d in range(10)))],
]


def _labels(lib, sym, want):
    labels = lib.symbols[sym].get("labels", {})
    for label in want:
        if label not in labels:
            raise ContentError(lib.file, f"frame label '{label}' is missing", symbol=sym)


def checkInstances(lib, content):
    for owner, frame, name, kind in REQUIRED:
        _child(lib, owner, name, frame, kind)
    total = len(content.pages)
    for name, kind in (("btnPaypal", "button"), ("mcPopup", "clip"), ("mcBookMe", "clip")):
        _child(lib, "mcCon", name, total, kind)
    _labels(lib, "Lectern", ("play", "main"))
    if lib.symbols["Lectern"]["labels"] != {"play": 2, "main": 12}:
        raise ContentError(lib.file, "'play' must stand on frame 2 and 'main' on frame 12", symbol="Lectern")
    if lib.symbols["mcLoop"].get("frames") != 2:
        raise ContentError(lib.file, "the loop switch needs exactly two frames", symbol="mcLoop")
    _labels(lib, _child(lib, "mcBookMe", "mcBookMark"), ("gray", "red"))
    window = _child(lib, "mcBookMe", "mcWinBookList")
    for name in ("mcCon", "btnAddBookMark", "btnRemoveBookmark", "btnCloseBookMarkWin"):
        _child(lib, window, name)
    for caption in ("bookmarkTopBorder", "lblBookmarkThisPage"):
        _labels(lib, caption, ("en",))
    for i in range(1, 7):
        rb = _child(lib, "mcPaypal", f"rb{i}")
        _labels(lib, rb, ("off", "on"))
        if not lib.symbols[rb].get("props", {}).get("value"):
            raise ContentError(lib.file, "a donation amount needs a 'value' prop", symbol=rb)
    # the index: every chapter button finds its label on the content clip
    con = lib.symbols["mcCon"]
    buttons = lib.symbols[_child(lib, _child(lib, "mcCon", "clip", 1), "mcBtnCon")]["children"]
    for p in buttons:
        key = p["name"][len("btn_"):] if p.get("name", "").startswith("btn_") else None
        if key is None or "_" + key not in con.get("labels", {}):
            raise ContentError(lib.file, f"chapter button {p.get('name')} has no label _{key}", symbol="mcCon")
    # every page reel's segment has a panel button or a drill tile on the reel's page, and back
    for page in content.pages:
        if not page.reel:
            continue
        where = page.where.at(symbol=page.reel)
        reachable = set(range(1, page.tiles + 1))
        for p in con["children"]:
            if p.get("from") != page.number or p.get("name") not in PANELS:
                continue
            container = _child(lib, p["symbol"], PANELS[p["name"]])
            for b in lib.symbols[container]["children"]:
                # the control that turns a page's views plays nothing: the panel hears buttons only
                if lib.symbols[b["symbol"]]["kind"] != "button":
                    continue
                number = b["name"][3:]
                if not number.isdigit() or not 1 <= int(number) <= len(page.items):
                    raise where.error(f"panel button {b['name']} has no segment in reel {page.reel}")
                reachable.add(int(number))
        missing = sorted(set(range(1, len(page.items) + 1)) - reachable)
        if missing:
            raise where.error(f"segment _{missing[0]} has no button on the page")


# Marks drawn small, above or below their letter, that a card must show whole: the standing
# vowels, the small mīm and the Quran's stop signs.
SMALL_MARKS = frozenset("\u0670\u0656\u0657\u06e2\u06d6\u06d7\u06d8\u06d9\u06da\u06db")


def saysBelow(*texts):
    """Whether a page's words tell the child that a mark is below its letter."""
    return any(re.search(r"\bbelow\b", t or "", re.IGNORECASE) for t in texts)


def checkMarksInCard(where, text, marks, pt, x, y, w, h, what):
    """The ink of text's marks (marks: a Box in em from the centre of the text's logical box,
    which stands at (x, y)) must lie inside the card w x h, 2 units in."""
    if marks is None:
        return
    left, top, right, bottom = x + marks.left * pt, y + marks.top * pt, x + marks.right * pt, y + marks.bottom * pt
    if left < 2 or top < 2 or right > w - 2 or bottom > h - 2:
        raise where.error(f"the marks of '{text}' at {pt} units fall outside its {what} "
                          f"({left:.0f}, {top:.0f}, {right:.0f}, {bottom:.0f} in {w:.0f} x {h:.0f})")


def checkMarkBelow(where, text, font, clearance, pt):
    """On a page that says a mark is below its letter, the mark must be drawn under the letter's
    lowest ink (clearance: em from that ink down to the mark, negative inside a bowl)."""
    if clearance is not None and clearance * pt < 1:
        raise where.error(f"a mark of '{text}' that the page says is below its letter is drawn inside it "
                          f"in {font} ({clearance * pt:.0f} units): a font that sets it under the letter "
                          "(font = \"Scheherazade\")")
