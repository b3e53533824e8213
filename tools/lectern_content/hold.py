"""Holding a sound of the voice longer than it says it: the steady middle of a segment is
stretched by overlap-add of two-period windows (each period cross-faded into the next with a
raised-cosine fade), which keeps the voice's own pitch and colour. Repeating whole periods end to
end would click at every seam and flutter. A stop is held by lengthening its closure (silence
before the burst); a resting qalqalah letter gets a short release after it."""

import array
import math

from . import rules
from .timing import audioop
from .voice import Segment, Spoken

# The pitch period is looked for between these (s): the voice speaks at about 80 to 100 Hz.
MIN_PERIOD_S, MAX_PERIOD_S = 0.004, 0.016
# Unvoiced sounds are stretched with grains of this length.
NOISE_PERIOD_S = 0.005
STOPS = {"b", "t", "d", "k", "q", "ʔ", "t̪", "dˤ", "dʒ"}
UNVOICED = {"f", "s", "ʃ", "θ", "χ", "ħ", "h", "s̪", "t̪", "k", "t", "q"}
# What the voice is brought to, with room above the bars the build checks (rules.NEED).
SHORT_MS = 153      # the voice's median short vowel at the builder's rate, measured over the book
TARGET = {rules.LONG: 2.0, rules.MUTTASIL: 4.0, rules.LAZIM: 5.6, rules.GHUNNAH: 2.9}
# A doubled consonant against the voice's undoubled one (ms, its median over the book at the
# builder's rate): held to DOUBLED_TARGET times it.
UNDOUBLED_MS = {"b": 67, "d": 77, "dʒ": 61, "dˤ": 38, "f": 98, "j": 120, "k": 55, "l": 87, "q": 21,
                "r": 145, "s": 94, "s̪": 140, "t": 49, "w": 131, "z": 99, "ð": 87, "m": 110, "n": 110}
DOUBLED_TARGET = 1.8


def period(samples, start, end, rate):
    """The pitch period (samples) in the middle of [start, end), by the best match of a short
    stretch with the signal a period later."""
    lo, hi = int(MIN_PERIOD_S * rate), int(MAX_PERIOD_S * rate)
    ref = hi // 2
    mid = max(start, (start + end) // 2 - (ref + hi) // 2)
    if mid + hi + ref > len(samples) or mid < 0:
        return int(NOISE_PERIOD_S * rate)
    reference = samples[mid:mid + ref].tobytes()
    fragment = samples[mid + lo:mid + hi + ref].tobytes()
    offset, _ = audioop.findfit(fragment, reference)
    return lo + offset


def _fade(p):
    return [math.cos(math.pi * k / (2 * p)) ** 2 for k in range(p)]


def stretch(samples, start, end, extra, p):
    """samples with [start, end) made about `extra` samples longer (a whole number of periods p):
    the middle half of the segment is read out again at a slower pace, each period cross-faded
    into the next. Returns (new samples, samples added)."""
    if extra <= 0:
        return samples, 0
    marksFrom = start + (end - start) // 4
    marksTo = max(marksFrom, end - (end - start) // 4 - p)
    if marksFrom - p < 0 or marksTo + 2 * p > len(samples):
        return samples, 0
    marks = list(range(marksFrom, marksTo + 1, p))
    added = -(-extra // p)
    count = len(marks) - 1 + added  # intervals in the stretched middle
    fall = _fade(p)
    out = samples[:marks[0]]
    previous = marks[0]
    for j in range(count):
        following = marks[round((j + 1) * (len(marks) - 1) / count)]
        outgoing = samples[previous:previous + p]
        incoming = samples[following - p:following]
        out.extend(array.array("h", (int(round(a * f + b * (1 - f))) for a, b, f in zip(outgoing, incoming, fall))))
        previous = following
    out.extend(samples[marks[-1]:])
    return out, added * p


def closure(samples, start, extra):
    """A stop held by silence before its burst."""
    if extra <= 0:
        return samples, 0
    out = samples[:start]
    out.extend(array.array("h", bytes(2 * extra)))
    out.extend(samples[start:])
    return out, extra


# The release of a resting qalqalah letter: its burst again, softer, and a breath of the vowel
# before it, faded out.
ECHO_BURST_S, ECHO_VOWEL_S, ECHO_FADE_S = 0.015, 0.045, 0.03
ECHO_BURST_GAIN, ECHO_VOWEL_GAIN = 0.6, 0.5


def echo(samples, segments, k, rate):
    """samples with a release inserted after the stop segments[k]; returns (samples, its length)."""
    stop = segments[k]
    vowels = [s for s in segments[:k] if rules.isVowel(s.phoneme)]
    burst = samples[max(stop.start, stop.end - int(ECHO_BURST_S * rate)):stop.end]
    release = array.array("h", (int(v * ECHO_BURST_GAIN) for v in burst))
    if vowels:
        v = vowels[-1]
        n = int(ECHO_VOWEL_S * rate)
        mid = max(v.start, (v.start + v.end - n) // 2)
        breath = samples[mid:mid + n]
        fade = int(ECHO_FADE_S * rate)
        rise = max(1, len(breath) - fade)
        for j, x in enumerate(breath):
            gain = min(1.0, j / rise * 4) if j < rise else math.cos(math.pi / 2 * (j - rise) / fade) ** 2
            release.append(int(x * ECHO_VOWEL_GAIN * gain))
    out = samples[:stop.end]
    out.extend(release)
    out.extend(samples[stop.end:])
    return out, len(release)


def _target(rule, ms):
    if rule.kind == rules.DOUBLED:
        base = UNDOUBLED_MS.get(rule.sound)
        return DOUBLED_TARGET * base if base else ms
    return TARGET[rule.kind] * SHORT_MS


def holdAll(spoken, shown, joined):
    """The voice's reading with every length rule of the shown text held to its target."""
    rate = spoken.rate
    timing = [[s.phoneme, s.start * 1000 / rate, s.end * 1000 / rate] for s in spoken.segments]
    placed = rules.place(*rules.find(shown, joined), timing)
    samples = spoken.samples
    segments = [Segment(s.phoneme, s.start, s.end) for s in spoken.segments]
    # from the last to the first, so that a stretch does not move the spans still to be held
    for p in sorted((p for p in placed if p.spans), key=lambda p: -p.spans[0]):
        if p.rule.kind == rules.QALQALAH:
            k = p.spans[-1]
            samples, added = echo(samples, segments, k, rate)
            start = segments[k].end
            for later in segments[k + 1:]:
                later.start += added
                later.end += added
            segments.insert(k + 1, Segment(rules.ECHO, start, start + added))
            continue
        extra = int((_target(p.rule, p.ms) - p.ms) * rate / 1000)
        if extra <= 0:
            continue
        k = max(p.spans, key=lambda k: segments[k].end - segments[k].start)
        seg = segments[k]
        if seg.phoneme in STOPS:
            samples, added = closure(samples, seg.start, extra)
        else:
            voiced = seg.phoneme not in UNVOICED
            grain = period(samples, seg.start, seg.end, rate) if voiced else int(NOISE_PERIOD_S * rate)
            samples, added = stretch(samples, seg.start, seg.end, extra, grain)
        if added:
            seg.end += added
            for later in segments[k + 1:]:
                later.start += added
                later.end += added
    return Spoken(rate, samples, segments)
