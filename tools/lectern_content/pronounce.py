"""The pronunciation check: what the voice will say for each recorded item, in its own phonemes
(espeak-ng --ipa on the spoken text), against what the page teaches (the item's
transliteration, read through one mapping). content/README.md states the mapping."""

import concurrent.futures
import json
import os
import subprocess
import tempfile
import unicodedata
from dataclasses import dataclass
from pathlib import Path

from .jobs import jobCount
from .toolenv import toolEnvironment

VOICE = "ar"

# The transliteration's letters and the voice's phonemes for them. The voice has no emphatic
# dh of its own: it reads zaa as dhaal, so both map to ð.
CONSONANTS = {
    "th": "θ", "kh": "χ", "dh": "ð", "sh": "ʃ", "gh": "ɣ",
    "b": "b", "t": "t", "j": "dʒ", "ḥ": "ħ", "d": "d", "r": "r", "z": "z", "s": "s", "ṣ": "s̪",
    "ḍ": "dˤ", "ṭ": "t̪", "ẓ": "ð", "ʿ": "ʕ", "f": "f", "q": "q", "k": "k", "l": "l", "m": "m",
    "n": "n", "h": "h", "w": "w", "y": "j", "ʾ": "ʔ",
}
VOWELS = {"a": "a", "i": "i", "u": "u", "ā": "aː", "ī": "iː", "ū": "uː"}
# Waw and yaa after a, with no vowel of their own, close the syllable as the voice's u and i.
DIPHTHONG = {"w": "u", "y": "i"}
_SEPARATORS = {" ", "-"}
_IPA_DROPPED = set("ˈˌ. -_|")  # stress, syllable and word marks (and the mark of a heavy vowel)
# The hidden noon before qaf and kaf is said at the back, as the voice's ŋ: the same letter.
_IPA_SAME = {"ŋ": "n"}
_IPA_VOWELS = set("aiueoɑɐəɛɪʊ")


class TranslitError(ValueError):
    pass


def expected(tr):
    """The phonemes the transliteration stands for, as one string.

    Words are parted by spaces; a hyphen joins two words read as one (a word after it starts
    without a glottal stop). A word that starts with a vowel starts with a glottal stop."""
    out = []  # (phoneme, is vowel, letter)
    text = unicodedata.normalize("NFC", tr.strip().lower())
    i, wordStart = 0, True
    while i < len(text):
        ch = text[i]
        if ch in _SEPARATORS:
            wordStart = ch == " "
            i += 1
            continue
        if ch in VOWELS:
            if wordStart:
                out.append(("ʔ", False, "ʾ"))
            out.append((VOWELS[ch], True, ch))
            i += 1
        else:
            two = text[i:i + 2]
            key = two if two in CONSONANTS else ch
            if key not in CONSONANTS:
                raise TranslitError(f"'{ch}' is not a letter of the transliteration")
            out.append((CONSONANTS[key], False, key))
            i += len(key)
        wordStart = False
    phonemes = []
    for k, (ph, isVowel, letter) in enumerate(out):
        after = out[k + 1] if k + 1 < len(out) else None
        if letter in DIPHTHONG and k > 0 and out[k - 1][2] == "a" and not (after and after[1]):
            ph = DIPHTHONG[letter]
        phonemes.append(ph)
    return normalise("".join(phonemes))


def _segments(ipa):
    """The phonemes of an IPA string: a base letter with its diacritics, dʒ as one."""
    segs = []
    for ch in ipa:
        if ch in _IPA_DROPPED:
            continue
        ch = _IPA_SAME.get(ch, ch)
        if segs and (unicodedata.combining(ch) or ch in "ˤʰʲ" or (ch == "ʒ" and segs[-1] == "d")):
            segs[-1] += ch
        else:
            segs.append(ch)
    return segs


def normalise(ipa):
    """Stress, syllable and word marks dropped; a long consonant written doubled (and no longer than doubled); two like short
    vowels in a row written as one long one. Long vowels stay long."""
    out = []
    for seg in _segments(ipa):
        if seg == "ː":
            if out and out[-1][0] not in _IPA_VOWELS:
                out.append(out[-1])
            elif out and not out[-1].endswith("ː"):
                out[-1] += "ː"
            continue
        if out and seg in _IPA_VOWELS and out[-1] == seg:
            out[-1] = seg + "ː"
            continue
        # A consonant is single or doubled; how long a doubled one is held is the timing
        # check's to judge (a mīm merged into a mīm, said with its hum, reads as three).
        if len(out) >= 2 and seg not in _IPA_VOWELS and out[-1] == seg and out[-2] == seg:
            continue
        out.append(seg)
    return "".join(out)


# ---------------------------------------------------------------------------- the voice's phonemes

