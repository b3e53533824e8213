"""Recordings: synthesized from each item's Arabic text, or taken from a file placed under
content/recordings/, trimmed, encoded as 48 kHz mono Opus, and cached by what went into them."""

import concurrent.futures
import functools
import hashlib
import json
import os
import shutil
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path

from .errors import ContentError, Where

# Raised whenever the pipeline below changes what it makes from the same input.
PIPELINE = "4"
VOICE = "ar"
SPEED = "125"  # words per minute: slower than the voice's default, for children
BITRATE = "32"
RATE = "48000"
# Below this a trimmed recording holds no speech worth the name.
MIN_SOUND_MS = 60
OVERRIDE_SUFFIXES = (".wav", ".flac", ".opus", ".ogg")


@dataclass(frozen=True)
class Job:
    sound: str          # recording id, SYMBOL:LABEL or a library name
    text: str           # what the voice reads
    where: Where        # the place to blame when it fails (file, page, item)
    override: Path | None = None


@dataclass
class Recording:
    sound: str
    file: Path
    ms: int
    cached: bool


def _run(args, where, stdin=None):
    try:
        return subprocess.run(args, check=True, capture_output=True, input=stdin).stdout
    except FileNotFoundError:
        raise where.error(f"the tool {args[0]} is not installed")
    except subprocess.CalledProcessError as e:
        msg = (e.stderr or b"").decode("utf-8", "replace").strip().splitlines()
        raise where.error(f"{args[0]} failed: {msg[-1] if msg else e.returncode}")


@functools.cache
def toolVersions():
    out = []
    for tool in (["espeak-ng", "--version"], ["sox", "--version"], ["opusenc", "--version"]):
        try:
            text = subprocess.run(tool, capture_output=True, text=True).stdout.strip().splitlines()
            out.append(text[0] if text else "")
        except FileNotFoundError:
            out.append("missing")
    return tuple(out)


def _fileHash(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def cacheKey(job):
    parts = [PIPELINE, VOICE, SPEED, BITRATE, RATE, *toolVersions()]
    parts.append("file:" + _fileHash(job.override) if job.override else "text:" + job.text)
    return hashlib.sha256(json.dumps(parts, ensure_ascii=False).encode()).hexdigest()[:32]


def _durationMs(wav, where):
    out = _run(["soxi", "-D", str(wav)], where).decode().strip()
    return int(round(float(out) * 1000))


def serial(key):
    """The Ogg stream serial of a recording: fixed by what went into it, so that the same input
    gives the same file (opusenc otherwise picks one at random)."""
    return int(key[:7], 16)


def _make(job, key, opusOut, work):
    where = job.where
    raw = work / "raw.wav"
    if job.override is None:
        _run(["espeak-ng", "-v", VOICE, "-s", SPEED, "-w", str(raw), job.text], where)
    elif job.override.suffix == ".opus":
        _run(["opusdec", "--quiet", "--rate", RATE, str(job.override), str(raw)], where)
    else:
        raw = job.override
    trimmed = work / "trimmed.wav"
    # Silence is cut at both ends; a short pad keeps the first consonant from being clipped.
    # -R seeds sox's dither with a fixed number, so the same input gives the same samples.
    _run(["sox", "-R", str(raw), "-r", RATE, "-c", "1", "-b", "16", str(trimmed),
          "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse"],
         where)
    ms = _durationMs(trimmed, where)
    if ms < MIN_SOUND_MS:
        source = job.override.name if job.override else "the synthesized voice"
        raise where.error(f"recording {job.sound} is silent ({source}, {ms} ms of sound)")
    _run(["opusenc", "--quiet", "--bitrate", BITRATE, "--serial", str(serial(key)), str(trimmed),
          str(opusOut)], where)
    return ms


def _cached(job, cacheDir):
    key = cacheKey(job)
    opus = cacheDir / f"{key}.opus"
    meta = cacheDir / f"{key}.json"
    if opus.exists() and meta.exists():
        try:
            return Recording(job.sound, opus, int(json.loads(meta.read_text())["ms"]), True)
        except (ValueError, KeyError, OSError):
            pass  # a damaged entry is simply made again
    return None


def _produce(job, cacheDir):
    # Several builds may share the cache at once: each works in its own folder and renames the
    # finished files into place, so a reader sees a whole entry or none.
    key = cacheKey(job)
    opus = cacheDir / f"{key}.opus"
    meta = cacheDir / f"{key}.json"
    with tempfile.TemporaryDirectory(dir=cacheDir) as tmp:
        work = Path(tmp)
        part = work / "out.opus"
        ms = _make(job, key, part, work)
        os.replace(part, opus)
        tmpMeta = work / "meta.json"
        tmpMeta.write_text(json.dumps({"ms": ms, "sound": job.sound}))
        os.replace(tmpMeta, meta)
    return Recording(job.sound, opus, ms, False)


def produceAll(jobs, cacheDir, workers=None, progress=None):
    """All recordings, in the order of jobs. The first fault stops the build. progress (a
    Progress) hears of each recording made; it is not started when all come from the cache."""
    cacheDir = Path(cacheDir)
    cacheDir.mkdir(parents=True, exist_ok=True)
    results = [_cached(job, cacheDir) for job in jobs]
    todo = [k for k, r in enumerate(results) if r is None]
    if not todo:
        return results
    if progress:
        progress.start(len(todo))
    workers = workers or os.cpu_count() or 2
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        futures = {pool.submit(_produce, jobs[k], cacheDir): k for k in todo}
        try:
            for done, f in enumerate(concurrent.futures.as_completed(futures), start=1):
                results[futures[f]] = f.result()
                if progress:
                    progress.step(done)
        except ContentError:
            for f in futures:
                f.cancel()
            if progress:
                progress.abandon()
            # Of the faults found before the stop, the one of the earliest job is told, so the
            # message does not depend on which worker was quicker.
            concurrent.futures.wait(futures)
            for f in sorted(futures, key=futures.get):
                if not f.cancelled() and f.exception():
                    raise f.exception() from None
            raise
    return results


def findOverride(recordingsDir, symbol, label):
    folder = Path(recordingsDir) / symbol
    for suffix in OVERRIDE_SUFFIXES:
        candidate = folder / f"{label}{suffix}"
        if candidate.is_file():
            return candidate
    return None


def place(recording, target):
    """Puts a cached recording into the bundle, as a link where the file system allows it."""
    target = Path(target)
    if target.exists():
        if recording.file.stat().st_ino == target.stat().st_ino:
            return
        target.unlink()
    try:
        os.link(recording.file, target)
    except OSError:
        shutil.copy2(recording.file, target)
