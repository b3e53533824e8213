"""Recordings: synthesized from each item's Arabic text, or taken from a file placed under
content/recordings/, trimmed, levelled to one loudness with a short fade at the end, encoded as
48 kHz mono Opus, and cached by what went into them."""

import concurrent.futures
import functools
import hashlib
import json
import math
import os
import shutil
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path

from . import timing as spans
from .errors import ContentError, Where
from .hold import holdAll
from .jobs import jobCount
from .toolenv import toolEnvironment
from .voice import say

# Raised whenever the pipeline below changes what it makes from the same input.
PIPELINE = "14"
VOICE = "ar"
SPEED = "125"  # words per minute: slower than the voice's default, for children
BITRATE = "32"
RATE = "48000"
# Below this a trimmed recording holds no speech worth the name.
MIN_SOUND_MS = 60
OVERRIDE_SUFFIXES = (".wav", ".flac", ".opus", ".ogg")
# Every recording is brought to one loudness (RMS over the trimmed recording), so that no item of
# the book is much louder than the next; the spread that the finished files may show, decoded.
TARGET_RMS_DB = -20.0
LEVEL_SPREAD_DB = 2.0
HEADROOM_DB = -1.0  # the highest peak levelling may give, before encoding
CLIP_DB = -0.1      # a decoded peak at or above this counts as clipped
# The end fades out, so that a recording does not stop with a click: its last TAIL_MS may not
# be louder than TAIL_SHARE of its peak.
FADE_S = "0.1"
TAIL_MS = 5
TAIL_SHARE = 0.05


@dataclass(frozen=True)
class Job:
    sound: str          # recording id, SYMBOL:LABEL or a library name
    text: str           # what the voice reads
    where: Where        # the place to blame when it fails (file, page, item)
    override: Path | None = None
    shown: str = ""     # the Arabic on the page, whose length rules the voice is made to hold
    joined: bool = False


@dataclass
class Recording:
    sound: str
    file: Path
    ms: int
    cached: bool
    level: dict         # of the finished file, decoded: rms, peak, tail (dBFS)
    # The voice's phonemes as [phoneme, start ms, end ms] in the finished file, and each one's
    # level there, decoded (docs/BUNDLE.md); None for a recording placed under content/.
    timing: list | None = None
    spans: list | None = None


def _run(args, where, stdin=None):
    try:
        return subprocess.run(args, check=True, capture_output=True, input=stdin, env=toolEnvironment()).stdout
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
            text = subprocess.run(tool, capture_output=True, text=True, env=toolEnvironment()).stdout.strip().splitlines()
            out.append(text[0] if text else "")
        except FileNotFoundError:
            out.append("missing")
    return tuple(out)


