"""The reading rules a shown text asks for that are a matter of length: long vowels, the two
madd that are held longest, the nasal hold of ghunnah, and doubled consonants. They are found
from the Arabic on the page alone and placed on the voice's phonemes (its timing) by the
consonants both have, so that the build can measure each one."""

import difflib
from dataclasses import dataclass

from . import arabic as ar
from . import timing as spans

LONG, MUTTASIL, LAZIM, GHUNNAH, DOUBLED = "long vowel", "madd muttasil", "madd lazim", "ghunnah", "doubled"
QALQALAH = "qalqalah"
# The short release the builder adds after a resting qalqalah letter, as its timing names it.
ECHO = "ə"
QALQALAH_LETTERS = set("قطبجد")

# The letters as the voice's phonemes (ة is read as t before a vowel, as h at rest).
LETTERS = {
    "ب": "b", "ت": "t", "ث": "θ", "ج": "dʒ", "ح": "ħ", "خ": "χ", "د": "d", "ذ": "ð", "ر": "r",
    "ز": "z", "س": "s", "ش": "ʃ", "ص": "s̪", "ض": "dˤ", "ط": "t̪", "ظ": "ð", "ع": "ʕ", "غ": "ɣ",
    "ف": "f", "ق": "q", "ك": "k", "ل": "l", "م": "m", "ن": "n", "ه": "h", "و": "w", "ي": "j",
    "ء": "ʔ", "أ": "ʔ", "إ": "ʔ", "ؤ": "ʔ", "ئ": "ʔ", "آ": "ʔ", "ة": "t",
}
HAMZAS = set("ءأإؤئ")
MADDAH = "\u0653"
# A resting noon or tanween hides in the nose before these; merges with a hum into these; turns
# into meem before ba.
IKHFA = set("تثجدذزسشصضطظفقك")
IDGHAM_NASAL = set("ينمو")
IDGHAM_PLAIN = set("لر")
NASALS = {"n", "m", "ŋ", "ɲ"}
_VOWELS = set("aiueoɑɐəɛɪʊ")


@dataclass
class Rule:
    kind: str
    letter: str      # the shown letter (with its marks) the rule belongs to
    anchor: int      # index of its consonant in the text's consonants as read
    sound: str = ""  # doubled: the consonant's phoneme


def isVowel(phoneme):
    return phoneme[:1] in _VOWELS


def _key(phoneme):
    # The place of a nasal is the voice's choice (ŋ before q, m for iqlab): all nasals match.
    base = phoneme.rstrip(".")
    return "N" if base in NASALS else base


def _restingNoon(pair):
    return pair[0] == ar.NOON and not ar._vowel(pair[1]) and ar.SHADDA not in pair[1]


def _lengthener(word, i):
    """The long vowel that letter i's vowel makes with what follows it: (the index of the last
    letter of the long vowel, or None when it is short)."""
    letter, marks = word[i]
    if ar.STANDING_FATHA in marks or ar.STANDING_KASRA in marks or ar.STANDING_DAMMA in marks:
        return i
    if letter == ar.ALIF_MADDA:
        return i
    nxt = word[i + 1] if i + 1 < len(word) else None
    if nxt is None or ar._vowel(nxt[1]) or ar.SHADDA in nxt[1]:
        return None
    pairs = {ar.FATHA: (ar.ALIF, ar.ALIF_MAQSURA), ar.KASRA: (ar.YAA,), ar.DAMMA: (ar.WAW,)}
    return i + 1 if nxt[0] in pairs.get(ar._vowel(marks), ()) else None


def find(shown, joined):
    """The rules of a shown text, and the consonants it is read with (phonemes, runs of a doubled
    letter as one). joined: the words of a line are read in one breath, so a resting noon or
    tanween meets the next word's first letter."""
    rules, consonants = [], []
    for line in shown.split("، "):
        words = ar._split(line)
        state = {}
        for w, word in enumerate(words):
            following = words[w + 1] if joined and w + 1 < len(words) else None
            _word(word, following, rules, consonants, state)
    return rules, consonants


# The opening letters of some surahs are read by their names. Names of three letters hold their
# long vowel six counts (the Quran writes a maddah over them); the others are a plain long vowel.
NAMES = {"ا": ("ʔ", "l", "f"), "ل": ("l", "m"), "م": ("m", "m"), "ن": ("n", "n"), "ق": ("q", "f"),
         "ص": ("s̪", "d"), "ع": ("ʕ", "n"), "س": ("s", "n"), "ك": ("k", "f"), "ر": ("r",),
         "ه": ("h",), "ي": ("j",), "ح": ("ħ",), "ط": ("t̪",)}


