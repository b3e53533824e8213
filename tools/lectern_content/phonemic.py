"""Words the voice is given in its own phoneme notation (espeak-ng's `[[...]]`), where its reading
of the letters misses what the page teaches:

- a fatha or damma after a heavy letter (ق خ غ, and rā) is the voice's heavy vowel (a. u.), as it
  says it after ص ض ط ظ by itself: the second formant of the fatha falls from about 1440 Hz to
  about 1110 Hz, where it is after ص;
- a resting noon before ق or ك (ikhfa) is the voice's velar nasal N (ŋ), hidden at the place of
  the letter that follows;
- a long vowel the voice leaves unstressed gets a secondary stress, with which the voice itself
  says it longer (the builder's hold then adds what is still missing).

The notation of a word is the voice's own (espeak-ng -x), edited only there."""

import dataclasses
import re

from .arabic import DAMMA, FATHA, NOON, SHADDA, SUKUN, _split
from .pronounce import IpaCache

PAUSE = "\u060c"
HEAVY = set("قخغر")
VELAR = set("قك")
# In the voice's notation: a heavy letter (doubled, with a stress mark) and its a or u.
_HEAVY_VOWEL = re.compile(r"([qXQR]+:?[',]?)([au])(?![.])")
_VELAR_NOON = re.compile(r"n([',]?\s*[qk])")
_FINAL_NOON = re.compile(r"n$")
# A long vowel the voice leaves unstressed it says no longer than a short one; with a secondary
# stress it lengthens it itself.
_UNSTRESSED_LONG = re.compile(r"(?<![',])([aiu][.]?:)")
LENGTHENERS = set("اىوي\u0670")


def _letters(word):
    """(letter, its marks) of a word in the voice's spelling."""
    split = _split(word)
    return split[0] if split else []


def _heavy(word):
    return any(letter in HEAVY and (FATHA in marks or DAMMA in marks) for letter, marks in _letters(word))


def _restingNoon(marks):
    return not set(marks) - {SUKUN}


def _velarInside(word):
    pairs = _letters(word)
    return any(a[0] == NOON and _restingNoon(a[1]) and b[0] in VELAR for a, b in zip(pairs, pairs[1:]))


def _velarAtEnd(word, following):
    pairs = _letters(word)
    return bool(pairs and following and pairs[-1][0] == NOON and _restingNoon(pairs[-1][1])
                and following[0] in VELAR and SHADDA not in pairs[-1][1])


def _tokens(text):
    """The words of a spoken text: (word, what follows it: a space, a pause and space, or nothing)."""
    out = []
    for part in re.split(r"( +)", text):
        if part.startswith(" "):
            if out:
                out[-1][1] += part
            continue
        if part.endswith(PAUSE):
            out.append([part[:-1], PAUSE])
        elif part:
            out.append([part, ""])
    return out


def _wanted(text):
    """The words of text to give in notation, by index: (heavy, velar noon at the end)."""
    tokens = _tokens(text)
    wanted = {}
    for k, (word, sep) in enumerate(tokens):
        if word.startswith("[["):
            continue
        following = tokens[k + 1][0] if k + 1 < len(tokens) and PAUSE not in sep else ""
        heavy, inside, end = _heavy(word), _velarInside(word), _velarAtEnd(word, following)
        if heavy or inside or end or _mayBeLong(word):
            wanted[k] = (heavy, end)
    return tokens, wanted


def _mayBeLong(word):
    # a letter that lengthens the vowel before it
    return any(ch in LENGTHENERS for ch in word[1:])


def _edit(notation, heavy, velarAtEnd):
    notation = " ".join(notation.split())
    notation = _UNSTRESSED_LONG.sub(r",\1", notation)
    if heavy:
        notation = _HEAVY_VOWEL.sub(r"\1\2.", notation)
    notation = _VELAR_NOON.sub(r"N\1", notation)
    if velarAtEnd:
        notation = _FINAL_NOON.sub("N", notation)
    return notation


def rewrite(texts, cacheDir, workers=None):
    """Each text with the words that need it in the voice's notation, by text."""
    plans = {t: _wanted(t) for t in set(texts)}
    words = {tokens[k][0] for tokens, wanted in plans.values() for k in wanted}
    cache = IpaCache(cacheDir, "notation.json", "-x")
    try:
        notation = cache.lookUp(sorted(words), workers)
    finally:
        cache.save()
    out = {}
    for text, (tokens, wanted) in plans.items():
        parts = []
        for k, (word, sep) in enumerate(tokens):
            if k in wanted:
                edited = _edit(notation[word].raw, *wanted[k])
                if edited != " ".join(notation[word].raw.split()):
                    word = "[[" + edited + "]]"
            parts.append(word + sep)
        out[text] = "".join(parts)
    return out


def applyTo(jobs, cacheDir, workers=None):
    """The build's jobs, (reel, audio.Job, pronounce.Said), with their spoken texts rewritten;
    a recording placed under content/ keeps its text (nothing is synthesized for it)."""
    texts = rewrite([job.text for _, job, said in jobs if not said.recording], cacheDir, workers)
    out = []
    for reel, job, said in jobs:
        if not said.recording:
            said.spoken = texts[job.text]
            job = dataclasses.replace(job, text=said.spoken)
        out.append((reel, job, said))
    return out
