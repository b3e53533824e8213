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
        self.proc = subprocess.Popen(["openbox"], env=screen.env(), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        # It has taken over once it names itself on the root window.
        for _ in range(100):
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


def press(app, *keys):
    """Real key presses to the focused window, each given time to be handled."""
    app.xdotool("windowfocus", "--sync", app.window)
    for key in keys:
        app.xdotool("key", key)
        app.ask("wait 150")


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
        press(app, "Left")
        check(page_of(app) == 2, f"Left on the index showed page {page_of(app)}")
        turned = Shot(screen, os.path.join(args.out, "desktop_keys_left.png"))
        check(index.data != turned.data, "the screen did not change on Left")
        for key, expected in (("Left", 3), ("Right", 2), ("Next", 3), ("Prior", 2), ("Home", 1)):
            press(app, key)
            check(page_of(app) == expected, f"{key} showed page {page_of(app)}, not {expected}")
        check(app.ask("get txtPage")["text"] == "01", "the page label does not show the index")

        # Digits open the dialog with the number typed; Enter goes there.
        press(app, "1")
        check(shown(app, "mcPageDialog"), "a digit did not open the go-to-page dialog")
        press(app, "2")
        typed = app.ask("get mcPageDialog.txtPage")["text"]
        check(typed == "12", f"the dialog holds '{typed}' after 1 and 2")
        Shot(screen, os.path.join(args.out, "desktop_keys_dialog.png"))
        press(app, "Return")
        check(page_of(app) == 12, f"Enter went to page {page_of(app)}")
        check(not shown(app, "mcPageDialog"), "the dialog stayed open after Enter")

        # Escape closes the dialog, and only the dialog.
        press(app, "3", "Escape")
        check(not shown(app, "mcPageDialog"), "Escape left the dialog open")
        check(page_of(app) == 12, f"Escape on the dialog moved to page {page_of(app)}")

        # L switches the loop, twice back to where it was.
        loop = app.ask("get mcLoop")["label"]
        press(app, "l")
        check(app.ask("get mcLoop")["label"] != loop, "L did not switch the loop")
        press(app, "l")
        check(app.ask("get mcLoop")["label"] == loop, "a second L did not switch it back")

        # B marks the page, as the ribbon does, and the mark is in the store.
        app.ask("wait 900")  # the ribbon takes no tap while it still moves in
        press(app, "b")
        stored = app.ask("store")["arrBookMe"]
        check(stored and stored[12], f"B did not store page 12's bookmark: {stored}")

        # Space stops what sounds.
        target = harness.turn_to_sounding_button(app)
        app.click_node(target)
        app.ask("wait 300")
        app.ask("sounds")
        press(app, "space")
        events = app.ask("sounds")["events"]
        check(any(e.get("stopAll") for e in events), f"Space stopped nothing: {events}")

        # Escape on a page goes to the index, and on the index to the start screen.
        press(app, "Escape")
        check(page_of(app) == 1, f"Escape on a page showed page {page_of(app)}")
        press(app, "Escape")
        label = app.ask("state")["main"]["label"]
        check(label == "play", f"Escape on the index showed '{label}'")

        # F11: the whole screen, and back to the window it was.
        window = app.geometry()
        press(app, "F11")
        app.ask("wait 300")
        full = app.geometry()
        check(full[2:] == (screen.width, screen.height), f"F11 gave {full}, not the screen")
        Shot(screen, os.path.join(args.out, "desktop_keys_full.png"))
        press(app, "F11")
        app.ask("wait 300")
        back = app.geometry()
        check(back[2:] == window[2:], f"F11 again gave {back}, not the window {window}")
    finally:
        app.close()


CASES = {"keys": case_keys}


def main():
    missing = [t for t in WM_TOOLS if shutil.which(t) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return 77
    harness.CASES.update(CASES)
    return harness.main()


if __name__ == "__main__":
    sys.exit(main())
