#!/usr/bin/env python3
"""The grown-up's voice in the real window: SDL's capture device, fed by the disk driver from a
file of spoken sound, records an item of the primer in the recording mode; the recording is
kept in the data folder, and a tap on the item afterwards sounds it.
"""

import math
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import App, audible, audio_size, check  # noqa: E402

RATE = 48000


def write_voice(path):
    """0.3 s of room noise, 0.7 s of a voiced buzz, 2 s of room noise: raw 16-bit mono."""
    noise = random.Random(5)
    samples = []
    for i in range(int(RATE * 3.0)):
        v = noise.gauss(0, 20)
        if RATE * 0.3 <= i < RATE * 1.0:
            t = i / RATE
            v += sum(6000 / h * math.sin(2 * math.pi * 180 * h * t) for h in range(1, 5))
        samples.append(max(-32768, min(32767, int(v))))
    with open(path, "wb") as f:
        f.write(struct.pack(f"<{len(samples)}h", *samples))


def case(args, screen, work):
    harness.require_real_bundle(args)
    voice = os.path.join(work, "voice.raw")
    write_voice(voice)
    os.environ["SDL_DISKAUDIOFILEIN"] = voice
    audio = os.path.join(work, "audio.raw")
    app = App(screen, args.exe, args.assets, work, audio_file=audio,
              options=("--set", "parent.gate=off"))
    try:
        harness.enter_reader(app, screen, args)
        app.click_node("btnHelp")
        app.ask("wait 1200")
        overlay = [c for c in app.ask("get")["children"] if c.startswith("#")][-1]
        app.click_node(f"{overlay}.btnGrownUps")
        app.until(lambda: app.ask("get mcGrownUps")["exists"], "For grown-ups did not open")
        app.click_node("mcGrownUps.btnVoiceRecordMode")
        app.until(lambda: app.ask("get mcVoiceMode")["exists"], "the recording mode is not on")
        app.ask("wait 600")
        target = harness.turn_to_sounding_button(app)
        app.ask("sounds")
        app.click_node(target)
        app.until(lambda: app.ask("get mcVoiceMode.mcVoiceBar")["visible"],
                  f"a tap on {target} opened no recorder bar")
        check(not [e for e in app.ask("sounds")["events"] if "play" in e],
              "a tap in the recording mode played a recording")
        app.click_node("mcVoiceMode.mcVoiceBar.btnVoiceRecord")
        app.ask("wait 2000")
        app.click_node("mcVoiceMode.mcVoiceBar.btnVoiceStop")
        app.ask("wait 200")
        app.click_node("mcVoiceMode.mcVoiceBar.btnVoiceKeep")
        kept = app.until(lambda: [l for l in app.ask("log")["lines"] if " kept (" in l],
                         "the take was not kept")
        item = kept[0].split(" ")[1]
        check(os.path.exists(os.path.join(work, "data", "recordings",
                                          item.replace(":", "") + ".opus")),
              f"no recording of {item} in the data folder")
        harness.Shot(screen, os.path.join(args.out, "voice_kept.png"))

        app.click_node("mcVoiceMode.mcVoiceBanner.btnVoiceModeDone")
        app.until(lambda: not app.ask("get mcVoiceMode")["exists"], "Done left no mode")
        app.ask("wait 400")
        start = audio_size(audio)
        app.click_node(target)
        app.ask("wait 500")
        heard, length = audible(audio, start, audio_size(audio))
        check(length > 0 and heard, "the item is silent after its recording was kept")
        check(item in [e.get("play") for e in app.ask("sounds")["events"]],
              f"{item} did not play after the mode")
    finally:
        app.close()


if __name__ == "__main__":
    harness.CASES["voice_capture"] = case
    sys.exit(harness.main())
