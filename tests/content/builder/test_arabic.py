"""The checks on Arabic texts, and the carrier vowel for letters the voice would not sound."""

import unittest

from support import TMP  # also puts tools/ on the path

from lectern_content import arabic
from lectern_content.audio import Job, produceAll
from lectern_content.errors import Where


class ArabicText(unittest.TestCase):
    def test_faults(self):
        cases = [
            ("بَ", None),
            ("كَتَبَ ذَهَبَ", None),
            ("بّـَ", None),                      # shadda then fatha on one letter, then a tatweel with fatha
            ("الٓمٓ", None),
            ("مِنۢ بَعْدِ", None),              # the small high meem is a mark of the Arabic block
            ("", "empty"),
            ("َب", "stray mark U+064E at 1"),
            ("ب َ", "stray mark U+064E at 3"),
            ("بa", "U+0061 at 2 is not an Arabic"),
            ("ب1", "U+0031 at 2 is not an Arabic"),
            ("ب٣", "U+0663 at 2 is not an Arabic letter"),  # an Arabic digit is no letter
        ]
        for text, fault in cases:
            with self.subTest(text=text):
                got = arabic.textFault(text)
                if fault is None:
                    self.assertIsNone(got)
                else:
                    self.assertIn(fault, got or "")

    def test_carrier_vowel(self):
        cases = [("بْ", "أَبْ"), ("بّ", "أَبّ"), ("بَ", "بَـ"), ("أَبْ", "أَبْ"), ("بٌ", "بُنْ"),
                 ("هٰذَا", "هَاذَا"), ("بِهٖ", "بِهِي"), ("لَهٗ", "لَهُو")]
        for text, spoken in cases:
            with self.subTest(text=text):
                self.assertEqual(arabic.spokenText(text), spoken)

    def test_a_resting_letter_alone_sounds_with_its_carrier(self):
        where = Where("test")
        bare = Job("t:_1", "بْ", where)
        carried = Job("t:_2", arabic.spokenText("بْ"), where)
        with self.assertRaisesRegex(Exception, "is silent"):
            produceAll([bare], TMP / "carrier-cache")
        (rec,) = produceAll([carried], TMP / "carrier-cache")
        self.assertGreater(rec.ms, 150)


if __name__ == "__main__":
    unittest.main()
