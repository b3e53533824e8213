"""Reads the primer's source files (TOML) into plain records, checking their shape as it goes."""

import tomllib
from dataclasses import dataclass, field
from pathlib import Path

from . import arabic
from .errors import ContentError, Where
from .reels import loadCatalogue

FONTS = ("Amiri", "Amiri Quran", "Scheherazade")
SIZES = ("letter", "syllable", "word", "phrase")
PANELS = {"auuclip": "btnCon1", "lesson10_mc1": "btnCon1", "lessson4": "btnCon1", "m12": "btnCon1",
          "mc_mataraye": "mcBtnCon", "lessson1": "mcBtnCon", "lessson1_1": "mcBtnCon"}
DRILLS = {"m4": 30, "m4matra": 13}
KINDS = ("lesson", "drill", "chart", "exercise")
# A page of more items than one screen holds at the least readable size is shared among a few.
MOST_VIEWS = 3


@dataclass
class Item:
    ar: str
    tr: str
    say: str            # the spelling handed to the voice
    where: Where
    awaiting: bool = False  # the voice cannot say it as taught: it waits for a recorded reading
    joined: bool = False    # its words are read in one breath


@dataclass
class Page:
    number: int
    where: Where
    title: str
    instruction: str
    kind: str = "lesson"
    key: str | None = None          # index entry and frame label "_" + key
    chapter: str | None = None
    reel: str | None = None
    panel: str | None = None
    drill: str | None = None
    tiles: int = 0
    font: str = "Amiri"
    size: str = "syllable"
    items: list = field(default_factory=list)
    rows: list = field(default_factory=list)  # chart rows: dicts of ar, tr, caption
    recording: str | None = None    # the library recording of an exercise page
    note: str = ""
    views: int = 1                  # screens the page's items are shared among, one shown at a time
    was: int | None = None          # the page number its lesson stood on before the page map


@dataclass
class Chapter:
    key: str
    title: str
    colour: str
    file: str
    pages: list


@dataclass
class Content:
    root: Path
    bundle: dict
    style: dict
    screens: dict
    catalogue: object
    alphabet: list
    chapters: list
    pages: list        # all pages, index first


def readToml(path):
    try:
        with open(path, "rb") as f:
            return tomllib.load(f)
    except FileNotFoundError:
        raise ContentError(path, "is missing")
    except tomllib.TOMLDecodeError as e:
        raise ContentError(path, f"not valid TOML ({e})")


def _text(table, key, where, required=True, default=""):
    value = table.get(key, None)
    if value is None:
        if required:
            raise where.error(f"'{key}' is missing")
        return default
    if not isinstance(value, str):
        raise where.error(f"'{key}' must be a text")
    return value


def readItem(raw, where, joined=False):
    if not isinstance(raw, dict):
        raise where.error("an item must be a table like { ar = \"...\", tr = \"...\" }")
    ar = _text(raw, "ar", where)
    fault = arabic.textFault(ar)
    if fault:
        raise where.error(fault)
    say = _text(raw, "say", where, required=False, default="")
    fault = say and arabic.textFault(say)
    if fault:
        raise where.error("say: " + fault)
    tr = _text(raw, "tr", where)
    if not tr.strip():
        raise where.error("the transliteration 'tr' is empty")
    unknown = set(raw) - {"ar", "tr", "say", "awaiting"}
    if unknown:
        raise where.error(f"unknown key '{sorted(unknown)[0]}'")
    awaiting = raw.get("awaiting", False)
    if not isinstance(awaiting, bool):
        raise where.error("'awaiting' must be true or false")
    return Item(ar, tr, arabic.spokenText(say or ar, joined), where, awaiting, joined)


_PAGE_KEYS = {"title", "instruction", "kind", "key", "reel", "panel", "drill", "font", "size",
              "items", "rows", "recording", "note", "joined", "views", "was"}


