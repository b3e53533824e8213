"""Checks on the Arabic texts of the primer, and the spelling handed to the voice.

The voice (espeak-ng's Arabic) reads plain dictionary spelling and knows none of the reading
rules the primer teaches, and it slips on some spellings a child sees. `spokenText` rewrites a
text into the spelling that sounds as the page teaches; each rule below says which slip it
avoids."""

import unicodedata

# The Arabic blocks: Arabic, Arabic Supplement, Arabic Extended-A, Presentation Forms A and B.
_BLOCKS = ((0x0600, 0x06FF), (0x0750, 0x077F), (0x08A0, 0x08FF), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF))
_JOINERS = {"\u200c", "\u200d"}

FATHA, DAMMA, KASRA = "\u064e", "\u064f", "\u0650"
FATHATAN, DAMMATAN, KASRATAN = "\u064b", "\u064c", "\u064d"
TANWEEN = {FATHATAN, DAMMATAN, KASRATAN}
SHADDA, SUKUN = "\u0651", "\u0652"
SHORT = {FATHA, DAMMA, KASRA}
STANDING_FATHA, STANDING_KASRA, STANDING_DAMMA = "\u0670", "\u0656", "\u0657"
SMALL_MEEM = "\u06e2"  # the sign that a noon or tanween before ba is read as meem
# Marks that give a letter a sound of its own (the short vowels, tanween, the standing vowels).
_VOICED = SHORT | {STANDING_FATHA, STANDING_KASRA, STANDING_DAMMA} | TANWEEN

ALIF, ALIF_WASLA, ALIF_MADDA, ALIF_MAQSURA = "\u0627", "\u0671", "\u0622", "\u0649"
HAMZA, WAW, YAA, NOON, MEEM, LAM, HAA = "\u0621", "\u0648", "\u064a", "\u0646", "\u0645", "\u0644", "\u0647"
TAA_MARBUTA, TATWEEL = "\u0629", "\u0640"
CARRIER = "\u0623\u064e"  # alif with hamza and fatha
SUN_LETTERS = set("تثدذرزسشصضطظلن")
# A noon or tanween at the end of a word merges into these first letters of the next one; before
# ba it turns into meem.
MERGING = set("يومنلر")
BA = "\u0628"

_TANWEEN_VOWEL = {FATHATAN: FATHA, DAMMATAN: DAMMA, KASRATAN: KASRA}
_STANDING = {STANDING_FATHA: (FATHA, ALIF), STANDING_KASRA: (KASRA, YAA), STANDING_DAMMA: (DAMMA, WAW)}
# The marks drawn in their vowel's colour on the pages that sound: each vowel with its tanween
# and its standing (small letter) form; sukun and shadda share a fourth colour.
MARK_GROUPS = {
    "fatha": (FATHA, FATHATAN, STANDING_FATHA),
    "kasra": (KASRA, KASRATAN, STANDING_KASRA),
    "damma": (DAMMA, DAMMATAN, STANDING_DAMMA),
    "resting": (SUKUN, SHADDA),
    # the signs a page teaches: the wavy line of a long hold, the small mīm of iqlab and the
    # Quran's stop signs
    "sign": ("\u0653", SMALL_MEEM, "\u06d6", "\u06d7", "\u06d8", "\u06d9", "\u06da", "\u06db"),
}


def _inBlocks(ch):
    cp = ord(ch)
    return any(lo <= cp <= hi for lo, hi in _BLOCKS)


def isMark(ch):
    return unicodedata.category(ch) == "Mn"


def textFault(text):
    """Why a text is not a well-formed vowelled Arabic text, or None when it is."""
    if not text or not text.strip():
        return "empty Arabic text"
    previous = " "
    for i, ch in enumerate(text):
        if ch == " " or ch in _JOINERS:
            previous = ch
            continue
        if not _inBlocks(ch):
            return f"character U+{ord(ch):04X} at {i + 1} is not an Arabic letter or mark"
        if isMark(ch):
            if previous == " " or previous in _JOINERS:
                return f"stray mark U+{ord(ch):04X} at {i + 1}: a mark must follow a letter"
        elif unicodedata.category(ch) not in ("Lo", "Lm"):
            return f"character U+{ord(ch):04X} at {i + 1} is not an Arabic letter or mark"
        previous = ch
    return None