def _byNames(word):
    return all(letter in NAMES and not set(marks) - {MADDAH} for letter, marks in word)


def _names(word, rules, consonants):
    for k, (letter, marks) in enumerate(word):
        name = NAMES[letter]
        # lām then mīm: the m that ends one name and starts the next is one sound
        if k and NAMES[word[k - 1][0]][-1] == name[0]:
            name = name[1:]
            anchor = len(consonants) - 1
        else:
            anchor = len(consonants)
        consonants.extend(name)
        if MADDAH in marks:
            rules.append(Rule(LAZIM, letter + "".join(marks), anchor))
        elif len(NAMES[letter]) == 1:  # a name of two letters: ḥā, yā, ṭā, hā, rā
            rules.append(Rule(LONG, letter, anchor))


def _word(word, following, rules, consonants, state):
    """state["hum"]: the word before ended in a noon or tanween that merges with a hum into this
    word's first letter."""
    if _byNames(word):
        _names(word, rules, consonants)
        return

    def text(i):
        return word[i][0] + "".join(word[i][1])

    def nextLetter(i):
        if i + 1 < len(word):
            return word[i + 1][0]
        return following[0][0] if following else None

    for i, (letter, marks) in enumerate(word):
        vowel = ar._vowel(marks)
        if letter in (ar.ALIF, ar.ALIF_WASLA, ar.ALIF_MAQSURA, ar.TATWEEL):
            if not (vowel and i == 0 and letter == ar.ALIF):
                continue
            sound = "ʔ"
        elif letter in (ar.WAW, ar.YAA) and not vowel and ar.SHADDA not in marks and i > 0:
            continue  # a lengthener or the second half of a diphthong
        elif letter not in LETTERS:
            continue
        else:
            sound = "h" if letter == ar.TAA_MARBUTA and not vowel else LETTERS[letter]
        after = nextLetter(i)
        last = i == len(word) - 1
        if letter == ar.NOON and _restingNoon(word[i]) and last and following and _merges(after):
            # merged into the next word's first letter, whose doubling it becomes
            state["hum"] = after in IDGHAM_NASAL
            continue
        anchor = len(consonants)
        consonants.append(sound)
        hum = state.pop("hum", False) and i == 0
        if ar.SHADDA in marks or hum:
            nasal = hum or letter in (ar.NOON, ar.MEEM)
            rules.append(Rule(GHUNNAH if nasal else DOUBLED, text(i), anchor, sound))
        if letter == ar.NOON and _restingNoon(word[i]) and after and (after in IKHFA or after == ar.BA):
            rules.append(Rule(GHUNNAH, text(i), anchor))
        if letter in QALQALAH_LETTERS and ar.SUKUN in marks and ar.SHADDA not in marks:
            rules.append(Rule(QALQALAH, text(i), anchor, sound))
        end = _lengthener(word, i) if vowel in ar.SHORT or letter == ar.ALIF_MADDA or _standing(marks) else None
        if end is not None:
            rest = word[end + 1:]
            if rest and rest[0][0] in HAMZAS:
                kind = MUTTASIL
            elif rest and (ar.SHADDA in rest[0][1] or ar.SUKUN in rest[0][1]):
                kind = LAZIM
            elif any(MADDAH in m for _, m in word[i:end + 1]):
                kind = LAZIM
            else:
                kind = LONG
            rules.append(Rule(kind, "".join(text(k) for k in range(i, end + 1)), anchor))
        if vowel in ar.TANWEEN and (i == len(word) - 1 or (i == len(word) - 2 and word[-1][0] in (ar.ALIF, ar.ALIF_MAQSURA))):
            after = following[0][0] if following else None
            if _merges(after):
                state["hum"] = after in IDGHAM_NASAL
                continue
            anchor = len(consonants)
            consonants.append("n")
            if after and (after in IKHFA or after == ar.BA):
                rules.append(Rule(GHUNNAH, text(i), anchor))
        if MADDAH in marks and letter not in (ar.ALIF, ar.ALIF_MADDA) and end is None:
            # a letter of the opening letters, read by its name with a held long vowel
            rules.append(Rule(LAZIM, text(i), anchor))


