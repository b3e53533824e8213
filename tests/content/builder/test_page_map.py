"""The page map the builder derives from the pages that say where their lesson stood before."""

import unittest

from support import ContentError, copyContent
from lectern_content import source


def withPages(edits):
    """The real content with `was` and [pages] map written in: edits are (file, title, was)."""
    content = copyContent()
    for file, title, was in edits:
        path = content / "chapters" / file
        text = path.read_text(encoding="utf-8")
        anchor = f'title = "{title}"\n'
        if anchor not in text:
            raise AssertionError(f"{title!r} is not in {file}")
        path.write_text(text.replace(anchor, anchor + f"was = {was}\n", 1), encoding="utf-8")
    bundle = content / "bundle.toml"
    bundle.write_text(bundle.read_text(encoding="utf-8") + '\n[pages]\nmap = "test-1"\n',
                      encoding="utf-8")
    return source.load(content)


class PageMap(unittest.TestCase):
    def testNoMoveNoMap(self):
        self.assertIsNone(source.pageMap(withPages([])))

    def testARingOfMovesListsEachOldPage(self):
        content = withPages([("05_tanween.toml", "Kasratan", 27),
                             ("05_tanween.toml", "More kasratan", 25),
                             ("05_tanween.toml", "Fathatan at the end", 26)])
        self.assertEqual(source.pageMap(content),
                         {"id": "test-1", "moves": [[25, 26], [26, 27], [27, 25]]})

    def testFaultsNameThePage(self):
        for edits, fault in [
            ([("05_tanween.toml", "Kasratan", 24)], "page 24: two pages say their lesson stood on page 24"),
            ([("05_tanween.toml", "Kasratan", 99)], "page 25: 'was' = 99 lies beyond the book's 75 pages"),
        ]:
            with self.subTest(fault=fault):
                with self.assertRaises(ContentError) as caught:
                    source.pageMap(withPages(edits))
                self.assertIn(fault, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
