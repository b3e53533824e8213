#!/usr/bin/env python3
"""Bookmarks in the real window: bookmark a page with the marker and with the window's add
button, see both listed, open one from the list, delete the other, quit, start again and find
the bookmark still there. Runs on the bookmark fixture bundle (a reader of 20 pages with the
bookmark control), driven by xdotool; the app's own answers and screenshots are checked.

Exit 0: passed; 1: failed; 77: skipped because a tool is missing.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import App, Failure, Shot, check, near, run_case  # noqa: E402

CONTROL = "mcCon.mcBookMe"
MARKER = CONTROL + ".mcBookMark"
WINDOW = CONTROL + ".mcWinBookList"
LIST = WINDOW + ".mcCon"


def flags(app):
    stored = app.ask("store")["arrBookMe"]
    check(stored is not None, "nothing stored under arrBookMe")
    return [page for page, flag in enumerate(stored) if flag]


def rows(app):
    """The page numbers the list shows, top to bottom."""
    count = len(app.ask(f"get {LIST}")["children"])
    return [app.ask(f"get {LIST}.#{i}.txtPageNumber")["text"] for i in range(count)]


def marker(app):
    return app.ask(f"get {MARKER}")["label"]


def marker_colour(app, screen, args, name):
    """The colour at the marker's centre on a screenshot of the window."""
    bx, by, bw, bh = app.ask(f"get {MARKER}")["bounds"]
    shot = Shot(screen, os.path.join(args.out, f"bookmark_{name}.png"))
    return shot.at(*app.to_screen(bx + bw / 2, by + bh / 2))


GRAY, RED = (0x88, 0x88, 0x88), (0xcc, 0x33, 0x33)


def page(app):
    return app.ask("state")["page"]


def open_window(app):
    app.click_node(CONTROL + ".btnBookmarks")
    app.until(lambda: app.ask(f"get {WINDOW}")["visible"], "the bookmark button opened no window")


def run(args, screen, work):
    app = App(screen, args.exe, args.bundle, work)
    try:
        app.until(lambda: marker(app) == "gray", "the marker does not start gray")
        app.until(lambda: near(marker_colour(app, screen, args, "gray"), GRAY),
                  "the marker is not drawn gray")
        check(not app.ask(f"get {WINDOW}")["visible"], "the window shows at start")

        # Page 1 with the marker.
        app.click_node(MARKER)
        app.until(lambda: marker(app) == "red", lambda: f"the marker is {marker(app)} after a tap")
        app.until(lambda: near(marker_colour(app, screen, args, "red"), RED),
                  "the marker is not drawn red")
        check(flags(app) == [1], f"stored bookmarks {flags(app)} after the marker tap")

        # Page 2 with the window's add button.
        app.drag(150, 1290, 500, 1290)
        app.until(lambda: page(app) == 2, lambda: f"a drag to the right showed page {page(app)}")
        app.until(lambda: marker(app) == "gray", "the marker did not follow to an unmarked page")
        closed = Shot(screen, os.path.join(args.out, "bookmark_closed.png"))
        open_window(app)
        app.until(lambda: Shot(screen, os.path.join(args.out, "bookmark_window.png")).data != closed.data,
                  "nothing changed on screen when the window opened")
        app.click_node(WINDOW + ".btnAddBookMark")
        app.until(lambda: flags(app) == [1, 2],
                  lambda: f"stored bookmarks {flags(app)} after the add button")
        app.until(lambda: rows(app) == ["1", "2"], lambda: f"the list shows {rows(app)}")
        Shot(screen, os.path.join(args.out, "bookmark_list.png"))

        # Open page 1 from the list; delete page 2's row.
        app.click_node(LIST + ".#0.btnOpen")
        app.until(lambda: page(app) == 1, lambda: f"the row for page 1 opened page {page(app)}")
        app.until(lambda: not app.ask(f"get {WINDOW}")["visible"],
                  "the window stayed open after a row opened")
        check(marker(app) == "red", "the marker is not red on the bookmarked page")
        open_window(app)
        app.click_node(LIST + ".#1.btnDeleteBook")
        app.until(lambda: rows(app) == ["1"], lambda: f"after the delete the list shows {rows(app)}")
        app.until(lambda: flags(app) == [1],
                  lambda: f"stored bookmarks {flags(app)} after the delete")
        check(marker(app) == "red", "deleting another page's row moved the marker")
    finally:
        app.close()

    # Quit and start again on the same data folder.
    app = App(screen, args.exe, args.bundle, work)
    try:
        check(flags(app) == [1], f"after a restart the store holds {flags(app)}")
        app.until(lambda: marker(app) == "red",
                  "after a restart the marker does not show the bookmark")
        open_window(app)
        app.until(lambda: rows(app) == ["1"], lambda: f"after a restart the list shows {rows(app)}")
    finally:
        app.close()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--out", required=True, help="where screenshots are kept")
    parser.add_argument("--bundle", default=os.path.join(here, "..", "app", "fixtures", "bookmarks"))
    args = parser.parse_args()
    return run_case("bookmark", lambda screen, work: run(args, screen, work), args.out)


if __name__ == "__main__":
    sys.exit(main())
