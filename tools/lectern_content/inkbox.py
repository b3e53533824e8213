"""How much room an Arabic text's ink takes, measured: the text is laid out and drawn by pango
(pango-view) with the bundle's own font files and the runtime's settings (no hinting, right to
left, unrounded positions), and the drawn pixels give the ink's box.

A box is given in em of the type size, relative to the centre of the text's logical box, which is
what the runtime centres in a text field: (left, top, right, bottom), top negative. Cards are laid
out from these so that marks stay inside the card and tails clear of the transliteration."""

import hashlib
import json
import os
import shutil
import subprocess
import tempfile
import unicodedata
import zlib
from concurrent.futures import ProcessPoolExecutor
from dataclasses import dataclass
from pathlib import Path

from .errors import ContentError

MEASURE_PX = 100          # the size drawn to measure: ink is read to a hundredth of an em
# Marks and tails reach past the logical box: the picture keeps a margin of an em around it.
_MARGIN = MEASURE_PX
_INK = 96                 # a pixel this much darker than the white ground is ink


@dataclass(frozen=True)
class Box:
    left: float
    top: float
    right: float
    bottom: float

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top


def _pngRows(data):
    """The rows of an 8-bit RGB or RGBA PNG (what pango-view writes), one bytes object of red
    values per row."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, [], 0
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("unexpected PNG kind")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                line[i] = (line[i] + ((line[i - bpp] if i >= bpp else 0) + prev[i]) // 2) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b, c = prev[i], prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[0::bpp]))
        prev = line
    return width, rows


_DARK = bytes(1 if v < 256 - _INK else 0 for v in range(256))


def inkOfPng(data):
    """(left, top, right, bottom) in pixels of the ink in a dark-on-white picture, and its size."""
    width, rows = _pngRows(data)
    left, right, top, bottom = width, -1, None, None
    for y, row in enumerate(rows):
        marks = row.translate(_DARK)
        first = marks.find(1)
        if first < 0:
            continue
        top = y if top is None else top
        bottom = y + 1
        left, right = min(left, first), max(right, marks.rfind(1) + 1)
    if top is None:
        return None, (width, len(rows))
    return (left, top, right, bottom), (width, len(rows))


def _draw(tool, conf, text, font):
    """The PNG of text drawn as the runtime draws it, with an em of margin around its line."""
    with tempfile.NamedTemporaryFile(suffix=".png") as out:
        env = dict(os.environ, FONTCONFIG_FILE=conf)
        run = subprocess.run([tool, "-q", "--pixels", f"--font={font} {MEASURE_PX}px", f"--margin={_MARGIN}",
                              "--rtl", "--single-par", "--hinting=none", "--hint-metrics=off",
                              "--antialias=gray", "--subpixel-positions", "-t", text, "-o", out.name],
                             env=env, capture_output=True, text=True)
        if run.returncode != 0:
            raise ContentError("pango-view", f"could not draw '{text}': {run.stderr.strip()[:200]}")
        return Path(out.name).read_bytes()


def _measure(tool, conf, text, font):
    """The ink box of text in font, in em from the centre of its logical box."""
    ink, (w, h) = inkOfPng(_draw(tool, conf, text, font))
    if ink is None:
        raise ContentError("pango-view", f"'{text}' in {font} draws nothing")
    if ink[0] == 0 or ink[1] == 0 or ink[2] == w or ink[3] == h:
        raise ContentError("pango-view", f"the ink of '{text}' in {font} reaches more than an em past its line")
    cx, cy = w / 2, h / 2   # the logical box is centred in the picture
    return [round((ink[0] - cx) / MEASURE_PX, 3), round((ink[1] - cy) / MEASURE_PX, 3),
            round((ink[2] - cx) / MEASURE_PX, 3), round((ink[3] - cy) / MEASURE_PX, 3)]


# Marks drawn under their letter; a page that teaches one "below" wants it clear of the letter's ink.
BELOW_MARKS = frozenset("\u0650\u064d\u0656\u0655")
_WHITE = 24               # a pixel no darker than this is bare ground (its letter does not reach it)


def _isMark(ch):
    return unicodedata.category(ch) == "Mn"


def _marksAt(tool, conf, text, font):
    """Where the marks of text fall in font, from three drawings (letters alone, letters with the
    marks drawn below, everything): a mark's ink is what a drawing holds where the letters alone
    leave bare ground. Gives the marks' box in em from the centre of the logical box, and the
    least clearance, in em, between a mark drawn below and the lowest letter ink above it in the
    same column (negative: the mark sits inside the letter, as in a bowl); None where there is
    nothing to measure."""
    letters = "".join(ch for ch in text if not _isMark(ch))
    below = "".join(ch for ch in text if not _isMark(ch) or ch in BELOW_MARKS)
    width, bare = _pngRows(_draw(tool, conf, letters, font))
    _, full = _pngRows(_draw(tool, conf, text, font))
    height = len(bare)
    cx, cy = width / 2, height / 2
    box = None
    for y in range(height):
        xs = [x for x in range(width) if full[y][x] < 256 - _INK and bare[y][x] > 255 - _WHITE]
        if xs:
            box = [min(xs), y, max(xs) + 1, y + 1] if box is None else \
                [min(box[0], xs[0]), box[1], max(box[2], xs[-1] + 1), y + 1]
    clearance = None
    if below != letters:
        _, under = _pngRows(_draw(tool, conf, below, font))
        for x in range(width):
            markTop = next((y for y in range(height) if under[y][x] < 256 - _INK and bare[y][x] > 255 - _WHITE), None)
            if markTop is None:
                continue
            inkAbove = [y for y in range(markTop) if bare[y][x] < 256 - _INK]
            if inkAbove:
                gap = (markTop - inkAbove[-1] - 1) / MEASURE_PX
                clearance = gap if clearance is None else min(clearance, gap)
        # a mark entirely inside a closed bowl has letter ink below it in its columns
        for x in range(width):
            ys = [y for y in range(height) if under[y][x] < 256 - _INK and bare[y][x] > 255 - _WHITE]
            if ys and any(bare[y][x] < 256 - _INK for y in range(ys[-1] + 1, height)):
                inside = -(max(y for y in range(ys[-1] + 1, height) if bare[y][x] < 256 - _INK) - ys[-1]) / MEASURE_PX
                clearance = inside if clearance is None else min(clearance, inside)
    if box is not None:
        box = [round((box[0] - cx) / MEASURE_PX, 3), round((box[1] - cy) / MEASURE_PX, 3),
               round((box[2] - cx) / MEASURE_PX, 3), round((box[3] - cy) / MEASURE_PX, 3)]
    return {"marks": box, "below": None if clearance is None else round(clearance, 3)}


class Ink:
    """Measures texts in the bundle's fonts, remembering what it measured in cacheFile."""

    def __init__(self, fonts, cacheFile=None):
        self.fonts = {family: Path(path) for family, path in fonts.items()}
        self.cacheFile = Path(cacheFile) if cacheFile else None
        self._memo = {}
        self._stamp = {}
        self._dirty = False
        self._tool = shutil.which("pango-view")
        if self.cacheFile and self.cacheFile.is_file():
            try:
                self._memo = json.loads(self.cacheFile.read_text(encoding="utf-8"))
            except (OSError, ValueError):
                self._memo = {}
        self._conf = None

    def _key(self, text, font):
        if font not in self._stamp:
            path = self.fonts.get(font)
            if path is None or not path.is_file():
                raise ContentError(path or "bundle.toml", f"the font {font} to measure with is missing")
            self._stamp[font] = hashlib.sha256(path.read_bytes()).hexdigest()[:16]
        return f"{self._stamp[font]}:{text}"

    def _config(self):
        """A fontconfig configuration that knows only the bundle's fonts, as the runtime's does."""
        if self._conf is None:
            home = (self.cacheFile.parent / "ink-fonts") if self.cacheFile else Path(tempfile.mkdtemp(prefix="lectern-ink-"))
            home.mkdir(parents=True, exist_ok=True)
            # only the bundle's own files, not the other faces beside them
            files = home / "files"
            files.mkdir(exist_ok=True)
            for path in self.fonts.values():
                link = files / path.name
                if not (link.is_symlink() and link.resolve() == path.resolve()):
                    tmp = files / f".{path.name}.{os.getpid()}"
                    tmp.unlink(missing_ok=True)
                    tmp.symlink_to(path.resolve())
                    os.replace(tmp, link)
            conf, tmp = home / "fonts.conf", home / f".fonts.conf.{os.getpid()}"
            tmp.write_text(f"<?xml version=\"1.0\"?><fontconfig><dir>{files}</dir>"
                           f"<cachedir>{home}/cache</cachedir></fontconfig>", encoding="utf-8")
            os.replace(tmp, conf)
            self._conf = str(conf)
        return self._conf

    def _measure(self, text, font):
        if not self._tool:
            raise ContentError("pango-view", "is needed to measure the Arabic texts (Debian: pango1.0-tools)")
        return _measure(self._tool, self._config(), text, font)

    def _prepare(self, pairs, measure, prefix, workers):
        todo = sorted({(t, f) for t, f in pairs if prefix + self._key(t, f) not in self._memo})
        if not todo:
            return
        if not self._tool:
            raise ContentError("pango-view", "is needed to measure the Arabic texts (Debian: pango1.0-tools)")
        conf = self._config()
        # reading the pictures is Python's work: several processes share it
        with ProcessPoolExecutor(max_workers=min(len(todo), workers or os.cpu_count() or 4)) as pool:
            found = pool.map(measure, [self._tool] * len(todo), [conf] * len(todo), *zip(*todo), chunksize=8)
            for (t, f), got in zip(todo, found):
                self._memo[prefix + self._key(t, f)] = got
        self._dirty = True
        self.save()

    def prepare(self, pairs, workers=None):
        """Measures the (text, font) pairs not yet known, several at once."""
        self._prepare(pairs, _measure, "", workers)

    def prepareMarks(self, pairs, workers=None):
        """Measures the marks of the (text, font) pairs not yet known, several at once."""
        self._prepare(pairs, _marksAt, "marks:", workers)

    def marks(self, text, font="Amiri"):
        """Where text's marks fall (see _marksAt): a dict of "marks" (a Box or None) and "below"."""
        key = "marks:" + self._key(text, font)
        if key not in self._memo:
            self._memo[key] = _marksAt(self._tool, self._config(), text, font)
            self._dirty = True
        got = self._memo[key]
        return {"marks": Box(*got["marks"]) if got["marks"] else None, "below": got["below"]}

    def box(self, text, font="Amiri"):
        key = self._key(text, font)
        if key not in self._memo:
            self._memo[key] = self._measure(text, font)
            self._dirty = True
        return Box(*self._memo[key])

    def save(self):
        if self._dirty and self.cacheFile:
            self.cacheFile.parent.mkdir(parents=True, exist_ok=True)
            # builds may share the cache: each writes its own file and renames it into place
            tmp = self.cacheFile.with_name(f".{self.cacheFile.name}.{os.getpid()}")
            tmp.write_text(json.dumps(self._memo, ensure_ascii=False, sort_keys=True), encoding="utf-8")
            os.replace(tmp, self.cacheFile)
            self._dirty = False