def _merges(letter):
    return letter is not None and (letter in IDGHAM_NASAL or letter in IDGHAM_PLAIN)


def _standing(marks):
    return any(m in marks for m in (ar.STANDING_FATHA, ar.STANDING_KASRA, ar.STANDING_DAMMA))


def _runs(timing):
    """The consonant runs of a timing: (phoneme, [indices of its spans]); a doubled consonant the
    voice gives as two spans is one run."""
    runs = []
    for k, (phoneme, _, _) in enumerate(timing):
        if isVowel(phoneme):
            continue
        if runs and runs[-1][0] == phoneme and runs[-1][1][-1] == k - 1:
            runs[-1][1].append(k)
        else:
            runs.append((phoneme, [k]))
    return runs


@dataclass
class Placed:
    rule: Rule
    spans: list       # the timing spans it measures (indices), [] when the voice has no such sound
    ms: int = 0


def place(rules, consonants, timing):
    """Each rule on the spans of timing it is measured on: a vowel rule on the vowel after its
    consonant, a nasal or doubled rule on its consonant's run."""
    runs = _runs(timing)
    matcher = difflib.SequenceMatcher(None, [_key(c) for c in consonants], [_key(r[0]) for r in runs],
                                      autojunk=False)
    toRun = {}
    for a, b, size in matcher.get_matching_blocks():
        for k in range(size):
            toRun[a + k] = b + k
    placed = []
    for rule in rules:
        spans = []
        if rule.anchor in toRun:
            run = runs[toRun[rule.anchor]][1]
            if rule.kind in (GHUNNAH, DOUBLED, QALQALAH):
                spans = run
            else:
                # all of the vowel: the voice may give a long one (or a diphthong) as two spans
                k = run[-1] + 1
                while k < len(timing) and isVowel(timing[k][0]):
                    spans.append(k)
                    k += 1
        ms = sum(timing[k][2] - timing[k][1] for k in spans)
        placed.append(Placed(rule, spans, ms))
    return placed


# ---------------------------------------------------------------------------- the check

# How long each rule holds, in the voice's median short vowel; a doubled consonant against the
# median of the same consonant undoubled in the bundle.
NEED = {LONG: 1.6, MUTTASIL: 3.5, LAZIM: 5.0, GHUNNAH: 2.5}
DOUBLED_NEED = 1.5
# A held span is voiced: its quietest window is within HELD_DIP_DB of its own level, and its
# level within HELD_BELOW_DB of the whole recording's.
HELD_DIP_DB = 12.0
HELD_BELOW_DB = 15.0
# The decoded file may differ from the length the builder made by an encoder frame at most.
LENGTH_SLACK_MS = 20


@dataclass
class Measured:
    said: object       # pronounce.Said
    recording: object  # audio.Recording
    placed: list       # of Placed


def _median(values):
    values = sorted(values)
    n = len(values)
    if not n:
        return 0
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def measureAll(said, recordings):
    """The rules of every synthesized recording, placed on its timing."""
    out = []
    for s, rec in zip(said, recordings):
        if rec.timing is not None and not s.recording:
            out.append(Measured(s, rec, place(*find(s.shown, s.joined), rec.timing)))
    return out


def norms(measured):
    """The voice's own yardsticks over the bundle: its median short vowel (ms) and, per
    consonant, its median length undoubled."""
    vowels, single = [], {}
    for m in measured:
        timing = m.recording.timing
        held = {k for p in m.placed for k in p.spans}
        for k, (phoneme, start, end) in enumerate(timing):
            if isVowel(phoneme) and phoneme != ECHO and k not in held:
                vowels.append(end - start)
        for phoneme, run in _runs(timing):
            if len(run) == 1 and run[0] not in held:
                single.setdefault(_key(phoneme), []).append(timing[run[0]][2] - timing[run[0]][1])
    return _median(vowels), {k: _median(v) for k, v in single.items()}


def _fault(m, p, what):
    return m.said.where.error(f"the voice does not hold what the page teaches: {p.rule.kind} "
                              f"of {p.rule.letter} in {m.said.shown}: {what}")


# A release: at least this long, and at most this far below the whole recording.
ECHO_MS = 30
ECHO_BELOW_DB = 20.0