# ---------------------------------------------------------------------------- letters and marks
# A word is a list of [letter, marks] pairs; marks is a list in reading order.

def _split(text):
    words = []
    for token in text.split(" "):
        if not token:
            continue
        word = []
        for ch in token:
            if isMark(ch) and word:
                word[-1][1].append(ch)
            elif ch not in _JOINERS:
                word.append([ch, []])
        words.append(word)
    return words


def _join(words):
    return " ".join("".join(letter + "".join(marks) for letter, marks in word) for word in words)


def _vowel(marks):
    for m in marks:
        if m in SHORT or m in TANWEEN:
            return m
    return None


def _shaddaFirst(words):
    # Stored vowel first, the voice drops the vowel of a doubled letter (thumma heard "thumm").
    for word in words:
        for pair in word:
            if SHADDA in pair[1]:
                pair[1] = [SHADDA] + [m for m in pair[1] if m != SHADDA]


def _standingVowels(words):
    # The voice knows the standing vowels only as their long spellings.
    for word in words:
        i = 0
        while i < len(word):
            letter, marks = word[i]
            standing = [m for m in marks if m in _STANDING]
            if standing:
                short, lengthener = _STANDING[standing[0]]
                word[i][1] = [m for m in marks if m not in _STANDING]
                if letter == ALIF_MAQSURA:
                    pass  # the seat itself lengthens: alif maqsura after fatha
                else:
                    word[i][1].append(short)
                    word.insert(i + 1, [lengthener, []])
                    i += 1
            i += 1


def _madda(words):
    # Alif madda before a vowelled yaa is read as two vowels ("aa-ii-yaatinaa"); spelt as hamza,
    # fatha and alif it is one long aa.
    for word in words:
        for i, (letter, marks) in enumerate(word):
            if letter == ALIF_MADDA:
                word[i] = [HAMZA, [FATHA] + marks]
                word.insert(i + 1, [ALIF, []])


def _isRestingNoon(pair):
    return pair[0] == NOON and set(pair[1]) <= {SUKUN}


def _tanweenAt(word):
    """Index of the letter carrying the word's final tanween (before a silent seat), or None."""
    k = len(word) - 1
    if k > 0 and word[k][0] in (ALIF, ALIF_MAQSURA) and not word[k][1]:
        k -= 1
    return k if _vowel(word[k][1]) in TANWEEN else None


def _toNoonless(word, k, letter):
    """The tanween on word[k] read as its vowel and then `letter` resting; the seat goes."""
    marks = word[k][1]
    word[k][1] = [_TANWEEN_VOWEL.get(m, m) for m in marks if m != SMALL_MEEM]
    del word[k + 1:]
    word.append([letter, [SUKUN]])


def _smallMeem(words):
    # The small meem says the noon (or the n of tanween) is read as meem.
    for word in words:
        for i, (letter, marks) in enumerate(word):
            if SMALL_MEEM not in marks:
                continue
            if letter == NOON:
                word[i] = [MEEM, [SUKUN]]
            elif _vowel(marks) in TANWEEN:
                tail = word[i + 1:]
                _toNoonless(word, i, MEEM)
                word.extend(tail)
            else:
                word[i][1] = [m for m in marks if m != SMALL_MEEM]


def _acrossWords(words):
    # Read in one breath, a resting noon or tanween merges into the next word's first letter
    # when that is one of yaa, waw, meem, noon, lam, raa, and turns into meem before ba. A
    # joining alif is not said: the word joins the one before, whose tanween is read with a noon
    # with kasra.
    i = 0
    while i + 1 < len(words):
        word, following = words[i], words[i + 1]
        first = following[0][0]
        if first == ALIF_WASLA:
            k = _tanweenAt(word)
            if k is not None:
                _toNoonless(word, k, NOON)
                word[-1][1] = [KASRA]
            if k is not None or _vowel(word[-1][1]) in SHORT:
                word.extend(following[1:])
                del words[i + 1]
                continue
        elif first in MERGING or first == BA:
            into = MEEM if first == BA else first
            merged = _isRestingNoon(word[-1])
            if merged:
                word[-1] = [into, [SUKUN]]
            else:
                k = _tanweenAt(word)
                merged = k is not None
                if merged:
                    _toNoonless(word, k, into)
            if merged:
                # the shadda the Quran writes on the letter merged into is spelt out now
                following[0][1] = [m for m in following[0][1] if m != SHADDA]
        i += 1


