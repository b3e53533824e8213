"""From the source to the bundle folder: checks, recordings, symbols, files."""

import json
import os
import shutil
import struct
import time
from pathlib import Path

from . import arabic, audio, phonemic, pronounce, reels, rules, source
from .checks import checkInstances, checkStructure
from .icon import desktopIcon
from .errors import ContentError, Where
from .library import Library, place
from .inkbox import Ink
from .overlays import Overlays
from .pages import PageBuilder
from .screens import Screens
from .ui import Look, checkContrast

ALPHABET_REEL = "mcAlifSnd"


def _jobs(content):
    """Every recording the bundle needs: (reel or None, Job, Said)."""
    recDir = content.root / "recordings"
    jobs = []

    def add(reel, sound, items, where, override):
        text = "، ".join(item.say for item in items)
        said = pronounce.Said(sound, "، ".join(item.ar for item in items), text,
                              " ".join(item.tr for item in items), any(item.awaiting for item in items),
                              where, override is not None, joined=any(item.joined for item in items))
        jobs.append((reel, audio.Job(sound, text, where, override, said.shown, said.joined), said))

    for k, item in enumerate(content.alphabet, start=1):
        label = f"_{k}"
        add(ALPHABET_REEL, f"{ALPHABET_REEL}:{label}", [item], item.where,
            audio.findOverride(recDir, ALPHABET_REEL, label))
    for page in content.pages:
        if page.reel:
            for k, item in enumerate(page.items, start=1):
                label = f"_{k}"
                add(page.reel, f"{page.reel}:{label}", [item], item.where.at(symbol=page.reel),
                    audio.findOverride(recDir, page.reel, label))
        if page.recording:
            add(None, page.recording, page.items, page.where,
                audio.findOverride(recDir, "library", page.recording))
    # A recording placed for a segment that does not exist would be silently unused.
    used = {job.override for _, job, _ in jobs if job.override}
    if recDir.is_dir():
        for path in sorted(recDir.rglob("*")):
            if path.is_file() and path.suffix in audio.OVERRIDE_SUFFIXES and path not in used:
                raise ContentError(path, "is no recording of any segment (recordings/REEL/_K or "
                                   "recordings/library/NAME)")
    return jobs


def _writeIfChanged(target, text):
    if not target.exists() or target.read_text(encoding="utf-8") != text:
        tmp = target.with_name(target.name + ".tmp")
        tmp.write_text(text, encoding="utf-8")
        os.replace(tmp, target)
    else:
        os.utime(target)  # the build tool compares times