def _echoProblem(m, p):
    rec, k = m.recording, p.spans[-1] + 1
    if k >= len(rec.timing) or rec.timing[k][0] != ECHO:
        return "the stop is not released"
    ms = rec.timing[k][2] - rec.timing[k][1]
    level = rec.spans[k][0]
    if ms < ECHO_MS or level < rec.level["rms"] - ECHO_BELOW_DB:
        return (f"its release is {ms} ms at {level:.1f} dB, the recording {rec.level['rms']:.1f} dB; "
                f"it needs {ECHO_MS} ms within {ECHO_BELOW_DB:.0f} dB")
    return None


def _problem(m, p, short, single):
    """What a placed rule lacks, or None."""
    rec, level = m.recording, m.recording.level
    if not p.spans:
        return "the voice has no such sound"
    if p.rule.kind == QALQALAH:
        return _echoProblem(m, p)
    if p.rule.kind == DOUBLED:
        base = single.get(_key(p.rule.sound))
        if base and p.ms < DOUBLED_NEED * base:
            return (f"{p.ms} ms, {p.ms / base:.2f}x the same consonant undoubled ({base:.0f} ms), "
                    f"at least {DOUBLED_NEED}x")
        return None
    if p.rule.kind == GHUNNAH and not any(_key(rec.timing[k][0]) == "N" for k in p.spans):
        held = rec.timing[p.spans[0]][0]
        return f"the voice holds {held}, not a nasal (it has no nasal {held})"
    need = NEED[p.rule.kind]
    if p.ms < need * short:
        return f"{p.ms} ms, {p.ms / short:.2f}x the voice's short vowel ({short:.0f} ms), at least {need}x"
    for k in p.spans:
        spanRms, quietest = rec.spans[k]
        if spanRms < level["rms"] - HELD_BELOW_DB or quietest < spanRms - HELD_DIP_DB:
            return (f"the held {rec.timing[k][0]} is not voiced in the decoded file ({spanRms:.1f} dB, its "
                    f"quietest {spans.WINDOW_MS} ms {quietest:.1f} dB, the recording {level['rms']:.1f} dB)")
    return None


def check(said, recordings):
    """Every rule of every synthesized recording not awaiting a recorded reading held as long as
    it must, and voiced in the decoded file. The first fault stops the build; an item awaiting a
    recording is given its first fault as the reason it waits (Said.reason). Returns the measured
    recordings and the yardsticks, for the build's figures."""
    measured = measureAll(said, recordings)
    short, single = norms(measured)
    for m in measured:
        rec = m.recording
        decoded = rec.level.get("ms")
        if decoded is None or abs(decoded - rec.ms) > LENGTH_SLACK_MS or rec.timing and rec.timing[-1][2] > decoded:
            raise m.said.where.error(f"recording {rec.sound} is {decoded} ms long decoded, but the builder "
                                     f"made {rec.ms} ms and timed its phonemes to {rec.timing[-1][2] if rec.timing else 0}")
        for p in m.placed:
            what = _problem(m, p, short, single)
            if what is None:
                continue
            if not m.said.awaiting:
                raise _fault(m, p, what)
            m.said.reason = f"{p.rule.kind} of {p.rule.letter}: {what}"
            break
    return measured, short, single


def figures(measured, short, single):
    """Per rule: how many were measured, and the least and the median of their length against
    what it must reach (1.0 is the bar), over the synthesized recordings not awaiting."""
    ratios = {}
    for m in measured:
        if m.said.awaiting:
            continue
        for p in m.placed:
            if p.rule.kind == QALQALAH:
                k = p.spans[-1] + 1 if p.spans else len(m.recording.timing)
                released = k < len(m.recording.timing) and m.recording.timing[k][0] == ECHO
                ratios.setdefault(QALQALAH, []).append(
                    (m.recording.timing[k][2] - m.recording.timing[k][1]) / ECHO_MS if released else 0.0)
            elif p.rule.kind == DOUBLED:
                base = single.get(_key(p.rule.sound))
                if base:
                    ratios.setdefault(DOUBLED, []).append(p.ms / base / DOUBLED_NEED)
            elif short:
                ratios.setdefault(p.rule.kind, []).append(p.ms / short / NEED[p.rule.kind])
    return {kind: (len(r), min(r), _median(r)) for kind, r in sorted(ratios.items())}


def summary(measured, short, single):
    """The build's line on the length rules."""
    parts = [f"{kind} {n} (least {least:.2f}, median {median:.2f})"
             for kind, (n, least, median) in figures(measured, short, single).items()]
    return (f"holds, against what each must reach (the voice's short vowel {short:.0f} ms): "
            + (", ".join(parts) or "none"))
