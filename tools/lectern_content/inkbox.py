"""How much room an Arabic text's ink takes, measured: the text is laid out and drawn by pango
with the bundle's own font files and the runtime's settings (no hinting, right to left,
unrounded positions), and the drawn pixels give the ink's box. The drawing is done by
measure_ink (tools/icons), a program the build makes that draws every text of the build in one
process; a build that cannot run its own programs (a cross build) draws them with pango-view,
one process a text, pixel for pixel the same.

A box is given in em of the type size, relative to the centre of the text's logical box, which is
what the runtime centres in a text field: (left, top, right, bottom), top negative. Cards are laid
out from these so that marks stay inside the card and tails clear of the transliteration."""

import atexit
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
from .jobs import jobCount
from .toolenv import toolEnvironment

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
    """(left, top, right, bottom) in pixels of the ink in a dark-on-white PNG, and its size."""
    return inkOfRows(*_pngRows(data))


def inkOfRows(width, rows):
    """(left, top, right, bottom) in pixels of the ink in a dark-on-white picture, and its size."""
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
    """The PNG of text drawn by pango-view as the runtime draws it, with an em of margin around
    its line."""
    with tempfile.NamedTemporaryFile(suffix=".png") as out:
        env = toolEnvironment(FONTCONFIG_FILE=conf)
        run = subprocess.run([tool, "-q", "--pixels", f"--font={font} {MEASURE_PX}px", f"--margin={_MARGIN}",
                              "--rtl", "--single-par", "--hinting=none", "--hint-metrics=off",
                              "--antialias=gray", "--subpixel-positions", "-t", text, "-o", out.name],
                             env=env, capture_output=True, text=True)
        if run.returncode != 0:
            raise ContentError("pango-view", f"could not draw '{text}': {run.stderr.strip()[:200]}")
        return Path(out.name).read_bytes()


class InkFault(ContentError):
    """A text whose ink cannot be laid out, a fault of the content that the text's place is
    blamed for where it is known (the tools' own faults are not)."""


class _Drawer:
    """One measure_ink process, kept for every text this process draws."""

    def __init__(self, tool, conf):
        self.name = Path(tool).name
        try:
            self._process = subprocess.Popen([tool, str(MEASURE_PX), str(_MARGIN)], stdin=subprocess.PIPE,
                                             stdout=subprocess.PIPE, env=toolEnvironment(FONTCONFIG_FILE=conf))
        except OSError as e:
            raise ContentError(self.name, f"cannot be started: {e.strerror}")
        atexit.register(self.close)

    def close(self):
        if self._process.poll() is None:
            self._process.stdin.close()  # it ends at the end of its input
            self._process.wait()
        self._process.stdout.close()

    def rows(self, text, font):
        try:
            self._process.stdin.write(f"{font}\t{text}\n".encode("utf-8"))
            self._process.stdin.flush()
        except BrokenPipeError:
            pass  # told below, as a missing answer
        head = self._process.stdout.readline().decode("utf-8", "replace")
        if head.startswith("ERROR "):
            raise ContentError(self.name, f"could not draw '{text}': {head[6:].strip()}")
        try:
            width, height = map(int, head.split())
        except ValueError:
            raise ContentError(self.name, f"stopped while drawing '{text}'")
        grey = self._process.stdout.read(width * height)
        if len(grey) != width * height:
            raise ContentError(self.name, f"stopped while drawing '{text}'")
        return width, [grey[y * width:(y + 1) * width] for y in range(height)]


_drawers = {}


def _rows(tool, conf, text, font):
    """The width and rows (bytes of grey values) of text drawn with an em of margin around its
    line; tool is ("measure_ink", path) or ("pango-view", path)."""
    kind, path = tool
    if kind == "pango-view":
        return _pngRows(_draw(path, conf, text, font))
    # a worker forked from a process that draws has its own: the two would share one pipe
    key = (os.getpid(), path, conf)
    if key not in _drawers:
        _drawers[key] = _Drawer(path, conf)
    return _drawers[key].rows(text, font)


def _measure(tool, conf, text, font):
    """The ink box of text in font, in em from the centre of its logical box."""
    ink, (w, h) = inkOfRows(*_rows(tool, conf, text, font))
    if ink is None:
        raise InkFault(tool[0], f"'{text}' in {font} draws nothing")
    if ink[0] == 0 or ink[1] == 0 or ink[2] == w or ink[3] == h:
        raise InkFault(tool[0], f"the ink of '{text}' in {font} reaches more than an em past its line")
    cx, cy = w / 2, h / 2   # the logical box is centred in the picture
    return [round((ink[0] - cx) / MEASURE_PX, 3), round((ink[1] - cy) / MEASURE_PX, 3),
            round((ink[2] - cx) / MEASURE_PX, 3), round((ink[3] - cy) / MEASURE_PX, 3)]


# Marks drawn under their letter; a page that teaches one "below" wants it clear of the letter's ink.
BELOW_MARKS = frozenset("\u0650\u064d\u0656\u0655")
_WHITE = 24               # a pixel no darker than this is bare ground (its letter does not reach it)


def _isMark(ch):
    return unicodedata.category(ch) == "Mn"


