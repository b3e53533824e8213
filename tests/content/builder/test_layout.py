"""The page layout of the real bundle: headers clear of the bookmark control, on every kind of
item card the Arabic's measured ink inside the card and clear of the transliteration under it, and
no Arabic smaller than a beginner reads."""

import re
import struct
import zlib
import unittest

from support import CACHE, CONTENT, INK_TOOL, realBundle

from lectern_content.checks import checkMarksInCard
from lectern_content.errors import ContentError, Where
from lectern_content import inkbox
from lectern_content.inkbox import Box, Ink, inkOfPng
from lectern_content.pages import BOOKMARK_LEFT, BOTTOM, GRID, TOP, LEAST_ARABIC, LEAST_LETTER, englishFit, isSingleLetter
from lectern_content.source import readToml
from lectern_content.ui import LEAST_CONTRAST, contrast


@unittest.skipUnless(INK_TOOL, "the build's measure_ink is not given (LECTERN_INK_TOOL)")
class InkDrawing(unittest.TestCase):
    # a letter with a mark below, marks stacked above the line's top, a sign of the Quran's font
    # and the other face
    TEXTS = [("غِ", "Amiri"), ("بََََّّّّ", "Amiri"), ("الٓمٓصٓ", "Amiri Quran"), ("كِتٰبَ", "Amiri Quran"),
             ("ثُمَّ", "Scheherazade")]

    def test_the_build_draws_every_pixel_as_pango_view_does(self):
        ink = Ink(readToml(CONTENT / "bundle.toml")["fonts"])
        conf, pangoView = ink._config(), ink._tool
        self.assertEqual(pangoView[0], "pango-view")
        for text, font in self.TEXTS:
            with self.subTest(text=text, font=font):
                width, rows = inkbox._rows(("measure_ink", INK_TOOL), conf, text, font)
                self.assertEqual((width, rows), inkbox._rows(pangoView, conf, text, font))
                self.assertLess(min(min(row) for row in rows), 64, "nothing drawn")

    def test_the_measures_are_the_same_from_either_drawing(self):
        fonts = readToml(CONTENT / "bundle.toml")["fonts"]
        built, viewed = Ink(fonts, tool=INK_TOOL), Ink(fonts)
        for text, font in self.TEXTS:
            with self.subTest(text=text, font=font):
                self.assertEqual([built.box(text, font), built.marks(text, font), built.below(text, font)],
                                 [viewed.box(text, font), viewed.marks(text, font), viewed.below(text, font)])

    def test_workers_started_after_a_drawing_here_draw_their_own(self):
        fonts = readToml(CONTENT / "bundle.toml")["fonts"]
        built, viewed = Ink(fonts, tool=INK_TOOL), Ink(fonts)
        built.box("بَ")  # this process's own drawing program, before the workers are forked
        texts = ["تُ", "ثَ", "جِ", "حُ", "خَ", "دِ", "ذُ", "رَ", "زِ", "سُ"]
        built.prepare([(t, "Amiri") for t in texts], workers=3)
        self.assertEqual([built.box(t) for t in texts], [viewed.box(t) for t in texts])


