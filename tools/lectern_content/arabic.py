"""Checks on the Arabic texts of the primer and the text handed to the voice."""

import unicodedata

# The Arabic blocks: Arabic, Arabic Supplement, Arabic Extended-A, Presentation Forms A and B.
_BLOCKS = ((0x0600, 0x06FF), (0x0750, 0x077F), (0x08A0, 0x08FF), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF))
_JOINERS = {"\u200c", "\u200d"}

FATHA, DAMMA, KASRA = "\u064e", "\u064f", "\u0650"
TANWEEN = {"\u064b", "\u064c", "\u064d"}
SHADDA, SUKUN = "\u0651", "\u0652"
# Marks that give a letter a sound of its own (the short vowels, tanween, the standing vowels).
_VOICED = {FATHA, DAMMA, KASRA, "\u0670", "\u0656", "\u0657"} | TANWEEN
CARRIER = "\u0623\u064e"  # alif with hamza and fatha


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


# The voice knows the standing vowels only as their long spellings.
_LONG = {"\u0670": FATHA + "\u0627", "\u0656": KASRA + "\u064a", "\u0657": DAMMA + "\u0648"}


def spokenText(text):
    """The text the voice reads: the standing vowels spelt out as long vowels, and a text whose
    letters carry only sukun or shadda (which the voice reads as silence) given a carrier vowel
    in front."""
    for mark, spelt in _LONG.items():
        text = text.replace(mark, spelt)
    marks = set(text)
    if marks & _VOICED:
        return text
    if SUKUN in marks or SHADDA in marks:
        return CARRIER + text
    return text
