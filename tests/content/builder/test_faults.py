"""Broken content is refused with one line that names the file, the page and the item; the
recording cache and the recordings placed under content/recordings/."""

import json
import pickle
import random
import re
import subprocess
import sys
import unittest

from support import CACHE, INK_TOOL, ROOT, TMP, ContentError, build, copyContent, realBundle, sox


def edit(path, old, new, count=1):
    text = path.read_text(encoding="utf-8")
    if old not in text:
        raise AssertionError(f"{old!r} is not in {path}")
    path.write_text(text.replace(old, new, count), encoding="utf-8")


def recording(reel, label, *synth):
    def mutate(content):
        folder = content / "recordings" / reel
        folder.mkdir(parents=True)
        sox("-n", "-r", "48000", "-c", "1", folder / f"{label}.wav", *synth)
    return mutate


def amiriChart(content):
    tanween = content / "chapters/05_tanween.toml"
    edit(tanween, 'tanween."\nfont = "Scheherazade"\n', 'tanween."\n')
    edit(tanween, '{ ar = "بٍ", tr = "kasratan: in"', '{ ar = "حٍ", tr = "kasratan: in"')


def alphabetOf(letters):
    """The alphabet cut to its first `letters`, the reel's segments and ends with it."""
    def mutate(content):
        alphabet = content / "alphabet.toml"
        alphabet.write_text("[[letter]]".join(alphabet.read_text(encoding="utf-8")
                                              .split("[[letter]]")[:letters + 1]), encoding="utf-8")
        catalogue = content / "catalogue.toml"
        text = catalogue.read_text(encoding="utf-8")
        match = re.search(r"mcAlifSnd = \{ segments = (\d+), (.*)ends = \[([^\]]*)\]", text)
        ends = ", ".join(match.group(3).split(", ")[:letters])
        catalogue.write_text(text.replace(match.group(0), f"mcAlifSnd = {{ segments = {letters}, "
                                          f"{match.group(2)}ends = [{ends}]"), encoding="utf-8")
    return mutate