class Layout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.doc, _ = realBundle()
        cls.syms = cls.doc["symbols"]
        cls.ink = Ink(readToml(CONTENT / "bundle.toml")["fonts"], CACHE / "ink.json")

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

    def inkIn(self, p, t):
        """(left, top, right, bottom) of a placed text's ink in its parent's units: the runtime
        centres the text's logical box in the field."""
        box = self.ink.box(t["text"], t["font"])
        cx, cy = p.get("x", 0) + t["width"] / 2, p.get("y", 0) + t["height"] / 2
        pt = t["size"]
        return cx + box.left * pt, cy + box.top * pt, cx + box.right * pt, cy + box.bottom * pt

    def test_every_cards_arabic_stays_inside_and_above_its_transliteration(self):
        seen = 0
        for name, ar, arP, trP in self.cards():
            seen += 1
            sym = self.syms[name]
            face = sym["up"] if "up" in sym else sym["children"]
            card = self.syms[face[0]["symbol"]]["items"][-1]
            left, top, right, bottom = self.inkIn(arP, ar)
            with self.subTest(card=name, text=ar["text"]):
                self.assertGreaterEqual(min(card["w"], card["h"]), 88, "smaller than a finger")
                self.assertGreaterEqual(top, 2, "marks above the card")
                self.assertLessEqual(bottom, trP["y"] + 2, "tail into the transliteration")
                self.assertGreaterEqual(left, 2, "past the card's right side")
                self.assertLessEqual(right, card["w"] - 2, "past the card's left side")
        self.assertGreater(seen, 500)

    def test_no_arabic_on_a_page_is_smaller_than_a_beginner_reads(self):
        seen = set()
        for name, sym in self.syms.items():
            page = re.match(r"Page(\d\d)|m4", name)
            if sym["kind"] not in ("clip", "button") or not page:
                continue
            number = int(page.group(1)) if page.group(1) else 4
            faces = [sym["up"], sym["down"]] if sym["kind"] == "button" else [sym["children"]]
            for face in faces:
                for p, t in self.texts(face):
                    if t["font"] != "Andika":
                        seen.add(number)
                        least = LEAST_LETTER if isSingleLetter(t["text"]) else LEAST_ARABIC
                        with self.subTest(symbol=name, text=t["text"]):
                            self.assertGreaterEqual(t["size"], least)
        self.assertGreater(len(seen), 65)

    def test_a_page_of_views_shows_each_view_whole_with_its_labelled_control(self):
        con = self.syms["Page34_btnCon1"]
        self.assertEqual((con["class"], con["frames"], con["labels"]), ("pageViews", 2, {"view1": 1, "view2": 2}))
        for frame in (1, 2):
            placed = [p for p in con["children"] if p.get("from") == frame]
            cards = [p for p in placed if p["name"].startswith("btn") and p["name"][3:].isdigit()]
            (control,) = [p for p in placed if p["name"] == "btnView"]
            with self.subTest(view=frame):
                self.assertGreaterEqual(len(cards), 15)
                face = self.syms[control["symbol"]]["children"]
                box = self.syms[face[0]["symbol"]]["items"][-1]
                self.assertGreaterEqual(min(box["w"], box["h"]), 88, "smaller than a finger")
                (_, label), = self.texts(face)
                self.assertIn(f"{frame}/2", label["text"])
                # the cards above the control, the control above the page number: one screen
                self.assertLessEqual(control["y"] + box["h"], BOTTOM - 40)
                for p in cards:
                    card = self.syms[self.syms[p["symbol"]]["up"][0]["symbol"]]["items"][-1]
                    self.assertGreater(p["y"], TOP)
                    self.assertLessEqual(p["y"] + card["h"], control["y"])

    def test_tiles_of_several_letters_stand_near_their_letters_size(self):
        # on the pages of single letters with a few longer tiles (p14 and p18 end on rows of three)
        sizes = {}
        for name, sym in self.syms.items():
            page = re.fullmatch(r"Page(\d\d)_item\d+", name)
            if page:
                for _, t in self.texts(sym["up"]):
                    if t["font"] != "Andika":
                        sizes.setdefault(int(page.group(1)), []).append((isSingleLetter(t["text"]), t["size"]))
        # pages mostly of single letters, with some tiles of several
        mixed = {n: s for n, s in sizes.items() if 0 < sum(not single for single, _ in s) < len(s) / 2}
        self.assertTrue({14, 18} <= set(mixed), sorted(mixed))
        for number, found in mixed.items():
            letters = min(size for single, size in found if single)
            with self.subTest(page=number):
                self.assertGreaterEqual(min(size for single, size in found if not single), 0.8 * letters)

    def test_chart_and_exercise_rows_hold_their_ink(self):
        seen = 0
        for name, sym in self.syms.items():
            if not re.fullmatch(r"Page\d\d_(chart|lines)", name):
                continue
            rows = [(p, self.syms[p["symbol"]]["items"][-1]) for p in sym["children"]
                    if self.syms[p["symbol"]]["kind"] == "shape"]
            for p, t in self.texts(sym["children"]):
                if t["font"] == "Andika":
                    continue
                seen += 1
                left, top, right, bottom = self.inkIn(p, t)
                middle = (top + bottom) / 2
                row, rect = next((q, r) for q, r in rows if q.get("y", 0) <= middle <= q.get("y", 0) + r["h"])
                with self.subTest(rows=name, text=t["text"]):
                    self.assertGreaterEqual(top, row.get("y", 0) + 2)
                    self.assertLessEqual(bottom, row.get("y", 0) + rect["h"] - 2)
                    self.assertGreaterEqual(left, row.get("x", 0) + 2)
                    self.assertLessEqual(right, row.get("x", 0) + rect["w"] - 2)
        self.assertGreater(seen, 15)

    def test_vowel_marks_are_coloured_on_the_sounding_pages_only(self):
        marks = self.doc["markColours"]
        self.assertEqual(set(marks), set("\u064e\u064b\u0670\u0650\u064d\u0656\u064f\u064c\u0657\u0652\u0651"
                                         "\u0653\u06e2\u06d6\u06d7\u06d8\u06d9\u06da\u06db"))
        self.assertEqual(len(set(marks.values())), 5)
        self.assertEqual(marks["\u064e"], marks["\u064b"])   # tanween in its vowel's colour
        self.assertEqual(marks["\u0652"], marks["\u0651"])   # sukun and shadda share the fourth
        coloured = {"item": 0, "chart": 0}
        for name, sym in self.syms.items():
            kind = "item" if re.fullmatch(r"Page\d\d_item\d+|m4matra_tile", name) else \
                "chart" if re.fullmatch(r"Page\d\d_chart", name) else None
            if not kind:
                continue
            faces = [sym["up"], sym["down"]] if "up" in sym else [sym["children"]]
            for face in faces:
                for _, t in self.texts(face):
                    if t["font"] != "Andika" and any(ch in marks for ch in t["text"]):
                        coloured[kind] += bool(t.get("vowelColours"))
                        if kind == "item":
                            self.assertTrue(t.get("vowelColours"), (name, t["text"]))
        self.assertGreater(coloured["item"], 500)
        self.assertEqual(coloured["chart"], 0, "a chart has no sound: its marks stay in ink")

    def test_vowel_colours_read_on_every_card(self):
        # marks are thin: the contrast of small text, whatever the type size
        fills = {readToml(f)["colour"] for f in (CONTENT / "chapters").glob("*.toml")}
        palette = readToml(CONTENT / "style.toml")["palette"]
        fills |= {palette["cell"], palette["cellDown"]}
        for colour in set(self.doc["markColours"].values()):
            for fill in fills:
                with self.subTest(colour=colour, fill=fill):
                    self.assertGreaterEqual(contrast(colour, fill), LEAST_CONTRAST)

    def test_ink_of_letters_and_marks(self):
        # measured boxes against one another: (text, text, how the first stands to the second)
        box = self.ink.box
        cases = [
            ("بِ", "ب", lambda a, b: a.bottom > b.bottom + 0.1),      # kasra below
            ("بُ", "ب", lambda a, b: a.top < b.top - 0.2),            # damma above
            ("بٌ", "بُ", lambda a, b: a.top <= b.top),                # dammatan at least as high
            ("ص", "د", lambda a, b: a.width > 2 * b.width),           # among the widest letters
            ("جِ", "بِ", lambda a, b: a.bottom > b.bottom + 0.2),     # kasra under a tail goes deeper
            ("صَ صِ صُ", "صَ", lambda a, b: a.width > 3 * b.width),   # three syllables apart
        ]
        for first, second, holds in cases:
            with self.subTest(first=first, second=second):
                self.assertTrue(holds(box(first), box(second)), (box(first), box(second)))

    def test_marks_measured_apart_from_their_letters(self):
        # (text, font, clearance of its marks below: "bowl" inside the letter, "under" below it)
        cases = [
            ("حِ", "Amiri", "bowl"), ("عٍ", "Amiri", "bowl"), ("خٖ", "Amiri", "bowl"),
            ("حِ", "Scheherazade", "under"), ("غٍ", "Scheherazade", "under"), ("خٖ", "Scheherazade", "under"),
            ("بِ", "Amiri", "under"), ("بِ", "Scheherazade", "under"),
        ]
        for text, font, where in cases:
            with self.subTest(text=text, font=font):
                clearance = self.ink.below(text, font)
                if where == "bowl":
                    self.assertLess(clearance, -0.3)
                else:
                    self.assertGreater(clearance, 0.02)
        self.assertIsNone(self.ink.below("بَ", "Amiri"))
        # the tanween's ink above ب: far in Amiri, by the letter in Scheherazade
        for font, gap in (("Amiri", (0.3, 0.6)), ("Scheherazade", (0.0, 0.1))):
            with self.subTest(font=font):
                marks, letter = self.ink.marks("بٌ", font), self.ink.box("ب", font)
                self.assertTrue(gap[0] <= letter.top - marks.bottom <= gap[1], (marks, letter))
                self.assertLess(marks.width, letter.width)
        self.assertIsNone(self.ink.marks("بت", "Amiri"))

    def test_marks_inside_their_card(self):
        marks = Box(-0.2, -0.9, 0.2, -0.5)    # high above the logical centre, as a stop sign
        # (centre x, y in a 200 x 200 card at 100 units, refused)
        cases = [((100, 100), False), ((100, 91), True), ((100, 143), False), ((19, 100), True),
                 ((181, 100), True), ((100, 250), True)]
        for (x, y), refused in cases:
            with self.subTest(x=x, y=y):
                check = lambda: checkMarksInCard(Where("p.toml", page=3, item=1), "فِيهِۘ", marks, 100, x, y,
                                                 200, 200, "card")
                if refused:
                    self.assertRaisesRegex(ContentError, r"page 3: item 1: the marks of 'فِيهِۘ' at 100 units "
                                           r"fall outside its card", check)
                else:
                    check()

    def test_ink_is_read_off_a_picture(self):
        # a 4 x 3 white RGB picture, its rows filtered with None, Sub and None
        rows = [b"\x00" + bytes([255] * 12),
                b"\x01" + bytes([255, 255, 255, 0x81, 0x81, 0x81, 0, 0, 0, 0x7f, 0x7f, 0x7f]),
                b"\x00" + bytes([255] * 9 + [0, 0, 0])]

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))
        # row 1 decodes to 255, 128 (0x81 + 255), 128 (0 + 128), 255 (0x7f + 128): dark at x 1
        # and 2; row 2 has its last pixel black
        self.assertEqual(inkOfPng(png), ((1, 1, 4, 3), (4, 3)))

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
