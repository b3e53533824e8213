#!/usr/bin/env python3
"""End-to-end runs of the real `lectern` window in a virtual X server.

Each case starts Xvfb, starts lectern in it with `--script -` on a pipe (so the test can ask the
app questions while the window runs on the real clock), drives it with xdotool like a person
would, takes screenshots of the whole screen with ImageMagick and checks what they show. Sound
goes through SDL's disk driver into a file whose samples are checked directly.

Exit 0: passed; 1: failed; 77: skipped because a tool is missing (CTest's SKIP_RETURN_CODE).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

DESIGN_W, DESIGN_H = 750, 1334
BORDER = (28, 31, 36)  # SdlWindow::kBorder
TOOLS = ("Xvfb", "xdotool", "import", "convert")
# How long the window runs between two looks while a case waits for a state, and how long it waits
# at most.
POLL_MS = 20
POLL_TIMEOUT = 5.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ----------------------------------------------------------------------------- X server

class VirtualScreen:
    def __init__(self, width=1280, height=1024):
        self.proc = None
        self.width, self.height = width, height
        for number in range(90 + os.getpid() % 50, 200):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            self.display = f":{number}"
            self.proc = subprocess.Popen(
                ["Xvfb", self.display, "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    return
                if self.proc.poll() is not None:
                    break
                time.sleep(0.05)
            self.stop()
        raise Failure("cannot start Xvfb")

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.proc = None


# ----------------------------------------------------------------------------- the app

class App:
    """lectern in the virtual screen, answering commands through a pipe."""

    def __init__(self, screen, exe, assets, work, audio_file=None, options=()):
        env = screen.env()
        env["SDL_AUDIODRIVER"] = "disk" if audio_file else "dummy"
        if audio_file:
            env["SDL_DISKAUDIOFILE"] = audio_file
        self.screen = screen
        self.stderr = open(os.path.join(work, "lectern.stderr"), "w")
        self.proc = subprocess.Popen(
            [exe, "--assets", assets, "--data-dir", os.path.join(work, "data"), "--script", "-",
             *options],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr, env=env, text=True,
            bufsize=1)
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--name", "^Lectern$").split()[0]

    def xdotool(self, *args):
        out = subprocess.run(["xdotool", *args], env=self.screen.env(), capture_output=True,
                             text=True, timeout=20)
        check(out.returncode == 0, f"xdotool {' '.join(args)}: {out.stderr.strip()}")
        return out.stdout

    def ask(self, command):
        check(self.proc.poll() is None, f"lectern ended before '{command}'")
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        check(line, f"no answer to '{command}'")
        answer = json.loads(line)
        check(answer.get("ok"), f"'{command}' answered {line.strip()}")
        return answer

    def until(self, probe, failure, timeout=POLL_TIMEOUT):
        """Lets the window run until probe() gives a true value, and returns it; fails with
        failure (a text, or a function giving one) when it has not after timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(failure() if callable(failure) else failure)
            self.ask(f"wait {POLL_MS}")

    def geometry(self):
        """The window's position and size on the screen, in pixels."""
        out = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def resize(self, width, height):
        self.xdotool("windowmove", "--sync", self.window, "20", "20")
        self.xdotool("windowsize", "--sync", self.window, str(width), str(height))
        self.until(lambda: self.geometry()[2:] == (width, height),
                   lambda: f"the window is {self.geometry()[2:]}, not {width}x{height}")

    def to_screen(self, x, y):
        """Design units to screen pixels, by the letterbox the window should be using."""
        wx, wy, w, h = self.geometry()
        scale, ox, oy = letterbox(w, h)
        return round(wx + ox + x * scale), round(wy + oy + y * scale)

    def move_to(self, x, y):
        """The pointer to x, y, waiting until the X server has it there. xdotool's --sync waits
        for the pointer to move, which takes its whole timeout when it is already there."""
        where = dict(item.split(":") for item in self.xdotool("getmouselocation").split()[:2])
        if (int(where["x"]), int(where["y"])) != (x, y):
            self.xdotool("mousemove", "--sync", str(x), str(y))

    def click_node(self, path):
        node = self.ask(f"get {path}")
        check(node["exists"] and node["visible"], f"no visible node at {path}")
        bx, by, bw, bh = node["bounds"]
        x, y = self.to_screen(bx + bw / 2, by + bh / 2)
        self.move_to(x, y)
        self.xdotool("click", "1")

    def drag(self, x1, y1, x2, y2, steps=8):
        sx, sy = self.to_screen(x1, y1)
        ex, ey = self.to_screen(x2, y2)
        self.move_to(sx, sy)
        self.xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            f = i / steps
            self.move_to(round(sx + (ex - sx) * f), round(sy + (ey - sy) * f))
            time.sleep(0.016)
        self.xdotool("mouseup", "1")

    def close(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.flush()
                self.proc.wait(5)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()
        self.stderr.close()


def letterbox(w, h):
    scale = min(w / DESIGN_W, h / DESIGN_H)
    return scale, (w - DESIGN_W * scale) // 2, (h - DESIGN_H * scale) // 2


# ----------------------------------------------------------------------------- screenshots

class Shot:
    def __init__(self, screen, path):
        subprocess.run(["import", "-window", "root", path], env=screen.env(), check=True, timeout=30)
        ppm = subprocess.run(["convert", path, "ppm:-"], capture_output=True, check=True).stdout
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        self.width, self.height = int(match.group(1)), int(match.group(2))
        self.data = ppm[match.end():]
        self.path = path

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


def near(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


# ----------------------------------------------------------------------------- sound file

def audible(path, start, end):
    """Whether the disk driver's output between two byte offsets holds any sound."""
    with open(path, "rb") as f:
        f.seek(start)
        data = f.read(max(0, end - start))
    return any(data), len(data)


def audio_size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


# ----------------------------------------------------------------------------- cases

def case_letterbox(args, screen, work):
    """The design area shown whole by one factor, centred, with borders, at a tall and a wide
    size; the corner squares of the check bundle where the letterbox puts them."""
    app = App(screen, args.exe, args.host_bundle, work)
    try:
        for name, size in (("tall", (360, 900)), ("wide", (1000, 480))):
            app.resize(*size)
            wx, wy, w, h = app.geometry()
            check((w, h) == size, f"{name}: the window is {w}x{h}, not {size}")
            scale, ox, oy = letterbox(w, h)
            if name == "tall":
                check(oy >= 20, f"tall: expected borders above and below, offset {oy}")
            else:
                check(ox >= 20, f"wide: expected borders left and right, offset {ox}")
            # The window draws at its new size once it has seen it: screenshots until it has.
            path = os.path.join(args.out, f"letterbox_{name}.png")
            fault = [None]

            def drawn():
                fault[0] = letterbox_fault(name, Shot(screen, path), (wx, wy, w, h))
                return fault[0] is None
            app.until(drawn, lambda: fault[0])
    finally:
        app.close()


def letterbox_fault(name, shot, window):
    """What is wrong on a screenshot of the check bundle's window, or None."""
    wx, wy, w, h = window
    scale, ox, oy = letterbox(w, h)
    background = hex_colour("#f7f0e1")
    inside = lambda x, y: shot.at(round(wx + ox + x * scale), round(wy + oy + y * scale))
    if name == "tall":
        border = shot.at(wx + w // 2, wy + max(1, int(oy) // 2))
    else:
        border = shot.at(wx + max(1, int(ox) // 2), wy + h // 2)
    if not near(border, BORDER):
        return f"{name}: border pixel {border} in {shot.path}"
    if not near(inside(50, 50), (0xd0, 0x20, 0x20)):
        return f"{name}: the top-left square is not at the design origin: {inside(50, 50)}"
    if not near(inside(700, 1284), (0x20, 0x40, 0xd0)):
        return f"{name}: the bottom-right square is not in place: {inside(700, 1284)}"
    if not near(inside(375, 667), background):
        return f"{name}: the design area's middle is {inside(375, 667)}, not the background"
    # Just inside the design area's edges: content, not border.
    if near(inside(2, 667), BORDER) or near(inside(748, 667), BORDER):
        return f"{name}: the design area is narrower than the letterbox says"
    return None


def case_sound_host(args, screen, work):
    """The check bundle's root clip starts a 2 s recording at 1 s and stops all sound at 1.5 s:
    the disk output holds sound in between and silence after the stop."""
    audio = os.path.join(work, "audio.raw")
    app = App(screen, args.exe, args.host_bundle, work, audio_file=audio)
    try:
        app.ask("wait 1050")
        start = audio_size(audio)
        app.ask("wait 300")
        heard, length = audible(audio, start, audio_size(audio))
        check(length > 0, "the disk driver wrote nothing")
        check(heard, "no sound while the recording plays")
        sounds = app.ask("sounds")
        check(any(e.get("play") == "tone2s" for e in sounds["events"]), f"sounds: {sounds}")
        app.ask("wait 400")
        start = audio_size(audio)
        began = time.monotonic()
        app.ask("wait 400")
        # The app is at rest now; its sleep must still end when the wait does.
        check(time.monotonic() - began < 3, "an idle 'wait 400' took far longer")
        heard, length = audible(audio, start, audio_size(audio))
        check(length > 0 and not heard, "still sound after stop-all")
        check(app.ask("sounds")["playing"] == [], "a recording still counts as playing")
    finally:
        app.close()


def enter_reader(app, screen, args):
    # The app's own delays, which nothing it answers shows: Play takes a tap 400 ms after the
    # start screen shows, the reader's controls 700 ms after the reader does.
    app.ask("wait 600")
    before = Shot(screen, os.path.join(args.out, "start_screen.png"))
    app.click_node("btnPlay")
    app.until(lambda: app.ask("state")["main"]["label"] == "main",
              lambda: f"Play did not open the reader: {app.ask('state')}")
    app.ask("wait 800")
    after = Shot(screen, os.path.join(args.out, "reader.png"))
    check(before.data != after.data, "the screen did not change when the reader opened")


def case_play_and_drag(args, screen, work):
    """A click on Play opens the reader; a drag to the right turns to the next page."""
    require_real_bundle(args)
    app = App(screen, args.exe, args.assets, work)
    try:
        enter_reader(app, screen, args)
        page = app.ask("state")["page"]
        app.drag(200, 700, 520, 700)
        app.until(lambda: app.ask("state")["page"] == page + 1,
                  lambda: f"a drag to the right went from page {page} to {app.ask('state')['page']}")
    finally:
        app.close()


def turn_to_sounding_button(app):
    """Turns pages from the current one until one has a tap-to-play button; returns its path."""
    for _ in range(8):
        target = find_sounding_button(app.ask("dump mcCon"), "mcCon")
        if target:
            return target
        page = app.ask("state")["page"]
        app.click_node("btnNext")
        app.until(lambda: app.ask("state")["page"] == page + 1, f"next did not turn from page {page}")
    raise Failure("no tap-to-play button on the first pages")


def find_sounding_button(node, path):
    """A visible panel button (btn plus a number) in a dump, as a path."""
    if re.fullmatch(r"btn\d+", node.get("name") or "") and node.get("visible"):
        return path
    for index, child in enumerate(node.get("children") or []):
        if isinstance(child, dict) and child.get("visible"):
            found = find_sounding_button(child, f"{path}.{child.get('name') or f'#{index}'}")
            if found:
                return found
    return None


def case_sound(args, screen, work):
    """A tap on a syllable sounds in the disk output; the pause control silences it."""
    require_real_bundle(args)
    audio = os.path.join(work, "audio.raw")
    app = App(screen, args.exe, args.assets, work, audio_file=audio)
    try:
        enter_reader(app, screen, args)
        target = turn_to_sounding_button(app)
        app.ask("sounds")
        start = audio_size(audio)
        app.click_node(target)
        app.until(lambda: audible(audio, start, audio_size(audio))[0],
                  f"no sound after a tap on {target}")
        app.ask("sounds")
        app.click_node("btnPause")
        app.until(lambda: any(e.get("stopAll") for e in app.ask("sounds")["events"]),
                  "the pause control stopped nothing")
        # What the device still held when the mixer stopped, out of the disk driver's output.
        app.ask("wait 150")
        start = audio_size(audio)
        app.ask("wait 400")
        heard, length = audible(audio, start, audio_size(audio))
        check(length > 0 and not heard, "still sound after the pause control")
    finally:
        app.close()


def require_real_bundle(args):
    check(os.path.exists(os.path.join(args.assets, "library.json")),
          f"the primer's bundle is not built at {args.assets}")


CASES = {
    "letterbox": case_letterbox,
    "sound_host": case_sound_host,
    "play_and_drag": case_play_and_drag,
    "sound": case_sound,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--exe", required=True)
    parser.add_argument("--build", required=True, help="the build folder (for the bundle)")
    parser.add_argument("--out", required=True, help="where screenshots are kept")
    args = parser.parse_args()
    args.assets = os.path.join(args.build, "assets")
    args.host_bundle = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bundle")
    return run_case(args.case, lambda screen, work: CASES[args.case](args, screen, work), args.out)


def run_case(name, body, out, errors=(Failure,)):
    """Runs body(screen, work) on a fresh virtual screen with a scratch folder; returns the exit
    code CTest reads: 0 passed, 1 failed (with the app's last error output), 77 skipped."""
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return 77
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix=f"e2e_{name}_")
    screen = VirtualScreen()
    try:
        body(screen, work)
    except errors as failure:
        log = os.path.join(work, "lectern.stderr")
        if os.path.exists(log):
            sys.stderr.write(open(log).read()[-2000:])
        print(f"FAILED {name}: {failure}")
        return 1
    finally:
        screen.stop()
    shutil.rmtree(work, ignore_errors=True)
    print(f"passed {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