def _fileHash(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def cacheKey(job):
    parts = [PIPELINE, VOICE, SPEED, BITRATE, RATE, TARGET_RMS_DB, FADE_S, *toolVersions()]
    parts.append("file:" + _fileHash(job.override) if job.override else
                 "text:" + job.text + "|shown:" + job.shown + ("|joined" if job.joined else ""))
    return hashlib.sha256(json.dumps(parts, ensure_ascii=False).encode()).hexdigest()[:32]


def _durationMs(wav, where):
    out = _run(["soxi", "-D", str(wav)], where).decode().strip()
    return int(round(float(out) * 1000))


def _stats(wav, where, *effects):
    """sox's stats of a file (after the given effects), by name."""
    done = subprocess.run(["sox", str(wav), "-n", *effects, "stats"], capture_output=True, text=True,
                          env=toolEnvironment())
    if done.returncode != 0:
        raise where.error(f"sox failed: {done.stderr.strip().splitlines()[-1:] or done.returncode}")
    values = {}
    for line in done.stderr.splitlines():
        name, _, value = line.rpartition(" ")
        try:
            values[name.strip()] = float(value)
        except ValueError:
            pass
    return values


def measure(opus, work, where, timing=None):
    """Loudness, peak and the peak of the last TAIL_MS of an Opus file, decoded, in dBFS; with a
    timing, also the decoded length (ms) and each span's level (timing.spanLevels)."""
    wav = work / "measured.wav"
    _run(["opusdec", "--quiet", "--rate", RATE, str(opus), str(wav)], where)
    whole = _stats(wav, where)
    tail = _stats(wav, where, "trim", f"-{TAIL_MS / 1000}")
    level = {"rms": whole["RMS lev dB"], "peak": whole["Pk lev dB"], "tail": tail["Pk lev dB"]}
    if timing is None:
        return level, None
    levels, ms = spans.spanLevels(wav, timing)
    level["ms"] = ms
    return level, levels


def serial(key):
    """The Ogg stream serial of a recording: fixed by what went into it, so that the same input
    gives the same file (opusenc otherwise picks one at random)."""
    return int(key[:7], 16)


def _make(job, key, opusOut, work):
    where = job.where
    raw = work / "raw.wav"
    trimmed = work / "trimmed.wav"
    timing = None
    if job.override is None:
        try:
            spoken = say(VOICE, SPEED, job.text, work / "voice.wav")
            spoken = spans.shaped(holdAll(spoken, job.shown, job.joined))
        except RuntimeError as e:
            raise where.error(str(e))
        timing = spans.toMs(spoken)
        spans.writeWav(spoken, raw)
        # -R seeds sox's dither with a fixed number, so the same input gives the same samples.
        _run(["sox", "-R", str(raw), "-r", RATE, "-c", "1", "-b", "16", str(trimmed)], where)
    else:
        if job.override.suffix == ".opus":
            _run(["opusdec", "--quiet", "--rate", RATE, str(job.override), str(raw)], where)
        else:
            raw = job.override
        # Silence is cut at both ends.
        _run(["sox", "-R", str(raw), "-r", RATE, "-c", "1", "-b", "16", str(trimmed),
              "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse"],
             where)
    ms = _durationMs(trimmed, where)
    if ms < MIN_SOUND_MS:
        source = job.override.name if job.override else "the synthesized voice"
        raise where.error(f"recording {job.sound} is silent ({source}, {ms} ms of sound)")
    # The fade comes first, so the loudness is measured on what will be heard.
    faded = work / "faded.wav"
    _run(["sox", "-R", str(trimmed), str(faded), "fade", "t", "0", "0", FADE_S], where)
    levelled = work / "levelled.wav"
    stats = _stats(faded, where)
    # Never louder than the headroom allows: a recording with high peaks stays below the target
    # rather than clip (and the spread check then names it).
    gain = min(TARGET_RMS_DB - stats["RMS lev dB"], HEADROOM_DB - stats["Pk lev dB"])
    _run(["sox", "-R", str(faded), str(levelled), "gain", f"{gain:.2f}"], where)
    _run(["opusenc", "--quiet", "--bitrate", BITRATE, "--serial", str(serial(key)), str(levelled),
          str(opusOut)], where)
    level, levels = measure(opusOut, work, where, timing)
    return ms, level, timing, levels


def _cached(job, cacheDir):
    key = cacheKey(job)
    opus = cacheDir / f"{key}.opus"
    meta = cacheDir / f"{key}.json"
    if opus.exists() and meta.exists():
        try:
            data = json.loads(meta.read_text())
            level = {k: float(v) for k, v in data["level"].items()}
            return Recording(job.sound, opus, int(data["ms"]), True, level, data["timing"], data["spans"])
        except (ValueError, KeyError, TypeError, OSError):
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
        ms, level, timing, levels = _make(job, key, part, work)
        os.replace(part, opus)
        tmpMeta = work / "meta.json"
        tmpMeta.write_text(json.dumps({"ms": ms, "sound": job.sound, "level": level, "timing": timing,
                                       "spans": levels}, ensure_ascii=False))
        os.replace(tmpMeta, meta)
    return Recording(job.sound, opus, ms, False, level, timing, levels)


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
    workers = jobCount(workers)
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


def checkLevels(recordings, jobs):
    """Every finished recording unclipped and ending quietly, and all within LEVEL_SPREAD_DB of
    each other. Returns (quietest, loudest) RMS in dBFS."""
    tailLimit = 20 * math.log10(TAIL_SHARE)
    for rec, job in zip(recordings, jobs):
        lv = rec.level
        if lv["peak"] >= CLIP_DB:
            raise job.where.error(f"recording {rec.sound} clips (peak {lv['peak']:.2f} dBFS)")
        if lv["tail"] - lv["peak"] > tailLimit:
            raise job.where.error(f"recording {rec.sound} ends with a click: its last {TAIL_MS} ms reach "
                                  f"{100 * 10 ** ((lv['tail'] - lv['peak']) / 20):.0f} % of its peak, "
                                  f"more than {100 * TAIL_SHARE:.0f} %")
    if not recordings:
        return None
    pairs = list(zip(recordings, jobs))
    quiet = min(pairs, key=lambda p: p[0].level["rms"])
    loud = max(pairs, key=lambda p: p[0].level["rms"])
    spread = loud[0].level["rms"] - quiet[0].level["rms"]
    if spread > LEVEL_SPREAD_DB:
        raise loud[1].where.error(f"recording {loud[0].sound} is {spread:.1f} dB louder than "
                                  f"{quiet[0].sound}; recordings may differ by {LEVEL_SPREAD_DB} dB at most")
    return quiet[0].level["rms"], loud[0].level["rms"]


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