# one change to the content (a file and a text replaced in it, or a function), the file the
# message names, and the rest of the message
FAULTS = [
    ("drop an item", ("chapters/04_vowels.toml", '  { ar = "إِبِلِهِ", tr = "ibilihi" },\n', ""),
     "chapters/04_vowels.toml", r"page 21: reel sndFilimi needs 4 segments but the page has 3 items"),
    ("stray mark", ("chapters/04_vowels.toml", 'ar = "بِهِ"', 'ar = "ب ِهِ"'),
     "chapters/04_vowels.toml", r"page 21: item 2: stray mark U\+0650 at 3"),
    ("latin letter", ("chapters/09_leen.toml", 'ar = "حَ خَ"', 'ar = "حَ fَ"'),
     "chapters/09_leen.toml", r"page 54: item 6: character U\+0066 at 4 is not an Arabic"),
    # the chapter's first page takes another key, so no page carries _3
    ("missing label", ("chapters/03_disjointed.toml", 'title = "Letters read one by one"',
                       'title = "Letters read one by one"\nkey = "3x"'),
     "chapters/03_disjointed.toml", r"chapter button btn_3 has no page labelled _3"),
    ("voice says what the page does not teach", ("chapters/04_vowels.toml", 'tr = "bihi"', 'tr = "bihu"'),
     "chapters/04_vowels.toml", r"page 21: symbol sndFilimi: item 2: the voice does not say what the page "
     r"teaches: shown بِهِ, spoken بِهِ, heard bihi, expected bihu$"),
    ("transliteration outside the system", ("chapters/04_vowels.toml", 'tr = "bihi"', 'tr = "bihee"'),
     "chapters/04_vowels.toml", r"page 21: symbol sndFilimi: item 2: tr 'bihee': 'e' is not a letter"),
    ("silent recording", recording("sndFilimi", "_2", "trim", "0", "1"),
     "chapters/04_vowels.toml", r"page 21: symbol sndFilimi: item 2: recording sndFilimi:_2 is silent"),
    ("too long for a fixed end", recording("voweli_snd", "_1", "synth", "12", "sine", "440"),
     "chapters/04_vowels.toml", r"page 12: symbol voweli_snd: segments 1\.\.1 need \d+ frames"),
    ("recording of no segment", recording("sndFilimi", "_5", "synth", "1", "sine", "440"),
     "recordings/sndFilimi/_5.wav", r"is no recording of any segment"),
    ("unknown reel", ("chapters/14_stopping.toml", 'reel = "sndStop2"', 'reel = "sndStop3"'),
     "chapters/14_stopping.toml", r"page 74: reel sndStop3 is not in the catalogue"),
    ("broken TOML", ("chapters/11_shadda.toml", 'key = "11"', 'key = "11'),
     "chapters/11_shadda.toml", r"not valid TOML"),
    ("catalogue count", ("catalogue.toml", "sndStop1 = { segments = 4 }", "sndStop1 = { segments = 5 }"),
     "chapters/14_stopping.toml", r"page 73: reel sndStop1 needs 5 segments but the page has 4"),
    # one very long tile makes the page's letters too small to read
    ("letters too small", ("chapters/04_vowels.toml", '{ ar = "بَ تَ ثَ"',
                           '{ say = "بَ تَ ثَ", ar = "بَ تَ ثَ جَ حَ خَ دَ ذَ رَ زَ سَ شَ صَ ضَ طَ ظَ"'),
     "chapters/04_vowels.toml", r"page 14: item 1: 'أَ' is drawn at \d+ units in its card; a single letter needs at least 90"),
    # every page holds the least readable size: a page too full for one screen shares its items
    ("own least size", ("chapters/06_exercises.toml", "views = 2", 'views = 2\nleast = 46\nnote = "full"'),
     "chapters/06_exercises.toml", r"page 34: 'least' is not a key: every page holds 60 units"),
    ("too full for one view", ("chapters/06_exercises.toml", "views = 2\n", ""),
     "chapters/06_exercises.toml", r"page 34: item \d+: '.+' is drawn at \d+ units in its card; Arabic needs at least 60"),
    ("views out of range", ("chapters/06_exercises.toml", "views = 2", "views = 4"),
     "chapters/06_exercises.toml", r"page 34: 'views' .* must be a whole number from 1 to 3"),
    ("white on a light green", ("style.toml", 'green = "#3f7d2c"', 'green = "#6aa84f"'),
     "style.toml", r"text '.+' \(30 units\) in #[0-9a-f]{6} on #6aa84f has a contrast of \d\.\d\d : 1, below 4\.5"),
    ("soft ink too light for the tinted cards", ("style.toml", 'inkSoft = "#6b5440"', 'inkSoft = "#8a7058"'),
     "style.toml", r"in #8a7058 on #[0-9a-f]{6} has a contrast of 3\.\d\d : 1, below 4\.5"),
    ("drill off its page", ("chapters/01_letters.toml", 'key = "1_2"', 'key = "1_3"'),
     "chapters", r"the drill m4 must stand on the page labelled _1_2"),
    # Amiri sets a kasra inside the bowl of غ, on a page that says the stroke is below
    ("kasra in the bowl on a page of marks below",
     ("chapters/04_vowels.toml", 'says i."\nfont = "Scheherazade"\nreel = "sndBiJi"', 'says i."\nreel = "sndBiJi"'),
     "chapters/04_vowels.toml", r"page 17: item 1: a mark of 'غِ' that the page says is below its letter is "
     r"drawn inside it in Amiri \(-\d+ units\)"),
    ("kasratan in the bowl on a chart row that says below", amiriChart,
     "chapters/05_tanween.toml", r"page 22: item 2: a mark of 'حٍ' that the page says is below its letter"),
    # the letter drill's 30 tiles with one letter too few to fill them
    ("drill with fewer letters than tiles", alphabetOf(29),
     "chapters/01_letters.toml", r"page 4: the drill m4 has 30 tiles, more than its pool of 29$"),
]


class Faults(unittest.TestCase):
    def test_broken_content_is_refused_with_its_place(self):
        for fault, change, file, message in FAULTS:
            with self.subTest(fault=fault):
                content = copyContent()
                if callable(change):
                    change(content)
                else:
                    edit(content / change[0], change[1], change[2])
                with self.assertRaises(ContentError) as caught:
                    build(content)
                line = caught.exception.line()
                self.assertEqual(len(line.splitlines()), 1)
                self.assertTrue(line.startswith(str(content / file)), line)
                self.assertRegex(line, message)



