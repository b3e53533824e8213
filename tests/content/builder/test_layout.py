"""The page layout of the real bundle: headers clear of the bookmark control, and on every kind of
item card the Arabic inside the card and clear of the transliteration under it."""

import re
import unicodedata
import unittest

from support import realBundle

from lectern_content.inkbox import BASELINE_BELOW_MIDDLE, inkBox
from lectern_content.pages import BOOKMARK_LEFT, GRID, englishFit


class Layout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.doc, _ = realBundle()
        cls.syms = cls.doc["symbols"]

    def texts(self, placements):
        for p in placements:
            sym = self.syms[p["symbol"]]
            if sym["kind"] == "text":
                yield p, sym

    def test_page_headers_keep_left_of_the_bookmark_control(self):
        pages = [n for n in self.syms if re.fullmatch(r"Page\d\d", n)]
        self.assertGreater(len(pages), 60)
        for name in pages:
            for p, t in self.texts(self.syms[name]["children"]):
                if p.get("y", 0) < GRID[1]:
                    with self.subTest(page=name, text=t["text"]):
                        self.assertLessEqual(p.get("x", 0) + t["width"], BOOKMARK_LEFT - 8)
                        self.assertGreater(p.get("x", 0), 12)

    def cards(self):
        """(name, card height, arabic placement, arabic text, caption placement) of every item card:
        the buttons of lesson pages and the frames of the drill tiles."""
        for name, sym in self.syms.items():
            if re.fullmatch(r"Page\d\d_item\d+", name):
                faces = [sym["up"], sym["down"]]
            elif name.endswith("_tile"):
                faces = [[p for p in sym["children"] if p.get("from") == f] for f in range(1, sym["frames"] + 1)]
            else:
                continue
            for face in faces:
                texts = list(self.texts(face))
                (arP, ar), (trP, _) = texts
                yield name, ar, arP, trP

    def test_every_cards_arabic_stays_inside_and_above_its_transliteration(self):
        seen = 0
        for name, ar, arP, trP in self.cards():
            seen += 1
            width, above, below = inkBox(ar["text"])
            pt = ar["size"]
            baseline = arP.get("y", 0) + ar["height"] / 2 + BASELINE_BELOW_MIDDLE[ar["font"]] * pt
            with self.subTest(card=name, text=ar["text"]):
                self.assertGreaterEqual(baseline - above * pt, 0, "marks above the card")
                self.assertLessEqual(baseline + below * pt, trP["y"] + 2, "tail into the transliteration")
                self.assertLessEqual(width * pt, ar["width"] - 4, "wider than its card")
        self.assertGreater(seen, 500)

    def test_letter_pages_show_big_letters_on_finger_sized_tiles(self):
        # The least type size of each page of single letters: the alphabet's 31 need six rows, and
        # the tallest letters' ink with the transliteration under it leaves room for no more than
        # this; every other page of letters reaches 90.
        least = {"Page03": 79, "m4_tile": 90}
        pages = {}
        for name, ar, _, _ in self.cards():
            page = name.split("_item")[0]
            pages.setdefault(page, []).append((ar, self.syms[name]))
        letterPages = {p: cards for p, cards in pages.items()
                       if all(len(a["text"]) == 1 or len(a["text"]) == 2 and unicodedata.category(a["text"][1]) == "Mn"
                              or a["text"] == "لا" for a, _ in cards)}
        self.assertTrue({"Page03", "m4_tile"} <= set(letterPages))
        for page, cards in letterPages.items():
            for ar, card in cards:
                face = card["up"] if "up" in card else card["children"]
                w, h = (self.syms[face[0]["symbol"]]["items"][1][k] for k in ("w", "h"))
                with self.subTest(page=page, text=ar["text"]):
                    self.assertGreaterEqual(ar["size"], least.get(page, 90))
                    self.assertGreaterEqual(min(w, h), 88)

    def test_ink_of_letters_and_marks(self):
        # (text, the least width, the least height above, the least depth below), in em
        cases = [
            ("ص", 1.05, 0.35, 0.2),       # among the widest letters
            ("ج", 0.5, 0.25, 0.5),        # a deep tail
            ("بِ", 0.7, 0.35, 0.45),       # kasra under a shallow letter
            ("جِ", 0.5, 0.25, 0.6),        # kasra under a tail goes deeper
            ("بُ", 0.7, 1.1, 0.2),         # damma over a short letter
            ("صَ صِ صُ", 3.9, 1.1, 0.45),  # three wide syllables apart
            ("كُنْتُمْ", 0.9, 1.1, 0.55),   # a final meem
        ]
        for text, w, a, b in cases:
            with self.subTest(text=text):
                width, above, below = inkBox(text)
                self.assertGreaterEqual(width, w)
                self.assertGreaterEqual(above, a)
                self.assertGreaterEqual(below, b)

    def test_english_fit(self):
        # (text, size, width, height, least, expected)
        cases = [
            ("Short", 40, 500, 56, 28, 40),
            ("x" * 30, 40, 500, 56, 28, 31),          # one line at 31: 30 * 0.53 * 31 = 493
            ("x" * 60, 26, 500, 76, 20, 26),          # two lines at full size
            ("x" * 80, 26, 500, 76, 20, 22),          # three lines at 23, two at 22
            ("x" * 400, 26, 500, 76, 20, 20),         # nothing fits: the least
        ]
        for text, size, width, height, least, expected in cases:
            with self.subTest(text=text[:10], size=size):
                bold = size == 40
                self.assertEqual(englishFit(text, size, width, height, least, bold=bold), expected)


if __name__ == "__main__":
    unittest.main()