@dataclass(frozen=True)
class Heard:
    raw: str
    phonemes: str


def _espeakVersion():
    try:
        out = subprocess.run(["espeak-ng", "--version"], capture_output=True, text=True,
                             env=toolEnvironment()).stdout
    except FileNotFoundError:
        return "missing"
    return out.strip()


class IpaCache:
    """espeak-ng --ipa for many texts, kept in one file between builds so that a build with
    nothing changed asks the voice nothing."""

    def __init__(self, cacheDir, name="ipa.json", notation="--ipa"):
        self.file = Path(cacheDir) / name
        self.notation = notation
        self.version = _espeakVersion()
        self.entries = {}
        try:
            data = json.loads(self.file.read_text(encoding="utf-8"))
            if data.get("version") == self.version:
                self.entries = dict(data.get("entries", {}))
        except (OSError, ValueError, AttributeError):
            pass  # a missing or damaged cache is made again
        self.dirty = False

    def _ask(self, text):
        try:
            done = subprocess.run(["espeak-ng", "-v", VOICE, "-q", self.notation, text], capture_output=True,
                                  text=True, check=True, env=toolEnvironment())
        except FileNotFoundError:
            raise RuntimeError("the tool espeak-ng is not installed")
        except subprocess.CalledProcessError as e:
            raise RuntimeError(f"espeak-ng failed: {e.stderr.strip() or e.returncode}")
        return " ".join(done.stdout.split())

    def lookUp(self, texts, workers=None):
        missing = sorted({t for t in texts if t not in self.entries})
        if missing:
            with concurrent.futures.ThreadPoolExecutor(max_workers=jobCount(workers)) as pool:
                for text, ipa in zip(missing, pool.map(self._ask, missing)):
                    self.entries[text] = ipa
            self.dirty = True
        return {t: Heard(self.entries[t], normalise(self.entries[t])) for t in texts}

    def save(self):
        if not self.dirty:
            return
        self.file.parent.mkdir(parents=True, exist_ok=True)
        data = json.dumps({"version": self.version, "entries": self.entries}, ensure_ascii=False,
                          sort_keys=True)
        fd, tmp = tempfile.mkstemp(dir=self.file.parent, prefix="ipa-", suffix=".tmp")
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(data)
        os.replace(tmp, self.file)
        self.dirty = False


# ---------------------------------------------------------------------------- the check

@dataclass
class Said:
    """One recording of the book: what its page shows and teaches, and what the voice reads."""
    sound: str
    shown: str
    spoken: str
    tr: str
    awaiting: bool
    where: object          # errors.Where
    recording: bool        # a recording placed under content/ stands in for the voice
    phonemes: str | None = None  # the voice's, once checked
    expected: str | None = None
    joined: bool = False   # the words of a line are read in one breath
    reason: str | None = None  # why an awaiting item still waits, as the build measured it


def check(said, cacheDir, workers=None):
    """Compares the voice's phonemes with the transliteration for every synthesized item. The
    first mismatch of an item not awaiting a recording stops the build. Returns the items still
    awaiting a recorded reading."""
    cache = IpaCache(cacheDir)
    try:
        heard = cache.lookUp([s.spoken for s in said if not s.recording], workers)
    except RuntimeError as e:
        raise said[0].where.error(str(e))
    finally:
        cache.save()
    awaiting = []
    for s in said:
        try:
            s.expected = expected(s.tr)
        except TranslitError as e:
            raise s.where.error(f"tr '{s.tr}': {e}")
        if s.recording:
            continue
        s.phonemes = heard[s.spoken].phonemes
        if s.awaiting:
            awaiting.append(s)
        elif s.phonemes != s.expected:
            raise s.where.error(f"the voice does not say what the page teaches: shown {s.shown}, "
                                f"spoken {s.spoken}, heard {s.phonemes}, expected {s.expected}")
    return awaiting


def awaitingReport(awaiting):
    """The lines the build prints for the items that wait for a recorded reading."""
    if not awaiting:
        return []
    lines = [f"awaiting a recorded reading: {len(awaiting)} items (the voice reads them meanwhile)"]
    for s in awaiting:
        line = f"  {s.where.error('').line().rstrip(': ')}: {s.shown} ({s.tr})"
        if s.phonemes != s.expected:
            line += f", the voice says {s.phonemes} for {s.expected}"
        if s.reason:
            line += f"; {s.reason}"
        lines.append(line)
    return lines


def voiceEntry(s, timing=None):
    """voice.json's entry of a recording; timing is the finished recording's, None for a
    recording placed under content/."""
    return {"shown": s.shown, "spoken": s.spoken, "phonemes": s.phonemes, "tr": s.tr,
            "from": "recording" if s.recording else "voice", "awaiting": s.awaiting and not s.recording,
            "timing": None if s.recording else timing}
