"""The page map the builder derives from the pages that say where their lesson stood before."""

import unittest

from support import ContentError, copyContent
from lectern_content import source


def withPages(edits):
    """The real content with its own moves taken out and `edits` (file, title, was) written in,
    under the map "test-1"."""
    content = copyContent()
    for path in (content / "chapters").glob("*.toml"):
        lines = path.read_text(encoding="utf-8").splitlines(keepends=True)
        path.write_text("".join(l for l in lines if not l.startswith("was = ")), encoding="utf-8")
    bundle = content / "bundle.toml"
    bundle.write_text(bundle.read_text(encoding="utf-8").split("\n[pages]\n")[0], encoding="utf-8")
    for file, title, was in edits:
        path = content / "chapters" / file
        text = path.read_text(encoding="utf-8")
        anchor = f'title = "{title}"\n'
        if anchor not in text:
            raise AssertionError(f"{title!r} is not in {file}")
        path.write_text(text.replace(anchor, anchor + f"was = {was}\n", 1), encoding="utf-8")
    bundle.write_text(bundle.read_text(encoding="utf-8") + '\n[pages]\nmap = "test-1"\n',
                      encoding="utf-8")
    return source.load(content)


class PageMap(unittest.TestCase):
    def testNoMoveNoMap(self):
        self.assertIsNone(source.pageMap(withPages([])))

    def testTheBooksOwnMapPutsEachLessonBeforeThePagesThatUseIt(self):
        content = source.load(copyContent())
        moves = source.pageMap(content)["moves"]
        self.assertEqual(moves, [[25, 26], [26, 27], [27, 25], [41, 45], [43, 41], [44, 43],
                                 [45, 47], [46, 48], [47, 46], [48, 44]])
        titles = {p.number: p.title for p in content.pages}
        for number, title in [(23, "Fathatan"), (24, "More fathatan"), (25, "Fathatan at the end"),
                              (41, "Upside-down damma"), (42, "Standing kasra and damma"),
                              (44, "Fatha and alif"), (45, "Kasra and yā"), (46, "Damma and wāw"),
                              (47, "Long vowels game"), (48, "Words with long vowels")]:
            with self.subTest(page=number):
                self.assertEqual(titles[number], title)

    def testARingOfMovesListsEachOldPage(self):
        content = withPages([("05_tanween.toml", "Dammatan", 30),
                             ("05_tanween.toml", "More dammatan", 28),
                             ("05_tanween.toml", "Words with tanween", 29)])
        self.assertEqual(source.pageMap(content),
                         {"id": "test-1", "moves": [[28, 29], [29, 30], [30, 28]]})

    def testFaultsNameThePage(self):
        for edits, fault in [
            ([("05_tanween.toml", "Dammatan", 24)], "page 24: two pages say their lesson stood on page 24"),
            ([("05_tanween.toml", "Dammatan", 99)], "page 28: 'was' = 99 lies beyond the book's 75 pages"),
        ]:
            with self.subTest(fault=fault):
                with self.assertRaises(ContentError) as caught:
                    source.pageMap(withPages(edits))
                self.assertIn(fault, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
