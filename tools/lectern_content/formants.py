"""The second formant of a vowel, measured: what tells a heavy (emphatic) letter from a light one
by its following vowel (after ص ض ط ظ the fatha's F2 falls to about 1100 Hz; after a light letter
it stays near 1450). Linear prediction over the steady middle of the vowel, the peaks of its
spectral envelope."""

import cmath
import math

ORDER = 12
RATE = 11025  # the voice is read at 22050 Hz; every other sample is enough below 5 kHz
FRAME_S = 0.03


def _lpc(frame, order):
    n = len(frame)
    r = [sum(frame[k] * frame[k + lag] for k in range(n - lag)) for lag in range(order + 1)]
    if r[0] == 0:
        return None
    a, err = [1.0] + [0.0] * order, r[0]
    for i in range(1, order + 1):
        acc = r[i] + sum(a[j] * r[i - j] for j in range(1, i))
        k = -acc / err
        a = [a[j] + k * a[i - j] if 0 < j < i else a[j] for j in range(order + 1)]
        a[i] = k
        err *= 1 - k * k
        if err <= 0:
            return None
    return a


def _peaks(a, rate, low=200, high=3500, step=10):
    envelope = []
    for f in range(low, high, step):
        z = cmath.exp(-2j * math.pi * f / rate)
        envelope.append((f, -20 * math.log10(abs(sum(c * z ** k for k, c in enumerate(a))) + 1e-12)))
    return [envelope[k][0] for k in range(1, len(envelope) - 1)
            if envelope[k - 1][1] < envelope[k][1] >= envelope[k + 1][1]]


def secondFormant(samples, rate, start, end):
    """F2 (Hz) in the middle of samples[start:end], or None where no two peaks show."""
    step = max(1, rate // RATE)
    rate //= step
    centre = (start + end) // 2
    half = int(FRAME_S * rate * step / 2)
    part = samples[max(start, centre - half):min(end, centre + half):step]
    if len(part) < ORDER * 4:
        return None
    # pre-emphasis and a Hamming window, as formant trackers do
    x = [part[k] - 0.9 * part[k - 1] for k in range(1, len(part))]
    n = len(x)
    x = [v * (0.54 - 0.46 * math.cos(2 * math.pi * k / (n - 1))) for k, v in enumerate(x)]
    a = _lpc(x, ORDER)
    if a is None:
        return None
    peaks = _peaks(a, rate)
    return peaks[1] if len(peaks) >= 2 else None
