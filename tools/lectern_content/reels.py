"""Sound reels: where each segment starts and ends on the reel's timeline, and the catalogue that
the app's code relies on (segment counts, end kinds, the fixed end frames)."""

import math
from dataclasses import dataclass, field

from .errors import ContentError, Where

FPS = 60
END_TAGS = {"loop": "loopEnd", "plain": "plainEnd", "alpha": "alphaEnd"}


@dataclass
class Catalogue:
    file: str
    reels: dict            # name -> CatalogueReel
    totals: dict
    longest: str
    shortest: str
    pauseMin: int
    minReelEnd: int


@dataclass
class CatalogueReel:
    name: str
    segments: int
    kinds: list            # per segment: "loop", "plain" or "alpha"
    fixed: dict = field(default_factory=dict)  # segment number -> end frame


@dataclass
class Segment:
    label: str
    start: int   # the label's frame: the recording starts here
    end: int     # the end frame, which carries the end tag
    kind: str
    sound: str
    ms: int


def recordingFrames(ms):
    return math.ceil(ms * FPS / 1000)


def loadCatalogue(data, file):
    def need(table, key, kind, where):
        if key not in table:
            raise ContentError(file, f"{where}: '{key}' is missing")
        if not isinstance(table[key], kind):
            raise ContentError(file, f"{where}: '{key}' has the wrong type")
        return table[key]

    timing = need(data, "timing", dict, "catalogue")
    totals = need(data, "totals", dict, "catalogue")
    reels = {}
    for name, row in need(data, "reels", dict, "catalogue").items():
        n = need(row, "segments", int, f"reel {name}")
        kind = row.get("end", "loop")
        if kind not in END_TAGS:
            raise ContentError(file, f"reel {name}: unknown end kind '{kind}'")
        kinds = [kind] * n
        for k in row.get("plain", []):
            if not 1 <= k <= n:
                raise ContentError(file, f"reel {name}: plain end {k} outside segments 1..{n}")
            kinds[k - 1] = "plain"
        fixed = {}
        ends = row.get("ends", {})
        if isinstance(ends, list):
            ends = {str(i + 1): f for i, f in enumerate(ends)}
        for k, f in ends.items():
            if not k.isdigit() or not 1 <= int(k) <= n:
                raise ContentError(file, f"reel {name}: end of segment '{k}' outside segments 1..{n}")
            fixed[int(k)] = f
        reels[name] = CatalogueReel(name, n, kinds, fixed)
    return Catalogue(file, reels, totals, need(totals, "longest", str, "totals"),
                     need(totals, "shortest", str, "totals"),
                     need(timing, "pause_frames_min", int, "timing"),
                     need(timing, "min_reel_end", int, "timing"))


def _spread(needs, weights, span, where, first):
    """Lengths for consecutive segments that together fill span frames: each gets at least its
    need, and what is left is shared out in proportion to the weights."""
    spare = span - sum(needs)
    if spare < 0:
        raise where.error(f"segments {first}..{first + len(needs) - 1} need {sum(needs)} frames "
                          f"for their recordings but have only {span}")
    total = sum(weights) or len(weights)
    lengths, given = [], 0
    for i, (n, w) in enumerate(zip(needs, weights)):
        extra = spare - given if i == len(needs) - 1 else (spare * (w or 1)) // total
        given += extra
        lengths.append(n + extra)
    return lengths


