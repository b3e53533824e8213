#!/usr/bin/env python3
"""The reader's whole flow in the real window, as a person takes it: start, Play, flick the index,
jump to a lesson, turn pages with the buttons and with swipes, go to a page by number, back to the
index and to the start screen, and quit with the exit control. Driven with xdotool on the real
clock; each step is checked through the app's answers and on screenshots.

Exit 0: passed; 1: failed; 77: skipped (a tool is missing).
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import App, Shot, check  # noqa: E402


def page_of(app):
    return app.ask("state")["page"]


def label_of(app):
    return app.ask("get txtPage")["text"]


def shot(screen, args, name):
    return Shot(screen, os.path.join(args.out, f"shell_flow_{name}.png"))


def changed(before, after, what):
    check(before.data != after.data, f"the screen did not change: {what}")


def settle(app, ms):
    """Time that the check is about: the list's throw runs its course."""
    app.ask(f"wait {ms}")


def turned_to(app, page, what):
    app.until(lambda: page_of(app) == page, lambda: f"{what} (page {page_of(app)})")


def flow(args, screen, work):
    harness.require_real_bundle(args)
    app = App(screen, args.exe, args.assets, work)
    try:
        harness.enter_reader(app, screen, args)
        check(page_of(app) == 1 and label_of(app) == "01", "the reader did not open on the index")
        check(not app.ask("get btnPrev")["visible"], "previous shows on the index")
        index = shot(screen, args, "index")

        # A flick up the index list throws it; it settles inside its range.
        top = app.ask("get mcCon.clip")["y"]
        app.drag(375, 1100, 375, 500, steps=6)
        settle(app, 900)
        moved = app.ask("get mcCon.clip")["y"]
        check(moved < top - 50, f"the flick did not scroll the list ({top} -> {moved})")
        flung = shot(screen, args, "index_flung")
        changed(index, flung, "the flick")

        # A chapter button in view jumps to its lesson.
        buttons = app.ask("get mcCon.clip.mcBtnCon")["children"]
        target = None
        for name in buttons:
            node = app.ask(f"get mcCon.clip.mcBtnCon.{name}")
            x, y, w, h = node["bounds"]
            if node["visible"] and y > 150 and y + h < 1150:
                target = name
                break
        check(target, f"no chapter button in view among {buttons}")
        app.click_node(f"mcCon.clip.mcBtnCon.{target}")
        lesson = app.until(lambda: page_of(app) > 1 and page_of(app),
                           f"the chapter button {target} did not jump")
        app.until(lambda: label_of(app) == f"{lesson:02d}",
                  lambda: f"label {label_of(app)} on page {lesson}")
        shot(screen, args, "lesson")

        # Next and previous.
        app.click_node("btnNext")
        turned_to(app, lesson + 1, "next did not turn")
        app.click_node("btnPrev")
        turned_to(app, lesson, "previous did not turn back")

        # Swipes: to the right for the next page, to the left for the previous one.
        before = shot(screen, args, "before_swipe")
        app.drag(150, 700, 560, 700)
        turned_to(app, lesson + 1, "a swipe to the right did not turn to the next page")
        app.until(lambda: shot(screen, args, "after_swipe").data != before.data,
                  "the screen did not change: the swipe")
        app.drag(560, 700, 150, 700)
        turned_to(app, lesson, "a swipe to the left did not turn back")

        # The go-to-page dialog: type a number, Go.
        app.click_node("btnPage")
        app.until(lambda: app.ask("get mcPageDialog")["visible"],
                  "the page button did not open the dialog")
        app.click_node("mcPageDialog.txtPage")
        app.xdotool("windowfocus", "--sync", app.window)
        for _ in range(4):
            app.xdotool("key", "BackSpace")
        app.xdotool("type", "--delay", "60", "07")
        app.until(lambda: app.ask("get mcPageDialog.txtPage")["text"] == "07",
                  lambda: f"the dialog holds '{app.ask('get mcPageDialog.txtPage')['text']}', not '07'")
        shot(screen, args, "dialog")
        app.click_node("mcPageDialog.btnGo")
        app.until(lambda: page_of(app) == 7 and label_of(app) == "07",
                  lambda: f"Go went to page {page_of(app)}")
        app.until(lambda: not app.ask("get mcPageDialog")["visible"],
                  "the dialog stayed open after Go")

        # Back to the index, back to the start screen.
        app.click_node("btnBack")
        app.until(lambda: page_of(app) == 1 and label_of(app) == "01", "back did not show the index")
        app.click_node("btnBack")
        app.until(lambda: app.ask("state")["main"]["label"] == "play",
                  "back on the index did not show the start screen")
        shot(screen, args, "start_again")

        # The exit control ends the program.
        app.click_node("btnClose")
        for _ in range(50):
            if app.proc.poll() is not None:
                break
            time.sleep(0.1)
        check(app.proc.poll() is not None, "the exit control did not end the program")
    finally:
        app.close()


if __name__ == "__main__":
    # The shared harness runs the case: tool checks, the virtual screen, the verdict.
    harness.CASES["shell_flow"] = flow
    sys.argv.insert(1, "shell_flow")
    sys.exit(harness.main())
