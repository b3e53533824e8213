"""The same content and tools give the same bundle, byte for byte; the builder's progress line."""

import io
import os
import subprocess
import sys
import unittest
from pathlib import Path
from unittest import mock

from support import CACHE, CONTENT, ROOT, TMP, realBundle, sox

from lectern_content.audio import Job, produceAll
from lectern_content.errors import Where
from lectern_content.jobs import jobCount
from lectern_content.progress import Progress


def tree(folder):
    """Every file under folder by its relative name, with its bytes."""
    return {p.relative_to(folder).as_posix(): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


class SameInputSameBytes(unittest.TestCase):
    def test_recordings_made_twice_in_empty_caches_are_identical(self):
        placed = TMP / "placed.wav"
        sox("-n", "-r", "44100", "-c", "1", placed, "synth", "0.4", "sine", "300", "vol", "0.4")
        jobs = [Job("a:_1", "بَ", Where(CONTENT)), Job("a:_2", "كَتَبَ", Where(CONTENT)),
                Job("a:_3", "", Where(CONTENT), override=placed)]
        made = [produceAll(jobs, TMP / f"fresh-cache-{run}", workers=2) for run in (1, 2)]
        for first, second in zip(*made):
            with self.subTest(sound=first.sound):
                self.assertFalse(first.cached or second.cached)
                self.assertNotEqual(first.file, second.file)
                self.assertEqual(first.file.read_bytes(), second.file.read_bytes())
                self.assertEqual(first.ms, second.ms)

    def test_two_builds_of_the_bundle_are_identical_and_quiet(self):
        realBundle()  # every recording in the cache: the builds below synthesise nothing
        outs = []
        for run, seed in enumerate(("1", "2")):
            out = TMP / f"bundle-{run}"
            env = dict(os.environ, PYTHONHASHSEED=seed)
            done = subprocess.run([sys.executable, str(ROOT / "tools/build_content.py"), "--content", str(CONTENT),
                                   "--out", str(out), "--cache", str(CACHE)],
                                  capture_output=True, text=True, env=env)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual((done.stdout, done.stderr), ("", ""))
            outs.append(tree(out))
        self.assertGreater(len(outs[0]), 700)
        self.assertEqual(sorted(outs[0]), sorted(outs[1]))
        differing = [name for name in outs[0] if outs[0][name] != outs[1][name]]
        self.assertEqual(differing, [])


# The builder's tools measured and asked from nothing, in one child process: what the C locale
# must not change.
_FROM_NOTHING = """
import hashlib, json, sys, tempfile
from pathlib import Path
sys.path.insert(0, sys.argv[1])
from lectern_content.audio import Job, produceAll
from lectern_content.errors import Where
from lectern_content.inkbox import Ink
from lectern_content.pronounce import IpaCache
from lectern_content.source import load
fonts = load(sys.argv[2]).bundle["fonts"]
ink = Ink(fonts)
text = "\u0628\u0650\u0633\u0652\u0645\u0650"
with tempfile.TemporaryDirectory() as cache:
    heard = IpaCache(cache).lookUp([text])[text]
    made = produceAll([Job("a:_1", text, Where(sys.argv[2]))], Path(cache), workers=1)[0]
    print(json.dumps([ink.box(text), ink.marks(text), ink.below(text), heard.raw,
                      hashlib.sha256(made.file.read_bytes()).hexdigest()], default=str))
"""


class SameBytesInAnyLocale(unittest.TestCase):
    def test_the_tools_answer_the_same_in_the_c_locale(self):
        answers = {}
        for name in ("C", "C.UTF-8"):
            env = dict(os.environ, LC_ALL=name, LANG=name)
            done = subprocess.run([sys.executable, "-c", _FROM_NOTHING, str(ROOT / "tools"), str(CONTENT)],
                                  capture_output=True, text=True, env=env)
            self.assertEqual(done.returncode, 0, f"{name}: {done.stderr}")
            answers[name] = done.stdout
        self.assertIn("bism", answers["C.UTF-8"])
        self.assertEqual(answers["C"], answers["C.UTF-8"])



class JobCount(unittest.TestCase):
    def test_asked_then_the_build_level_then_the_usable_processors(self):
        usable = len(os.sched_getaffinity(0))
        cases = [(3, "7", 3), (None, "7", 7), (None, "", usable), (None, "many", usable), (None, "0", usable)]
        for asked, level, expected in cases:
            with self.subTest(asked=asked, level=level):
                with mock.patch.dict(os.environ, {"CMAKE_BUILD_PARALLEL_LEVEL": level}):
                    self.assertEqual(jobCount(asked), expected)


class FakeClock:
    def __init__(self):
        self.now = 100.0

    def __call__(self):
        return self.now


class FakeTerminal(io.StringIO):
    def isatty(self):
        return True


class ProgressLine(unittest.TestCase):
    def run_steps(self, stream, total, seconds_each):
        clock = FakeClock()
        progress = Progress("recordings", stream=stream, clock=clock)
        progress.start(total)
        for done in range(1, total + 1):
            clock.now += seconds_each
            progress.step(done)
        return stream.getvalue()

    def test_a_log_gets_a_line_a_quarter(self):
        text = self.run_steps(io.StringIO(), 8, 1.0)
        self.assertEqual(text.splitlines(), [
            "recordings: 2/8, about 6 s left",
            "recordings: 4/8, about 4 s left",
            "recordings: 6/8, about 2 s left",
            "recordings: 8/8, done in 8 s",
        ])

    def test_a_terminal_gets_one_line_updated_in_place(self):
        text = self.run_steps(FakeTerminal(), 3, 40.0)
        self.assertEqual(text.count("\n"), 1)
        self.assertTrue(text.endswith("\n"))
        shown = [part for part in text.rstrip("\n").split("\r\x1b[K") if part]
        self.assertEqual(shown, ["recordings: 1/3, about 1 min 20 s left",
                                 "recordings: 2/3, about 40 s left",
                                 "recordings: 3/3, done in 2 min 00 s"])

    def test_a_terminal_is_not_flooded(self):
        # a thousand quick steps within one second: a handful of redraws and the last one
        text = self.run_steps(FakeTerminal(), 1000, 0.001)
        redraws = text.count("\r")
        self.assertLess(redraws, 10)
        self.assertTrue(text.endswith("recordings: 1000/1000, done in 1 s\n"))

    def test_nothing_to_do_says_nothing(self):
        stream = FakeTerminal()
        progress = Progress("recordings", stream=stream)
        progress.start(0)
        progress.step(0)
        progress.abandon()
        self.assertFalse(progress.started)
        self.assertEqual(stream.getvalue(), "")


if __name__ == "__main__":
    unittest.main()
