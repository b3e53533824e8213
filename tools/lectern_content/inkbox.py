"""How much room an Arabic text's ink takes in Amiri, in units of its type size: how wide, how far
above the baseline and how far below. Cards are laid out from these so that tall marks stay inside
the card and deep tails stay clear of the transliteration under them.

The figures were read off Amiri's isolated letters; joined letters and spaces are estimated on the
wide side, since a text a little smaller than it could be looks better than one that spills."""

import unicodedata

# Where the layout puts the baseline of a line centred in its box, in em below the box's middle:
# pango centres the line's logical height, and Amiri Quran's line is much taller than Amiri's
# (ascent 1.83 em and descent 0.63 em against 1.14 and 0.63), its glyphs the same.
BASELINE_BELOW_MIDDLE = {"Amiri": 0.255, "Amiri Quran": 0.6}

# letter: (width, above, below) of the isolated form
_LETTERS = {
    "ا": (0.25, 0.71, 0.0), "أ": (0.3, 1.03, 0.0), "إ": (0.3, 0.71, 0.28), "آ": (0.3, 0.9, 0.0),
    "ٱ": (0.3, 0.95, 0.0), "ء": (0.4, 0.5, 0.0), "ؤ": (0.45, 0.75, 0.3), "ئ": (0.7, 0.7, 0.45),
    "ب": (0.82, 0.39, 0.26), "ت": (0.82, 0.55, 0.05), "ث": (0.82, 0.68, 0.05), "ة": (0.3, 0.64, 0.02),
    "ج": (0.6, 0.3, 0.52), "ح": (0.6, 0.3, 0.52), "خ": (0.6, 0.62, 0.52),
    "د": (0.45, 0.45, 0.02), "ذ": (0.45, 0.68, 0.02), "ر": (0.4, 0.3, 0.32), "ز": (0.4, 0.55, 0.32),
    "س": (0.92, 0.4, 0.36), "ش": (0.92, 0.68, 0.36), "ص": (1.1, 0.4, 0.3), "ض": (1.1, 0.61, 0.3),
    "ط": (0.68, 0.74, 0.02), "ظ": (0.68, 0.74, 0.02), "ع": (0.5, 0.5, 0.57), "غ": (0.5, 0.68, 0.57),
    "ف": (0.85, 0.65, 0.05), "ق": (0.6, 0.63, 0.45), "ك": (0.6, 0.81, 0.02), "ل": (0.5, 0.77, 0.3),
    "م": (0.4, 0.35, 0.6), "ن": (0.5, 0.63, 0.3), "ه": (0.3, 0.35, 0.02), "و": (0.4, 0.3, 0.32),
    "ي": (0.66, 0.41, 0.44), "ى": (0.66, 0.41, 0.2),
}
# lam-alif is drawn as one narrow glyph, not as two joined letters: its width in em (its height is
# that of the lam)
_LIGATURES = {"لا": 0.7}
_DEFAULT = (0.85, 0.75, 0.52)   # a letter not in the table gets the roomiest box
_BELOW = {"\u0650", "\u064d", "\u0655", "\u0656"}   # kasra, kasratan, hamza and alif below
_DEEP_BELOW = {"\u064d", "\u0656"}
_JOINED = 0.55                  # the least a letter joined to others takes
_JOINED_SHARE = 0.9             # joined letters overlap a little
_SPACE = 0.45


def _isMark(ch):
    return unicodedata.category(ch) == "Mn"


def inkBox(text):
    """(width, above, below) in em of text in Amiri."""
    width = above = below = 0.0
    words = text.split()
    for n, word in enumerate(words):
        letters = [ch for ch in word if not _isMark(ch)] or [" "]
        if len(letters) == 1:
            width += _LETTERS.get(letters[0], _DEFAULT)[0]
        elif "".join(letters) in _LIGATURES:
            width += _LIGATURES["".join(letters)]
        else:
            widths = [_LETTERS.get(ch, _DEFAULT)[0] for ch in letters]
            width += max(_JOINED_SHARE * sum(widths), _JOINED * len(letters)) + 0.1
        if n:
            width += _SPACE
        base = None
        stacked = 0
        for ch in word + " ":
            if not _isMark(ch) or ch == " ":
                if base is not None:
                    up, down, marksAbove, kasra = base
                    if marksAbove:
                        # marks stand at much the same height over short letters, higher over tall ones
                        up = max(up + 0.4, 1.14) + 0.12 * (marksAbove - 1)
                    if kasra:
                        down = max(down + 0.15, 0.64 if kasra == 2 else 0.49)
                    above, below = max(above, up), max(below, down)
                if ch == " ":
                    break
                _, up, down = _LETTERS.get(ch, _DEFAULT)
                base = [up, down, 0, 0]
                stacked = 0
            elif base is not None:
                if ch in _BELOW:
                    base[3] = max(base[3], 2 if ch in _DEEP_BELOW else 1)
                else:
                    stacked += 1
                    base[2] = stacked
    return max(width, 0.3), max(above, 0.3), below
