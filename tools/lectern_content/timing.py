"""Where each phoneme of a synthesized recording lies once the builder has shaped it, and how loud
each of those spans is in the finished file."""

import array
import math
import sys
import warnings
import wave

with warnings.catch_warnings():
    # audioop is the one C-speed loop over samples that Debian 12's Python ships with.
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop

from .voice import Segment, Spoken

# A sample above this share of full scale is sound (the threshold sox's silence cut used).
SOUND_SHARE = 0.005
# Kept before the first and after the last sound, so that no onset or release is cut.
EDGE_S = 0.005
# Silence after the speech: the fade at the end runs over it, so the last consonant keeps its
# level.
TAIL_PAD_S = 0.1
WINDOW_MS = 25  # longer than a period of the voice (80 to 100 Hz), so a window holds whole periods


def shaped(spoken):
    """The spoken samples cut to their sound, with TAIL_PAD_S of silence after it, and the
    segments moved with the cut."""
    samples, rate = spoken.samples, spoken.rate
    limit = int(SOUND_SHARE * 32768)
    first = next((k for k in range(len(samples)) if abs(samples[k]) > limit), None)
    if first is None:
        return Spoken(rate, array.array("h"), [])
    last = next(k for k in range(len(samples) - 1, -1, -1) if abs(samples[k]) > limit)
    edge = int(EDGE_S * rate)
    first = max(0, first - edge)
    last = min(len(samples), last + 1 + edge)
    out = samples[first:last]
    out.extend(array.array("h", bytes(2 * int(TAIL_PAD_S * rate))))
    segments = []
    for s in spoken.segments:
        start, end = max(s.start - first, 0), min(s.end - first, last - first)
        if end > start:
            segments.append(Segment(s.phoneme, start, end))
    return Spoken(rate, out, segments)


def toMs(spoken):
    """The segments as [phoneme, start ms, end ms]."""
    def ms(sample):
        return int(round(sample * 1000 / spoken.rate))
    return [[s.phoneme, ms(s.start), ms(s.end)] for s in spoken.segments]


def writeWav(spoken, path):
    samples = spoken.samples
    if sys.byteorder != "little":
        samples = array.array("h", samples)
        samples.byteswap()
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(spoken.rate)
        w.writeframes(samples.tobytes())


def _db(rms):
    return 20 * math.log10(rms / 32768) if rms > 0 else -120.0


# The quietest window is looked for in the middle of a span only: its edges are the glides into
# and out of the next sounds, and the last one of a recording dies away.
MIDDLE_SHARE = 0.6


def spanLevels(wavPath, timing):
    """For each [phoneme, start, end] of timing, the level of that span in a decoded 16-bit mono
    file: [RMS over the span, the quietest WINDOW_MS window of its middle MIDDLE_SHARE] in dBFS,
    and the file's length in ms."""
    with wave.open(str(wavPath), "rb") as w:
        rate, data = w.getframerate(), w.readframes(w.getnframes())
    perMs = rate / 1000
    window = max(1, int(WINDOW_MS * perMs)) * 2
    out = []
    for _, start, end in timing:
        span = data[int(start * perMs) * 2:int(end * perMs) * 2]
        if not span:
            out.append([-120.0, -120.0])
            continue
        margin = int(len(span) // 2 * (1 - MIDDLE_SHARE)) // 2 * 2
        middle = span[margin:len(span) - margin]
        windows = [middle[k:k + window] for k in range(0, max(len(middle) - window, 0) + 1, window)]
        quietest = min(audioop.rms(part, 2) for part in windows)
        out.append([round(_db(audioop.rms(span, 2)), 1), round(_db(quietest), 1)])
    return out, int(round(len(data) / 2 / perMs))