def textHash(data):
    """The app's check that an index belongs to this very library text: FNV-1a over
    little-endian 64-bit words, the last padded with zero bytes (runtime/Library.cpp)."""
    h = 0xCBF29CE484222325 ^ len(data)
    padded = data + b"\0" * (-len(data) % 8)
    for (word,) in struct.iter_unpack("<Q", padded):
        h = ((h ^ word) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def libraryText(doc):
    """library.json's text, the symbols last, and its index: the symbols' names in rising byte
    order and, for each, where its value lies in the text (offset and length in bytes), so that
    the app reads a symbol only when it first makes one. The text is the same as json.dumps(doc)
    with no spaces gives."""
    def dump(value):
        return json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    head = dump({k: v for k, v in doc.items() if k != "symbols"})
    out = bytearray((head[:-1] + ',"symbols":').encode())
    begin = len(out)
    out += b"{"
    entries = []
    for i, (name, value) in enumerate(doc["symbols"].items()):
        if i:
            out += b","
        out += (dump(name) + ":").encode()
        body = dump(value).encode()
        entries.append([name, len(out), len(body)])
        out += body
    out += b"}"
    end = len(out)
    out += b"}"
    data = bytes(out)
    entries.sort(key=lambda e: e[0].encode())
    index = {"format": 1, "bytes": len(data), "hash": textHash(data), "symbols": [begin, end],
             "names": [e[0] for e in entries], "spans": [n for e in entries for n in e[1:]]}
    return data.decode(), index


def build(contentDir, outDir, cacheDir, workers=None, log=print, progress=None, inkTool=None):
    t0 = time.monotonic()
    content = source.load(contentDir)
    checkStructure(content)
    jobs = phonemic.applyTo(_jobs(content), cacheDir, workers)
    awaiting = pronounce.check([said for _, _, said in jobs], cacheDir, workers)
    recordings = audio.produceAll([j for _, j, _ in jobs], cacheDir, workers, progress)
    fresh = sum(1 for r in recordings if not r.cached)
    levels = audio.checkLevels(recordings, [j for _, j, _ in jobs])
    held = rules.check([said for _, _, said in jobs], recordings)

    libFile = str(Path(outDir) / "library.json")
    lib = Library(libFile)
    ink = Ink(content.bundle["fonts"], Path(cacheDir) / "ink.json", inkTool)
    # each text measured once, a fault in its ink blamed on its first place
    places = {}
    for pair, where in ([((i.ar, p.font), i.where) for p in content.pages for i in p.items] +
                        [((r["ar"], p.font), p.where.at(item=k + 1)) for p in content.pages
                         for k, r in enumerate(p.rows)] +
                        [((i.ar, "Amiri"), i.where) for i in content.alphabet]):
        places.setdefault(pair, where)
    ink.prepare(places, workers)
    look = Look(lib, content.style, ink)
    cat = content.catalogue

    # reels: segments laid out from the recordings' lengths and the catalogue's fixed frames
    byReel = {}
    for (reel, job, _), rec in zip(jobs, recordings):
        if reel:
            byReel.setdefault(reel, []).append((job, rec))
    built = {}
    reelPages = {p.reel: p for p in content.pages if p.reel}
    for name, pairs in byReel.items():
        row = cat.reels.get(name)
        page = reelPages.get(name)
        where = page.where.at(symbol=name) if page else Where(Path(contentDir) / "alphabet.toml", symbol=name)
        if row is None:
            raise where.error("this reel is not in the catalogue")
        segments = reels.layOut(row, [r.ms for _, r in pairs], cat.pauseMin, cat.minReelEnd, where)
        built[name] = segments
        lib.add(name, reels.reelSymbol(name, segments, alphabet=name == ALPHABET_REEL))
    reels.checkCatalogue(cat, built)

    # pages
    pb = PageBuilder(look, content)
    colours = {}
    entries = []
    for ch in content.chapters:
        for page in ch.pages:
            colours[page.number] = ch.colour
            if page.key:
                entries.append((page.key, ch.title if page.key == ch.key else page.title, page.number,
                                ch.colour, page.key != ch.key))
                pb.labels["_" + page.key] = page.number
    pb.index(entries)
    overlays = Overlays(look, content)
    overlays.donationForm()
    for page in content.pages:
        colour = colours.get(page.number, content.style["palette"]["cell"])
        f = page.number
        if page.kind == "welcome":
            pb.welcome(page, colour)
        elif page.kind == "closing":
            pb.closing(page, colour, f)
        elif page.kind != "index":
            pb.put(place(pb.paper(page, colour)), f)
            {"lesson": pb.lesson, "drill": pb.drill, "chart": pb.chart, "exercise": pb.exercise}[page.kind](page, colour, f)
    total = len(content.pages)
    pb.children.append(place(overlays.bookmarkControl(), name="mcBookMe", frm=2, to=total))
    # Each page's title, which the bookmark list shows beside the page's number.
    titles = {}
    for ch in content.chapters:
        for page in ch.pages:
            titles[f"title{page.number}"] = page.title or ch.title
    for page in content.pages:
        if page.kind == "index":
            titles[f"title{page.number}"] = content.screens["index"]["title"]
        elif page.title:
            titles[f"title{page.number}"] = page.title
    lib.clip("mcCon", pb.children, frames=total, labels=pb.labels, props=titles)

    overlays.linkClips()
    overlays.strip()
    placement = content.screens.get("credits_layout", {})
    extras = [place(sym, name=sym, x=pos[0], y=pos[1]) for sym, pos in placement.items()]
    overlays.credits(extras)
    overlays.parentGate()
    Screens(look, content, pb).root(ALPHABET_REEL)
    desktopIcon(look, lib)
    checkInstances(lib, content)
    checkContrast(look.pairs, Path(contentDir) / "style.toml")
    ink.save()

    out = Path(outDir)
    (out / "sounds").mkdir(parents=True, exist_ok=True)
    (out / "fonts").mkdir(parents=True, exist_ok=True)
    sounds = {}
    voice = {}
    keep = set()
    for rec, (_, _, said) in zip(recordings, jobs):
        fileName = rec.sound.replace(":", "") + ".opus"
        audio.place(rec, out / "sounds" / fileName)
        keep.add(fileName)
        sounds[rec.sound] = {"file": f"sounds/{fileName}", "ms": rec.ms}
        voice[fileName] = pronounce.voiceEntry(said, rec.timing)
    _writeIfChanged(out / "sounds" / "voice.json", json.dumps(voice, ensure_ascii=False, indent=1))
    for stale in (out / "sounds").glob("*.opus"):
        if stale.name not in keep:
            stale.unlink()
    fonts = []
    for family, path in content.bundle["fonts"].items():
        src = Path(path)
        if not src.is_file():
            raise ContentError(Path(contentDir) / "bundle.toml", f"font {family}: {path} is missing")
        dst = out / "fonts" / src.name
        if not dst.exists() or dst.stat().st_size != src.stat().st_size:
            shutil.copy2(src, dst)
        fonts.append({"family": family, "file": f"fonts/{src.name}"})
    advert = Path(contentDir) / "self_advert"
    if advert.is_dir():
        shutil.rmtree(out / "self_advert", ignore_errors=True)
        shutil.copytree(advert, out / "self_advert")
    stage = dict(content.bundle["stage"])
    palette = content.style["palette"]
    for group in arabic.MARK_GROUPS:
        if group not in palette:
            raise ContentError(Path(contentDir) / "style.toml", f"the palette has no colour '{group}' for its marks")
    marks = {m: palette[group] for group, members in arabic.MARK_GROUPS.items() for m in members}
    doc = {"format": 1, "stage": stage, "root": "Lectern", "fonts": fonts, "sounds": sounds, "images": {},
           "markColours": marks, "symbols": lib.symbols}
    text, index = libraryText(doc)
    _writeIfChanged(out / "library.json", text)
    moves = source.pageMap(content)
    if moves:
        _writeIfChanged(out / "pagemap.json", json.dumps(moves, separators=(",", ":")))
    elif (out / "pagemap.json").exists():
        (out / "pagemap.json").unlink()
    _writeIfChanged(out / "library.index.json", json.dumps(index, ensure_ascii=False, separators=(",", ":")))
    for line in pb.report:
        log(f"sizes: {line}")
    for line in pronounce.awaitingReport(awaiting):
        log(line)
    if levels:
        log(f"loudness: {levels[0]:.1f} to {levels[1]:.1f} dB RMS ({levels[1] - levels[0]:.1f} dB spread), "
            f"no clipping, every end below {100 * audio.TAIL_SHARE:.0f} % of its peak")
    log(rules.summary(*held))
    log(f"bundle: {len(lib.symbols)} symbols, {len(sounds)} recordings ({fresh} made, "
        f"{len(recordings) - fresh} from the cache), {total} pages in {time.monotonic() - t0:.1f} s")
    return doc
