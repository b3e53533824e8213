"""Contrast of text against what stands behind it, as the builder measures and checks it."""

import unittest

import support  # noqa: F401  (puts the builder on the path)
from lectern_content.ui import checkContrast, contrast, leastContrast
from lectern_content.errors import ContentError


class Contrast(unittest.TestCase):
    def test_ratios(self):
        # colour, colour, ratio to two places
        cases = [("#ffffff", "#000000", 21.0), ("#ffffff", "#ffffff", 1.0),
                 ("#ffffff", "#e8a33d", 2.16), ("#ffffff", "#6aa84f", 2.87),
                 ("#8a7058", "#fde2c4", 3.71), ("#4a3520", "#e8a33d", 5.35)]
        for a, b, ratio in cases:
            with self.subTest(a=a, b=b):
                self.assertAlmostEqual(contrast(a, b), ratio, places=2)
                self.assertAlmostEqual(contrast(b, a), ratio, places=2)

    def test_large_text_may_be_fainter(self):
        self.assertEqual(leastContrast(39), 4.5)
        self.assertEqual(leastContrast(40), 3.0)
        checkContrast([("Big", "#ffffff", "#2e8b83", 40)], "style.toml")  # 4.09 : 1 at 40 units
        with self.assertRaises(ContentError):
            checkContrast([("Small", "#ffffff", "#2e8b83", 30)], "style.toml")


if __name__ == "__main__":
    unittest.main()