def readPage(raw, number, file, chapter):
    where = Where(file, page=number)
    if "least" in raw:
        # every page holds the least readable size: one too full for it shares its items among views
        raise where.error("'least' is not a key: every page holds 60 units; give a page too full "
                          "for them 'views = 2' and the items are shared between two screens")
    unknown = set(raw) - _PAGE_KEYS
    if unknown:
        raise where.error(f"unknown key '{sorted(unknown)[0]}'")
    page = Page(number, where, _text(raw, "title", where), _text(raw, "instruction", where))
    page.chapter = chapter
    page.kind = _text(raw, "kind", where, required=False, default="lesson")
    if page.kind not in KINDS:
        raise where.error(f"unknown kind '{page.kind}' (one of {', '.join(KINDS)})")
    page.key = raw.get("key")
    page.note = _text(raw, "note", where, required=False)
    views = raw.get("views", 1)
    if not isinstance(views, int) or isinstance(views, bool) or not 1 <= views <= MOST_VIEWS:
        raise where.error(f"'views' (how many screens share the page's items) must be a whole number "
                          f"from 1 to {MOST_VIEWS}")
    page.views = views
    if "was" in raw:
        was = raw["was"]
        if not isinstance(was, int) or isinstance(was, bool) or was < 1:
            raise where.error("'was' (the page its lesson stood on before) must be a page number")
        page.was = was
    page.font = _text(raw, "font", where, required=False, default="Amiri")
    if page.font not in FONTS:
        raise where.error(f"font '{page.font}' is not one of {', '.join(FONTS)}")
    page.size = _text(raw, "size", where, required=False, default="syllable")
    if page.size not in SIZES:
        raise where.error(f"size '{page.size}' is not one of {', '.join(SIZES)}")
    page.reel = raw.get("reel")
    joined = raw.get("joined", False)
    if not isinstance(joined, bool):
        raise where.error("'joined' must be true or false")
    page.items = [readItem(it, where.at(item=i + 1), joined) for i, it in enumerate(raw.get("items", []))]
    if page.kind == "lesson":
        page.panel = _text(raw, "panel", where, required=False, default="auuclip")
        if page.panel not in PANELS:
            raise where.error(f"panel '{page.panel}' is not one of {', '.join(sorted(PANELS))}")
        if not page.reel:
            raise where.error("a lesson page needs a 'reel'")
        if not page.items:
            raise where.error("a lesson page needs items")
    elif page.kind == "drill":
        page.drill = _text(raw, "drill", where)
        if page.drill not in DRILLS:
            raise where.error(f"drill '{page.drill}' is not one of {', '.join(DRILLS)}")
        page.tiles = DRILLS[page.drill]
        if page.drill == "m4matra":
            if not page.reel:
                raise where.error("the drill m4matra plays the page's own reel: 'reel' is missing")
            if len(page.items) < page.tiles:
                raise where.error(f"the drill m4matra shows {page.tiles} tiles but the page has "
                                  f"only {len(page.items)} items")
            page.panel = _text(raw, "panel", where, required=False, default="mc_mataraye")
    elif page.kind == "chart":
        for i, row in enumerate(raw.get("rows", [])):
            w = where.at(item=i + 1)
            ar = _text(row, "ar", w)
            fault = arabic.textFault(ar)
            if fault:
                raise w.error(fault)
            page.rows.append({"ar": ar, "tr": _text(row, "tr", w), "caption": _text(row, "caption", w)})
        if not page.rows:
            raise where.error("a chart page needs rows")
    elif page.kind == "exercise":
        page.recording = _text(raw, "recording", where)
        if not page.items:
            raise where.error("an exercise page needs the items it reads")
    return page


def pageMap(content):
    """The bundle's page map, {"id", "moves": [[old, new], ...]} by old page, or None when no
    lesson moved. Every old page lands on exactly one new one, so no stored bookmark is lost."""
    moves = {p.was: p.number for p in content.pages if p.was is not None and p.was != p.number}
    where = Where(content.root / "bundle.toml")
    mapId = content.bundle.get("pages", {}).get("map")
    if not moves:
        return None
    if not isinstance(mapId, str) or not mapId:
        raise where.error("lessons moved ('was' on their pages) but [pages] map (the page map's id) "
                          "is missing")
    count = len(content.pages)
    for page in content.pages:
        if page.was is not None and page.was > count:
            raise page.where.error(f"'was' = {page.was} lies beyond the book's {count} pages")
    olds = [p.was if p.was is not None else p.number for p in content.pages]
    for page, old in zip(content.pages, olds):
        if olds.count(old) > 1:
            raise page.where.error(f"two pages say their lesson stood on page {old}: give the page "
                                   "that now stands there 'was' too")
    return {"id": mapId, "moves": [[old, moves[old]] for old in sorted(moves)]}


def load(root):
    root = Path(root)
    bundle = readToml(root / "bundle.toml")
    style = readToml(root / "style.toml")
    screens = readToml(root / "screens.toml")
    catFile = root / "catalogue.toml"
    catalogue = loadCatalogue(readToml(catFile), str(catFile))
    alphaFile = root / "alphabet.toml"
    alphaRaw = readToml(alphaFile)
    alphabet = [readItem(it, Where(alphaFile, item=i + 1)) for i, it in enumerate(alphaRaw.get("letter", []))]
    pages = [Page(1, Where(root / "screens.toml", page=1), "Contents", "", kind="index"),
             Page(2, Where(root / "screens.toml", page=2), "", "", kind="welcome")]
    chapters = []
    files = sorted((root / "chapters").glob("*.toml"))
    if not files:
        raise ContentError(root / "chapters", "holds no chapter files")
    for path in files:
        raw = readToml(path)
        where = Where(path)
        key = raw.get("key")
        if not isinstance(key, str) or not key:
            raise where.error("'key' (the chapter key) is missing")
        chapter = Chapter(key, _text(raw, "title", where), _text(raw, "colour", where, required=False,
                                                                 default="#fff3d6"), str(path), [])
        rawPages = raw.get("page", [])
        if not rawPages:
            raise where.error("has no [[page]]")
        for rp in rawPages:
            page = readPage(rp, len(pages) + 1, path, key)
            chapter.pages.append(page)
            pages.append(page)
        if chapter.pages[0].key is None:
            chapter.pages[0].key = key
        chapters.append(chapter)
    pages.append(Page(len(pages) + 1, Where(root / "screens.toml", page=len(pages) + 1), "", "",
                      kind="closing"))
    return Content(root, bundle, style, screens, catalogue, alphabet, chapters, pages)
