#!/usr/bin/env python3
"""The window as a desktop program in a virtual X server with a window manager (openbox, which
full screen and a close from the window's frame need): real key presses and wheel turns sent
with xdotool, and checked through the app's answers on its script pipe, its store and
screenshots.

Usage: test_desktop.py CASE --exe LECTERN --build BUILD --out SHOTS
Exit 0: passed; 1: failed; 77: skipped (a tool is missing).
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import App, Shot, check  # noqa: E402


WM_TOOLS = ("openbox", "wmctrl")


class WindowManager:
    """openbox on the virtual screen, for as long as the case runs."""

    def __init__(self, screen):
        self.screen = screen
        self.proc = None
        # It has taken over once it names itself on the root window. A server that has only
        # just started may turn it away: it is started again.
        for _ in range(200):
            if self.proc is None or self.proc.poll() is not None:
                self.proc = subprocess.Popen(["openbox"], env=screen.env(),
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            out = subprocess.run(["wmctrl", "-m"], env=screen.env(), capture_output=True, text=True)
            if out.returncode == 0 and "Openbox" in out.stdout:
                return
            time.sleep(0.05)
        self.stop()
        raise harness.Failure("openbox did not start")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)


def page_of(app):
    return app.ask("state")["page"]


def shown(app, path):
    return app.ask(f"get {path}")["visible"]


def press(app, key, done, failure):
    """A real key press to the focused window, then the window runs until done() holds."""
    app.xdotool("windowfocus", "--sync", app.window)
    app.xdotool("key", key)
    return app.until(done, failure)


def turn(app, key, page, what=None):
    press(app, key, lambda: page_of(app) == page,
          lambda: f"{what or key} showed page {page_of(app)}, not {page}")


def dialog_text(app):
    return app.ask("get mcPageDialog.txtPage")["text"]


def go_to_page(app, digits):
    """Digits open the dialog with the number typed; Enter goes there."""
    typed = ""
    for digit in digits:
        typed += digit
        press(app, digit, lambda: shown(app, "mcPageDialog") and dialog_text(app) == typed,
              lambda: f"the dialog holds '{dialog_text(app)}' after {typed}")
    turn(app, "Return", int(digits), "Enter")
    check(not shown(app, "mcPageDialog"), "the dialog stayed open after Enter")


def stopped_all(app, events):
    """Whether the sound events since the key, gathered into events, hold a stop of all."""
    events += app.ask("sounds")["events"]
    return any(e.get("stopAll") for e in events)


def closed(app, key):
    press(app, key, lambda: not shown(app, "mcPageDialog"), f"{key} left the dialog open")


def case_keys(args, screen, work):
    """The reader's keys: arrows and Page Up/Down turn, Home the index, digits and Enter go to a
    page, Escape closes the dialog and goes back, L loops, B bookmarks, Space pauses, F11 goes
    full screen and back."""
    harness.require_real_bundle(args)
    with WindowManager(screen):
        keys(args, screen, work)


def keys(args, screen, work):
    app = App(screen, args.exe, args.assets, work)
    try:
        harness.enter_reader(app, screen, args)
        index = Shot(screen, os.path.join(args.out, "desktop_keys_index.png"))
        turn(app, "Left", 2, "Left on the index")
        app.until(lambda: Shot(screen, os.path.join(args.out, "desktop_keys_left.png")).data != index.data,
                  "the screen did not change on Left")
        for key, expected in (("Left", 3), ("Right", 2), ("Next", 3), ("Prior", 2), ("Home", 1)):
            turn(app, key, expected)
        check(app.ask("get txtPage")["text"] == "01", "the page label does not show the index")

        # Digits open the dialog with the number typed; Enter goes there.
        press(app, "1", lambda: shown(app, "mcPageDialog"),
              "a digit did not open the go-to-page dialog")
        press(app, "2", lambda: dialog_text(app) == "12",
              lambda: f"the dialog holds '{dialog_text(app)}' after 1 and 2")
        Shot(screen, os.path.join(args.out, "desktop_keys_dialog.png"))
        turn(app, "Return", 12, "Enter")
        check(not shown(app, "mcPageDialog"), "the dialog stayed open after Enter")

        # Escape closes the dialog, and only the dialog.
        press(app, "3", lambda: shown(app, "mcPageDialog"), "a digit did not open the dialog")
        closed(app, "Escape")
        check(page_of(app) == 12, f"Escape on the dialog moved to page {page_of(app)}")

        # Two digits in quick succession, as a fast hand types them: the second comes before the
        # dialog the first opened has text input on, and is typed all the same.
        app.xdotool("windowfocus", "--sync", app.window)
        app.xdotool("key", "--delay", "0", "3", "5")
        app.until(lambda: shown(app, "mcPageDialog") and dialog_text(app) == "35",
                  lambda: f"the dialog holds '{dialog_text(app)}' after 3 and 5 typed quickly")
        closed(app, "Escape")
        check(page_of(app) == 12, f"Escape on the dialog moved to page {page_of(app)}")

        # L switches the loop, twice back to where it was.
        loop = app.ask("get mcLoop")["label"]
        press(app, "l", lambda: app.ask("get mcLoop")["label"] != loop, "L did not switch the loop")
        press(app, "l", lambda: app.ask("get mcLoop")["label"] == loop,
              "a second L did not switch it back")

        # B marks the page, as the ribbon does, and the mark is in the store.
        app.ask("wait 900")  # the ribbon takes no tap while it still moves in: the app's own time
        stored = lambda: app.ask("store")["arrBookMe"]
        press(app, "b", lambda: (stored() or [])[12:13] == [True],
              lambda: f"B did not store page 12's bookmark: {stored()}")

        # Space stops what sounds.
        target = harness.turn_to_sounding_button(app)
        app.ask("sounds")
        app.click_node(target)
        app.until(lambda: any("play" in e for e in app.ask("sounds")["events"]),
                  f"a tap on {target} started nothing")
        events = []
        press(app, "space", lambda: stopped_all(app, events), lambda: f"Space stopped nothing: {events}")

        # Escape on a page goes to the index, and on the index to the start screen.
        turn(app, "Escape", 1, "Escape on a page")
        press(app, "Escape", lambda: app.ask("state")["main"]["label"] == "play",
              lambda: f"Escape on the index showed '{app.ask('state')['main']['label']}'")

        # Tab and Shift+Tab move the focus ring over the start screen's controls (Play takes
        # taps 400 ms after the screen shows).
        app.ask("wait 600")
        focus = lambda: app.ask("state")["focus"]
        press(app, "Tab", lambda: focus() == "btnClose", lambda: f"Tab focused {focus()}")
        press(app, "Tab", lambda: focus() == "btnPlay", lambda: f"a second Tab focused {focus()}")
        Shot(screen, os.path.join(args.out, "desktop_keys_focus.png"))
        press(app, "shift+Tab", lambda: focus() == "btnClose",
              lambda: f"Shift+Tab focused {focus()}")

        # F11: the whole screen, and back to the window it was.
        window = app.geometry()
        press(app, "F11", lambda: app.geometry()[2:] == (screen.width, screen.height),
              lambda: f"F11 gave {app.geometry()}, not the screen")
        Shot(screen, os.path.join(args.out, "desktop_keys_full.png"))
        press(app, "F11", lambda: app.geometry()[2:] == window[2:],
              lambda: f"F11 again gave {app.geometry()}, not the window {window}")
    finally:
        app.close()


def headless(args, work, script):
    """Runs the headless program on the case's data folder (the window's store and place)."""
    out = subprocess.run(
        [args.exe, "--headless", "--assets", args.assets, "--data-dir",
         os.path.join(work, "data"), "--script", "-"],
        input=script, capture_output=True, text=True, timeout=120)
    check(out.returncode == 0, f"the headless run failed: {out.stderr.strip()}")


def wheel(app, x, y, button, turns=1, done=None, failure=None):
    """Turns the wheel with the pointer at design units x, y: button 4 away from the user, 5
    toward; then the window runs until done() holds, or, without one (where what is checked is
    that nothing moves, or where it comes to rest is not known), for as long as the turns took
    to take effect before."""
    sx, sy = app.to_screen(x, y)
    # Not --sync: that waits for a motion, and there is none when the pointer is there already.
    # The app's idea of where the pointer is shows in none of its answers, so it is given time.
    app.xdotool("mousemove", str(sx), str(sy))
    app.ask("wait 50")
    app.xdotool("click", "--repeat", str(turns), "--delay", "30", str(button))
    if done:
        return app.until(done, failure)
    app.ask("wait 150")


def y_of(app, path):
    return app.ask(f"get {path}")["y"]


def case_wheel(args, screen, work):
    """The wheel scrolls the index and the bookmark list under the pointer, a step a notch,
    within their range, and nothing beside them."""
    harness.require_real_bundle(args)
    # Twelve bookmarks, made on the headless host in the same store.
    marks = "".join("click btnNext\nwait 1000\nclick mcCon.mcBookMe.mcBookMark\nwait 200\n"
                    for _ in range(12))
    headless(args, work, "wait 600\nclick btnPlay\nwait 900\n" + marks + "quit\n")
    app = App(screen, args.exe, args.assets, work)
    try:
        harness.enter_reader(app, screen, args)
        index = "mcCon.clip"
        top = y_of(app, index)
        wheel(app, 375, 700, 5, done=lambda: top - y_of(app, index) > 50,
              failure=lambda: f"a notch toward the user moved the index by {top - y_of(app, index)}")
        step = top - y_of(app, index)
        wheel(app, 375, 700, 5, 3, done=lambda: y_of(app, index) == top - 4 * step,
              failure=lambda: f"four notches gave {y_of(app, index)}")
        Shot(screen, os.path.join(args.out, "desktop_wheel_index.png"))
        wheel(app, 375, 700, 4, done=lambda: y_of(app, index) == top - 3 * step,
              failure=lambda: f"a notch back gave {y_of(app, index)}")
        wheel(app, 375, 1290, 5, 2)
        check(y_of(app, index) == top - 3 * step, "the wheel over the bottom bar moved the index")
        wheel(app, 375, 700, 5, 40)
        end = y_of(app, index)
        wheel(app, 375, 700, 5)
        check(y_of(app, index) == end < top - 3 * step, f"the index went past its end: {end}")
        wheel(app, 375, 700, 4, 40, done=lambda: y_of(app, index) == top,
              failure="the index did not come back to its start")

        # The bookmark list, over page 20.
        go_to_page(app, "20")
        app.click_node("mcCon.mcBookMe.btnBookmarks")
        rows = "mcCon.mcBookMe.mcWinBookList.mcCon"
        count = lambda: len(app.ask(f"get {rows}")["children"])
        app.until(lambda: count() == 12, lambda: f"the list shows {count()} rows")
        first = app.ask(f"get {rows}.#0")["bounds"]
        top = y_of(app, rows)
        wheel(app, 375, first[1] + first[3] / 2, 5, done=lambda: y_of(app, rows) == top - step,
              failure=lambda: f"a notch over the rows moved them to {y_of(app, rows)}")
        Shot(screen, os.path.join(args.out, "desktop_wheel_bookmarks.png"))
        title = app.ask("get mcCon.mcBookMe.mcWinBookList")["bounds"]
        wheel(app, 375, title[1] + 20, 5)
        check(y_of(app, rows) == top - step, "the wheel over the window's title moved the rows")
        check(page_of(app) == 20, "the wheel turned the page")
    finally:
        app.close()


def window_box(app):
    """The window's inside on the screen, as the X server has it (xwininfo)."""
    out = subprocess.run(["xwininfo", "-id", app.window], env=app.screen.env(),
                         capture_output=True, text=True, timeout=20).stdout
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                          "Width", "Height"))