class FaultsFromWorkers(unittest.TestCase):
    def test_a_fault_found_in_a_worker_process_is_its_one_line(self):
        content = copyContent()
        # the voice waits for a reading, so only the ink's measure finds that the marks rise too high
        edit(content / "chapters/04_vowels.toml", '{ ar = "بَ", tr = "ba" }',
             '{ ar = "ب' + "\u064e\u0651" * 10 + '", tr = "ba", awaiting = true }')
        done = subprocess.run([sys.executable, str(ROOT / "tools/build_content.py"), "--content", str(content),
                               "--out", str(TMP / "workers-out"), "--cache", str(CACHE), "--jobs", "2",
                               *(["--ink-tool", INK_TOOL] if INK_TOOL else [])],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 1, done.stderr)
        # a cold cache adds the progress lines of the recordings before it
        self.assertNotIn("Traceback", done.stderr)
        self.assertRegex(done.stderr.splitlines()[-1], r"^build_content: .+/chapters/04_vowels\.toml: page 10: "
                                                       r"item 2: the ink of '.+' in Amiri reaches more than an em "
                                                       r"past its line$")

    def test_a_fault_survives_pickling_whole(self):
        fault = ContentError("chapters/04_vowels.toml", "too high", page=12, item=3, symbol="snd", frame=7)
        again = pickle.loads(pickle.dumps(fault))
        self.assertEqual((type(again), again.line(), again.args), (ContentError, fault.line(), fault.args))


# letters the voice reads alike in any order, with their transliteration
SYLLABLES = {"ب": "b", "ت": "t", "د": "d", "ر": "r", "ز": "z", "س": "s", "ف": "f", "ك": "k", "ل": "l", "م": "m"}


class Recordings(unittest.TestCase):
    def test_a_rebuild_makes_only_what_changed(self):
        realBundle()  # warms the cache
        content = copyContent()
        lines = []
        build(content, log=lines.append)
        self.assertRegex(lines[-1], r"761 recordings \(0 made, 761 from the cache\)")
        # a text no earlier run can have put in a shared cache
        letters = [random.choice(list(SYLLABLES.items())) for _ in range(8)]
        fresh = "".join(ar + "\u064e" for ar, _ in letters)
        tr = "".join(t + "a" for _, t in letters)
        edit(content / "chapters/04_vowels.toml", '{ ar = "بِكِ", tr = "biki" }', f'{{ ar = "{fresh}", tr = "{tr}" }}')
        build(content, log=lines.append)
        self.assertRegex(lines[-1], r"\(1 made, 760 from the cache\)")

    def test_a_recording_under_content_replaces_the_voice(self):
        doc, _ = realBundle()
        content = copyContent()
        folder = content / "recordings/lesson4_snduu"
        folder.mkdir(parents=True)
        # half a second of silence, 2.5 s of tone, silence again: the silence is trimmed
        sox("-n", "-r", "44100", "-c", "2", folder / "_1.wav", "synth", "3.5", "sine", "330",
            "pad", "0.5", "0.5", "trim", "0", "3.5", "vol", "0.5")
        out = build(content)[1]
        ms = json.loads((out / "library.json").read_text(encoding="utf-8"))["sounds"]["lesson4_snduu:_1"]["ms"]
        self.assertNotEqual(ms, doc["sounds"]["lesson4_snduu:_1"]["ms"])
        self.assertAlmostEqual(ms, 3000, delta=60)
        info = (out / "sounds/lesson4_snduu_1.opus").read_bytes()
        self.assertTrue(info.startswith(b"OggS"))
        self.assertIn(b"OpusHead", info[:100])
        head = info[info.index(b"OpusHead"):]
        self.assertEqual(head[9], 1)                                  # mono
        self.assertEqual(int.from_bytes(head[12:16], "little"), 48000)  # input rate
        voice = json.loads((out / "sounds/voice.json").read_text(encoding="utf-8"))
        self.assertEqual(voice["lesson4_snduu_1.opus"]["from"], "recording")
        self.assertIsNone(voice["lesson4_snduu_1.opus"]["phonemes"])
        self.assertIsNone(voice["lesson4_snduu_1.opus"]["timing"])
        self.assertEqual(voice["zabar_snd_3.opus"]["from"], "voice")


if __name__ == "__main__":
    unittest.main()