_BARE = bytes(1 if v > 255 - _WHITE else 0 for v in range(256))


def _markRows(drawn, bare):
    """Per row, the pixels (as bytes of 0 and 1) inked in drawn where bare is bare ground."""
    width = len(bare[0])
    rows = []
    for d, b in zip(drawn, bare):
        m = int.from_bytes(d.translate(_DARK), "big") & int.from_bytes(b.translate(_BARE), "big")
        rows.append(m.to_bytes(width, "big") if m else None)
    return rows


def _em(box, width, height):
    cx, cy = width / 2, height / 2
    return [round((box[0] - cx) / MEASURE_PX, 3), round((box[1] - cy) / MEASURE_PX, 3),
            round((box[2] - cx) / MEASURE_PX, 3), round((box[3] - cy) / MEASURE_PX, 3)]


def _marksAt(tool, conf, text, font):
    """The box, in em from the centre of the logical box, of the marks' ink of text in font: what
    its drawing inks where the letters drawn alone leave bare ground. None without marks."""
    letters = "".join(ch for ch in text if not _isMark(ch))
    width, bare = _rows(tool, conf, letters, font)
    _, full = _rows(tool, conf, text, font)
    box = None
    for y, row in enumerate(_markRows(full, bare)):
        if row is None:
            continue
        left, right = row.find(1), row.rfind(1) + 1
        box = [left, y, right, y + 1] if box is None else [min(box[0], left), box[1], max(box[2], right), y + 1]
    return None if box is None else _em(box, width, len(bare))


def _belowAt(tool, conf, text, font):
    """The least clearance, in em, between a mark drawn below (kasra, kasratan, the small alif
    below) and its letter: in each column of the mark's ink, from the lowest letter ink above the
    mark to the mark's top. Negative when the letter has ink under the mark too (the mark sits in
    a bowl): then minus the depth of that ink under the mark. None with no mark below."""
    if not any(ch in BELOW_MARKS for ch in text):
        return None
    letters = "".join(ch for ch in text if not _isMark(ch))
    below = "".join(ch for ch in text if not _isMark(ch) or ch in BELOW_MARKS)
    width, bare = _rows(tool, conf, letters, font)
    _, under = _rows(tool, conf, below, font)
    marks = _markRows(under, bare)
    inked = [row.translate(_DARK) for row in bare]
    clearance = None
    for x in range(width):
        ys = [y for y, row in enumerate(marks) if row is not None and row[x]]
        if not ys:
            continue
        column = [y for y, row in enumerate(inked) if row[x]]
        above = [y for y in column if y < ys[0]]
        deeper = [y for y in column if y > ys[-1]]
        gap = -(deeper[-1] - ys[-1]) if deeper else (ys[0] - above[-1] - 1) if above else None
        if gap is not None:
            clearance = gap if clearance is None else min(clearance, gap)
    return None if clearance is None else round(clearance / MEASURE_PX, 3)


class Ink:
    """Measures texts in the bundle's fonts, remembering what it measured in cacheFile."""

    def __init__(self, fonts, cacheFile=None, tool=None):
        """tool: the measure_ink program, else pango-view is looked for."""
        self.fonts = {family: Path(path) for family, path in fonts.items()}
        self.cacheFile = Path(cacheFile) if cacheFile else None
        self._memo = {}
        self._stamp = {}
        self._dirty = False
        found = tool or shutil.which("pango-view")
        self._tool = (("measure_ink" if tool else "pango-view"), str(found)) if found else None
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
        with ProcessPoolExecutor(max_workers=min(len(todo), jobCount(workers))) as pool:
            found = pool.map(measure, [self._tool] * len(todo), [conf] * len(todo), *zip(*todo), chunksize=8)
            for pair in todo:
                try:
                    got = next(found)
                except InkFault as e:
                    where = pairs.get(pair) if isinstance(pairs, dict) else None
                    raise (where.error(e.what) if where else e) from None
                self._memo[prefix + self._key(*pair)] = got
        self._dirty = True
        self.save()

    def prepare(self, pairs, workers=None):
        """Measures the (text, font) pairs not yet known, several at once. pairs may be a dict of
        them to the Where that a fault in their ink is blamed on."""
        self._prepare(pairs, _measure, "", workers)

    def prepareMarks(self, pairs, workers=None):
        """Measures the marks (their box, and the clearance of those below) of the (text, font)
        pairs not yet known, several at once."""
        self._prepare(pairs, _marksAt, "marks:", workers)
        self._prepare(pairs, _belowAt, "below:", workers)

    def _known(self, prefix, measure, text, font):
        key = prefix + self._key(text, font)
        if key not in self._memo:
            self._memo[key] = measure(self._tool, self._config(), text, font)
            self._dirty = True
        return self._memo[key]

    def marks(self, text, font="Amiri"):
        """The Box of text's marks' ink (see _marksAt), or None."""
        got = self._known("marks:", _marksAt, text, font)
        return Box(*got) if got else None

    def below(self, text, font="Amiri"):
        """The clearance in em of text's marks below their letters (see _belowAt), or None."""
        return self._known("below:", _belowAt, text, font)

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