def layOut(reel, ms, pauseMin, minReelEnd, where):
    """The segments of a reel whose recordings last ms[k] milliseconds. Frame 1 is idle; segment 1
    starts on frame 2; each next one starts on the frame after the previous end."""
    n = reel.segments
    if len(ms) != n:
        raise where.error(f"reel {reel.name} has {len(ms)} segments, the catalogue wants {n}")
    # A segment lasts from its label frame to its end frame; the recording must play out
    # before the end frame, so a segment needs one frame more than its recording.
    needs = [recordingFrames(m) + 1 for m in ms]
    pauses = [max(pauseMin, recordingFrames(m)) for m in ms]
    anchors = dict(reel.fixed)
    if n not in anchors:
        natural = 1 + sum(a + b for a, b in zip(needs, pauses))
        if not anchors:
            natural = max(natural, minReelEnd)
        anchors[n] = None if reel.fixed else natural
    lengths = []
    previousEnd, k = 1, 1
    for anchor in sorted(anchors):
        frame = anchors[anchor]
        run = range(k, anchor + 1)
        runNeeds = [needs[i - 1] for i in run]
        runPauses = [pauses[i - 1] for i in run]
        if frame is None:  # an open tail after the last fixed end
            lengths += [a + b for a, b in zip(runNeeds, runPauses)]
        else:
            lengths += _spread(runNeeds, runPauses, frame - previousEnd, where, k)
        previousEnd = 1 + sum(lengths)
        k = anchor + 1
    segments, start = [], 2
    for i, length in enumerate(lengths):
        label = f"_{i + 1}"
        end = start + length - 1
        segments.append(Segment(label, start, end, reel.kinds[i], f"{reel.name}:{label}", ms[i]))
        start = end + 1
    return segments


def reelSymbol(name, segments, alphabet):
    frames = segments[-1].end
    actions = {"1": ["stop", "stopSounds"] if alphabet else ["stop"]}
    for s in segments:
        actions[str(s.end)] = [END_TAGS[s.kind]]
    return {
        "kind": "clip", "class": "SoundReel", "frames": frames,
        "labels": {s.label: s.start for s in segments},
        "sounds": [{"frame": s.start, "sound": s.sound} for s in segments],
        "actions": actions,
    }


def checkCatalogue(catalogue, built):
    """built: reel name -> list of Segment, as written to the bundle."""
    file = catalogue.file
    missing = sorted(set(catalogue.reels) - set(built))
    if missing:
        raise ContentError(file, f"reel {missing[0]} of the catalogue is on no page")
    extra = sorted(set(built) - set(catalogue.reels))
    if extra:
        raise ContentError(file, f"reel {extra[0]} is not in the catalogue")
    counts = {"loop": 0, "plain": 0, "alpha": 0}
    for name, row in catalogue.reels.items():
        segs = built[name]
        if len(segs) != row.segments:
            raise ContentError(file, f"reel {name} has {len(segs)} segments, the catalogue wants "
                               f"{row.segments}", symbol=name)
        for s, kind in zip(segs, row.kinds):
            if s.kind != kind:
                raise ContentError(file, f"segment {s.label} ends {s.kind}, the catalogue wants {kind}",
                                   symbol=name, frame=s.end)
            counts[kind] += 1
            if s.end - s.start < recordingFrames(s.ms):
                raise ContentError(file, f"recording {s.sound} ({s.ms} ms) does not fit its "
                                   f"segment {s.start}..{s.end}", symbol=name, frame=s.end)
        for k, frame in row.fixed.items():
            if segs[k - 1].end != frame:
                raise ContentError(file, f"segment _{k} ends on {segs[k - 1].end}, the catalogue "
                                   f"fixes {frame}", symbol=name, frame=segs[k - 1].end)
    want = catalogue.totals
    for kind in counts:
        if counts[kind] != want.get(kind):
            raise ContentError(file, f"{counts[kind]} {kind} ends in all, the catalogue wants "
                               f"{want.get(kind)}")
    if sum(counts.values()) != want.get("segments"):
        raise ContentError(file, f"{sum(counts.values())} segments in all, the catalogue wants "
                           f"{want.get('segments')}")
    lastEnd = {name: segs[-1].end for name, segs in built.items()}
    for name, end in lastEnd.items():
        if name != catalogue.longest and end >= lastEnd[catalogue.longest]:
            raise ContentError(file, f"reel {name} ends on {end}, not shorter than the longest "
                               f"reel {catalogue.longest} ({lastEnd[catalogue.longest]})", symbol=name)
        if name != catalogue.shortest and end <= lastEnd[catalogue.shortest]:
            raise ContentError(file, f"reel {name} ends on {end}, not longer than the shortest "
                               f"reel {catalogue.shortest} ({lastEnd[catalogue.shortest]})", symbol=name)
