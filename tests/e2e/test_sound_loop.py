#!/usr/bin/env python3
"""The real window with real sound (SDL's disk driver): a tapped syllable sounds, repeats while
the loop is on, plays once when it is off, and the pause control silences it.

It runs on a small reader bundle made here, whose reel segments last exactly as long as their
recording (half a second), so that what the disk output holds tells a repeat from a single play;
then, when the primer's bundle is built, on a syllable of the primer.
"""

import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import App, audible, audio_size, check  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TONE = os.path.join(SOURCE, "tests", "fixtures", "bundle", "sounds", "tone.opus")
TONE_MS = 500
SEGMENT_FRAMES = 30  # 500 ms at 60 frames a second


def make_bundle(folder):
    os.makedirs(os.path.join(folder, "sounds"))
    shutil.copy(TONE, os.path.join(folder, "sounds", "tone.opus"))
    reel = {"kind": "clip", "class": "SoundReel", "frames": 1 + 2 * SEGMENT_FRAMES,
            "labels": {}, "sounds": [], "actions": {"1": ["stop"]}}
    sounds = {}
    for k in (1, 2):
        start = 2 + SEGMENT_FRAMES * (k - 1)
        reel["labels"][f"_{k}"] = start
        reel["sounds"].append({"frame": start, "sound": f"sndTone:_{k}"})
        reel["actions"][str(start + SEGMENT_FRAMES - 1)] = ["loopEnd"]
        sounds[f"sndTone:_{k}"] = {"file": "sounds/tone.opus", "ms": TONE_MS}
    square = {"kind": "shape", "items": [{"type": "rect", "x": 0, "y": 0, "w": 150, "h": 150,
                                          "fill": "#3a6ea5"}]}
    button = {"kind": "button", "up": [{"symbol": "Square"}]}
    symbols = {
        "Square": square,
        "Button": button,
        "sndTone": reel,
        "Loop": {"kind": "clip", "class": "mcLoop", "frames": 2,
                 "children": [{"symbol": "Square", "from": 1, "to": 2}]},
        "PanelButtons": {"kind": "clip", "children": [
            {"name": "btn1", "symbol": "Button"},
            {"name": "btn2", "symbol": "Button", "x": 200}]},
        "Panel": {"kind": "clip", "class": "auuclip",
                  "children": [{"name": "btnCon1", "symbol": "PanelButtons"}]},
        "mcCon": {"kind": "clip", "frames": 2, "children": [
            {"name": "mcSound1", "symbol": "sndTone", "from": 2, "to": 2},
            {"name": "mcPanel", "symbol": "Panel", "from": 2, "to": 2, "x": 100, "y": 300}]},
        "Lectern": {"kind": "clip", "frames": 12, "labels": {"play": 2, "main": 12},
                    "children": [
            {"name": "btnPlay", "symbol": "Button", "from": 2, "to": 2, "x": 300, "y": 600},
            {"name": "mcCon", "symbol": "mcCon", "from": 12, "to": 12},
            {"name": "mcLoop", "symbol": "Loop", "from": 12, "to": 12, "x": 50, "y": 1100},
            {"name": "btnPause", "symbol": "Button", "from": 12, "to": 12, "x": 300, "y": 1100},
            {"name": "btnNext", "symbol": "Button", "from": 12, "to": 12, "x": 550, "y": 1100}]},
    }
    library = {"format": 1, "stage": {"width": 750, "height": 1334, "fps": 60},
               "root": "Lectern", "sounds": sounds, "symbols": symbols}
    with open(os.path.join(folder, "library.json"), "w") as f:
        json.dump(library, f)


def plays(app, label):
    events = app.ask("sounds")["events"]
    return sum(1 for e in events if e.get("play") == f"sndTone:{label}")


def heard_during(app, audio, ms):
    start = audio_size(audio)
    app.ask(f"wait {ms}")
    heard, length = audible(audio, start, audio_size(audio))
    check(length > 0, "the disk driver wrote nothing")
    return heard


def run(args, screen, work):
    bundle = os.path.join(work, "bundle")
    make_bundle(bundle)
    audio = os.path.join(work, "audio.raw")
    app = App(screen, args.exe, bundle, work, audio_file=audio)
    try:
        # The app's own delays before Play and then the reader's controls take a tap.
        app.ask("wait 600")
        app.click_node("btnPlay")
        app.ask("wait 900")
        app.click_node("btnNext")
        app.until(lambda: app.ask("state")["page"] == 2, "the next control did not open the page")
        app.ask("sounds")

        # Loop on (as at launch): the syllable sounds, and still sounds after three lengths.
        app.click_node("mcCon.mcPanel.btnCon1.btn1")
        check(heard_during(app, audio, 300), "no sound after the tap")
        app.ask("wait 1200")
        check(heard_during(app, audio, 300), "silent after the first play: it did not repeat")
        check(plays(app, "_1") >= 3, "the loop did not restart the segment")

        app.click_node("btnPause")
        app.ask("wait 150")
        check(not heard_during(app, audio, 400), "still sound after the pause control")
        check(app.ask("sounds")["playing"] == [], "a recording still counts as playing")

        # Loop off: one play, then silence.
        app.click_node("mcLoop")
        app.until(lambda: app.ask("state")["LOOPING"] is False,
                  "the loop switch did not turn the loop off")
        app.click_node("mcCon.mcPanel.btnCon1.btn2")
        check(heard_during(app, audio, 300), "no sound after the tap with the loop off")
        app.ask("wait 600")
        check(not heard_during(app, audio, 400), "sound long after a single play")
        check(plays(app, "_2") == 1, "the segment repeated with the loop off")
    finally:
        app.close()


def run_primer(args, screen, work):
    """The same road on the primer itself, when its bundle is built: the first tap-to-play button
    of the first pages repeats its recording with the loop on, and the pause control ends it."""
    if not os.path.exists(os.path.join(args.assets, "library.json")):
        print("the primer's bundle is not built: its part is left out")
        return
    audio = os.path.join(work, "primer.raw")
    app = App(screen, args.exe, args.assets, work, audio_file=audio)
    try:
        harness.enter_reader(app, screen, args)
        target = harness.turn_to_sounding_button(app)
        app.ask("sounds")
        app.click_node(target)
        check(heard_during(app, audio, 300), f"no sound after a tap on {target}")
        started = [e["play"] for e in app.ask("sounds")["events"] if "play" in e]
        check(started, f"a tap on {target} started no recording")
        again = 0
        for _ in range(40):
            app.ask("wait 250")
            again += sum(1 for e in app.ask("sounds")["events"] if e.get("play") == started[-1])
            if again:
                break
        check(again, f"{started[-1]} did not repeat within 10 s with the loop on")
        app.click_node("btnPause")
        app.ask("wait 150")
        check(not heard_during(app, audio, 400), "still sound after the pause control")
    finally:
        app.close()


def case(args, screen, work):
    run(args, screen, work)
    run_primer(args, screen, work)


if __name__ == "__main__":
    # The harness runs it like its own cases: test_sound_loop.py sound_loop --exe ... --build ...
    harness.CASES["sound_loop"] = case
    sys.exit(harness.main())
