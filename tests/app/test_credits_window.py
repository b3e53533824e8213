#!/usr/bin/env python3
"""The credits overlay in the real window, in a virtual X server.

The desktop's mail program and URL opener are replaced by stand-ins on PATH that record their
arguments, so the run sees what the app hands to the desktop: the share (the PNG written and the
mail program started with it), the rating prompt answered with its "Rate now" and the store page
opened, the feedback mail, a more-apps item, a link, a donation request, and the overlay closed.

Exit 0: passed; 1: failed; 77: skipped because a tool is missing.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from harness import Failure, check  # noqa: E402

# One file per run, each argument NUL-terminated (arguments may hold line breaks).
STAND_IN = """#!/bin/sh
for a in "$@"; do printf '%s\\0' "$a" >> "{record}.$$"; done
"""


def calls(record):
    """Each run of a stand-in: the list of its arguments."""
    folder, stem = os.path.split(record)
    files = [os.path.join(folder, f) for f in os.listdir(folder) if f.startswith(stem + ".")]
    files.sort(key=lambda f: os.stat(f).st_mtime_ns)
    return [open(f, encoding="utf-8").read().split("\0")[:-1] for f in files]


def wait_for(predicate, what, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if predicate():
            return
        time.sleep(0.05)
    raise Failure(f"timed out waiting for {what}")


def find_overlay(node, path=""):
    if node.get("symbol") == "CreditsScreen":
        return path
    for i, child in enumerate(node.get("children") or []):
        name = child.get("name") or f"#{i}"
        found = find_overlay(child, f"{path}.{name}" if path else name)
        if found:
            return found
    return None


class App(harness.App):
    """The harness's app, started with extra options."""

    def __init__(self, screen, exe, assets, work, extra):
        env = screen.env()
        env["SDL_AUDIODRIVER"] = "dummy"
        self.screen = screen
        self.stderr = open(os.path.join(work, "lectern.stderr"), "w")
        self.proc = subprocess.Popen(
            [exe, "--assets", assets, "--data-dir", os.path.join(work, "data"), *extra,
             "--script", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr, env=env, text=True,
            bufsize=1)
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--name",
                                   "^Lectern$").split()[0]


def run(args, screen, work):
    bindir = os.path.join(work, "bin")
    os.makedirs(bindir)
    records = {}
    for program in ("xdg-email", "xdg-open"):
        records[program] = os.path.join(work, program + ".args")
        script = os.path.join(bindir, program)
        with open(script, "w") as f:
            f.write(STAND_IN.format(record=records[program]))
        os.chmod(script, 0o755)
    pictures = os.path.join(work, "Pictures")
    os.makedirs(pictures)
    os.environ["PATH"] = bindir + os.pathsep + os.environ.get("PATH", "")
    os.environ["XDG_PICTURES_DIR"] = pictures

    # The actions as they run past the parent gate: the fixture has no gate, so with the window
    # host ignoring the setting every one of them would stay shut.
    app = App(screen, args.exe, args.bundle, work, ["--platform", "iOS", "--set", "parent.gate=off"])
    try:
        app.ask("wait 600")
        app.click_node("btnPlay")
        app.ask("wait 900")
        app.click_node("btnHelp")
        app.ask("wait 700")
        overlay = find_overlay(app.ask("dump"))
        check(overlay, "no credits overlay after help")
        check(app.ask("state")["creditWindow"], "creditWindow not set")
        app.ask("opened")

        # Share: a PNG in the pictures folder, attached to a mail of the message and the link.
        app.click_node(f"{overlay}.btnShareToFriends")
        app.ask("wait 200")
        wait_for(lambda: calls(records["xdg-email"]), "the mail program")
        pngs = [p for p in os.listdir(pictures) if p.endswith(".png")]
        check(len(pngs) == 1, f"pictures folder holds {pngs}")
        png = os.path.join(pictures, pngs[0])
        check(open(png, "rb").read(8) == b"\x89PNG\r\n\x1a\n", "the shared picture is no PNG")
        share_args = calls(records["xdg-email"])[-1]
        check("--attach" in share_args and share_args[share_args.index("--attach") + 1] == png,
              f"mail program not given the picture: {share_args}")
        body = share_args[share_args.index("--body") + 1]
        check("A good app on app store!" in body and "https://apps.apple.com/" in body,
              f"share body: {body!r}")
        events = app.ask("opened")["events"]
        check([e["kind"] for e in events] == ["share"] and events[0]["image"] == [750, 1334],
              f"share events: {events}")

        # Rate: the service's own prompt in the window, answered with "Rate now".
        app.click_node(f"{overlay}.btnRateUs")
        app.ask("wait 200")
        check(app.ask("get ratingPrompt")["exists"], "no rating prompt in the window")
        check([e["kind"] for e in app.ask("opened")["events"]] == ["rate"], "rate not recorded")
        app.ask("shot " + os.path.join(args.out, "credits_rating_prompt.png"))
        app.click_node("ratingPrompt.rateNow")
        app.ask("wait 200")
        check(not app.ask("get ratingPrompt")["exists"], "the prompt stayed after a choice")
        wait_for(lambda: calls(records["xdg-open"]), "the store page")
        store = calls(records["xdg-open"])[-1]
        # No store installed a desktop copy: the id is the one the service retrieved.
        check(len(store) == 1 and
              store[0].startswith("https://play.google.com/store/apps/details?id=com."),
              f"store page: {store}")

        # Feedback: the mail program with recipient and subject.
        app.click_node(f"{overlay}.btnSendFeedback")
        app.ask("wait 200")
        wait_for(lambda: len(calls(records["xdg-email"])) == 2, "the feedback mail")
        mail = calls(records["xdg-email"])[-1]
        check(mail[mail.index("--subject") + 1] == "Tarsilo Arabic-English" and "@" in mail[-1],
              f"feedback mail: {mail}")

        # A more-apps item and a link.
        opened_before = len(calls(records["xdg-open"]))
        app.click_node(f"{overlay}.mcAppWithMask.mcApps.app_container.#0")
        app.ask("wait 200")
        app.click_node(f"{overlay}.islamicApps.btnIslamicAppsOstrel")
        app.ask("wait 200")
        wait_for(lambda: len(calls(records["xdg-open"])) == opened_before + 2, "two addresses")
        item, link = calls(records["xdg-open"])[-2:]
        check(item == ["https://example.org/a?x=1&y=2"], f"more-apps item opened {item}")
        check(link[0].startswith("https://"), f"link opened {link}")

        # Close, then the donation form beneath.
        app.click_node(f"{overlay}.mcHead")
        app.ask("wait 800")
        check(not app.ask("state")["creditWindow"], "creditWindow still set after closing")
        app.click_node("mcPopup.rb2")
        app.click_node("mcPopup.submit")
        app.ask("wait 200")
        wait_for(lambda: len(calls(records["xdg-open"])) == opened_before + 3, "the donation")
        donation = urllib.parse.urlsplit(calls(records["xdg-open"])[-1][0])
        query = dict(urllib.parse.parse_qsl(donation.query))
        check(donation.path == "/cgi-bin/webscr" and query.get("os0") == "10 USD"
              and query.get("cmd") == "_s-xclick" and len(query) == 5, f"donation: {donation}")
        app.ask("quit")
    finally:
        app.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--out", default=tempfile.gettempdir(), help="where the screenshot goes")
    args = parser.parse_args()
    return harness.run_case("credits_window", lambda screen, work: run(args, screen, work),
                            args.out, errors=(Failure, subprocess.TimeoutExpired))


if __name__ == "__main__":
    sys.exit(main())