def close_from_frame(app):
    """Closes the window as its frame's close button does, and waits for the program to end."""
    subprocess.run(["wmctrl", "-c", "Lectern"], env=app.screen.env(), check=True, timeout=20)
    for _ in range(100):
        if app.proc.poll() is not None:
            break
        time.sleep(0.05)
    check(app.proc.poll() == 0, f"closing the window ended the program with {app.proc.poll()}")
    app.close()


def started(args, screen, work, placed, failure):
    """The window started again, once the window manager has given it the place placed() wants."""
    app = App(screen, args.exe, args.host_bundle, work)
    app.until(lambda: placed(window_box(app)), lambda: failure(window_box(app)))
    return app


def case_place(args, screen, work):
    """The first window fits the screen; a size and place given to it are there at the next
    start; full screen is not kept; a kept place off every display comes back onto the screen;
    a broken file gives the first size again."""
    with WindowManager(screen):
        place(args, screen, work)


def place(args, screen, work):
    kept = os.path.join(work, "data", "window.json")

    def first_size(w, h):
        # The largest of the design's shape with a tenth of the screen's height free.
        return abs(h - 0.9 * screen.height) <= 1 and abs(w - h * harness.DESIGN_W / harness.DESIGN_H) <= 1

    app = started(args, screen, work, lambda box: first_size(*box[2:]),
                  lambda box: f"the first window is {box[2]}x{box[3]} on a {screen.width}x{screen.height} screen")
    app.xdotool("windowsize", "--sync", app.window, "600", "700")
    app.xdotool("windowmove", "--sync", app.window, "100", "60")
    # The place the window is kept at is the one the app has seen, which none of its answers
    # shows: it is given time to see it.
    app.ask("wait 300")
    moved = window_box(app)
    check(moved[2:] == (600, 700), f"the window did not take the size: {moved}")
    Shot(screen, os.path.join(args.out, "desktop_place_resized.png"))
    close_from_frame(app)
    check(os.path.exists(kept), "closing the window kept no place")

    app = started(args, screen, work, lambda box: box == moved,
                  lambda box: f"the window came back at {box}, not {moved}")
    # Full screen is the screen's size, not the window's.
    press(app, "F11", lambda: window_box(app)[2:] == (screen.width, screen.height),
          "F11 did not fill the screen")
    close_from_frame(app)

    app = started(args, screen, work, lambda box: box == moved,
                  lambda box: f"after full screen it came back at {box}")
    app.close()

    # A place on a display that is gone, taller than this screen: all of it, frame and all, on
    # the screen.
    with open(kept, "w") as f:
        f.write('{"x": 3000, "y": 2500, "width": 640, "height": 1900}')
    def on_screen(box):
        x, y, w, h = box
        return 0 <= x and x + w <= screen.width and 0 < y and y + h <= screen.height

    app = started(args, screen, work, on_screen, lambda box: f"a place off the screen came back at {box}")
    w = window_box(app)[2]
    check(w == 640, f"the width changed to {w} though it fits")
    Shot(screen, os.path.join(args.out, "desktop_place_fitted.png"))
    app.close()

    with open(kept, "w") as f:
        f.write('{"x": 3000, "y": ')
    app = started(args, screen, work, lambda box: first_size(*box[2:]),
                  lambda box: f"a broken file gave {box[2]}x{box[3]}, not the first size")
    app.close()


CASES = {"keys": case_keys, "wheel": case_wheel, "place": case_place}


def main():
    missing = [t for t in WM_TOOLS if shutil.which(t) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return 77
    harness.CASES.update(CASES)
    return harness.main()


if __name__ == "__main__":
    sys.exit(main())