def _tanween(words):
    # Said as its vowel and n: the voice reads kaf, waw and yaa with fathatan as "kaan", "waan",
    # "ian", and dammatan after kasra as "aun".
    for word in words:
        k = _tanweenAt(word)
        if k is not None:
            _toNoonless(word, k, NOON)


def _pluralAlif(words):
    # The alif written after a final waw of the plural is silent; the voice would say it.
    for word in words:
        if (len(word) >= 3 and word[-1] == [ALIF, []] and word[-2][0] == WAW
                and set(word[-2][1]) <= {SUKUN} and DAMMA in word[-3][1]):
            del word[-1]


def _sunLetters(words):
    # The lam of the article is not said before a sun letter, which is doubled instead.
    for word in words:
        if (len(word) >= 3 and word[0][0] in (ALIF, ALIF_WASLA) and word[1][0] == LAM
                and set(word[1][1]) <= {SUKUN} and word[2][0] in SUN_LETTERS and SHADDA in word[2][1]):
            del word[1]


def _pausalTaa(words):
    # A round taa with no vowel is read as its pausal h.
    for word in words:
        letter, marks = word[-1]
        if letter == TAA_MARBUTA and set(marks) <= {SUKUN}:
            word[-1] = [HAA, [SUKUN]]


def _glides(words):
    # Between vowels the voice turns a waw or yaa into a vowel ("huwa" heard "huua"); a tatweel
    # in front keeps it a consonant. Doubled, it is spelt out as a resting one and a vowelled one,
    # as the voice still reads a doubled yaa after kasra as a long ii.
    for word in words:
        i = 1
        while i < len(word):
            letter, marks = word[i]
            if letter in (WAW, YAA) and (_vowel(marks) or SHADDA in marks) and _vowel(word[i - 1][1]) in SHORT:
                if SHADDA in marks:
                    rest = [m for m in marks if m != SHADDA]
                    word[i:i + 1] = [[TATWEEL, []], [letter, [SUKUN]], [TATWEEL, []], [letter, rest]]
                    i += 3
                else:
                    word.insert(i, [TATWEEL, []])
                    i += 1
            i += 1


# The voice reads yaa with kasra as a long ii in every spelling; alone, the syllable is given to
# it in its own phoneme notation.
SHORT_YI = "[[j'i]]"


def _loneLetters(words):
    # One letter with its vowel is read as the letter's name and the mark's ("t fatha"); with a
    # tatweel after it the voice reads the syllable.
    for word in words:
        if len(word) == 1 and len(word[0][1]) == 1 and word[0][1][0] in SHORT:
            if word[0] == [YAA, [KASRA]]:
                word[0] = [SHORT_YI, []]
            else:
                word.append([TATWEEL, []])


PAUSE = "، "


def spokenText(text, joined=False):
    """The text the voice reads for a text shown on a page. joined: the words of the text are
    read in one breath, so a resting noon or tanween merges into the next word (or turns into
    meem), as the pages on those rules teach."""
    if not set(text) & _VOICED and (SUKUN in text or SHADDA in text):
        # Letters carrying only sukun or shadda: the voice reads them as silence.
        text = CARRIER + text
    words = _split(text)
    _shaddaFirst(words)
    _standingVowels(words)
    _madda(words)
    _smallMeem(words)
    if joined:
        _acrossWords(words)
    _tanween(words)
    _pluralAlif(words)
    _sunLetters(words)
    _pausalTaa(words)
    _glides(words)
    _loneLetters(words)
    if joined:
        return _join(words)
    # Words not read in one breath are parted by a pause (the Arabic comma), so that a tanween or
    # a resting letter ends its word instead of running into the next.
    return PAUSE.join(_join([word]) for word in words)
