"""The bundle built from the real content: the reel catalogue and the cross-references that the
app's code relies on, read back from library.json."""

import json
from pathlib import Path
import tomllib
import unittest

from support import CONTENT, realBundle

from lectern_content import pronounce, rules

END_TAGS = {"loopEnd", "plainEnd", "alphaEnd"}


def segments(sym):
    """(label, start, end, tag) for each segment of a reel, from its labels and action tags."""
    ends = sorted((int(f), tags[0]) for f, tags in sym["actions"].items() if tags[0] in END_TAGS)
    starts = sorted((f, label) for label, f in sym["labels"].items())
    return [(label, start, end, tag) for (start, label), (end, tag) in zip(starts, ends)]


class RealBundle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.doc, cls.out = realBundle()
        cls.syms = cls.doc["symbols"]
        with open(CONTENT / "catalogue.toml", "rb") as f:
            cls.cat = tomllib.load(f)

    def test_the_index_gives_each_symbol_where_it_lies(self):
        from lectern_content.bundle import textHash
        text = (self.out / "library.json").read_bytes()
        index = json.loads((self.out / "library.index.json").read_text(encoding="utf-8"))
        self.assertEqual(text.decode(), json.dumps(self.doc, ensure_ascii=False, separators=(",", ":")))
        self.assertEqual((index["bytes"], index["hash"]), (len(text), textHash(text)))
        begin, end = index["symbols"]
        self.assertEqual((text[begin:begin + 1], text[end:]), (b"{", b"}"))
        names = index["names"]
        self.assertEqual(names, sorted(self.syms, key=str.encode))
        spans = index["spans"]
        for k, name in enumerate(names):
            at, length = spans[2 * k], spans[2 * k + 1]
            self.assertEqual(json.loads(text[at:at + length]), self.syms[name], name)

    def reels(self):
        return {n: s for n, s in self.syms.items() if s.get("class") == "SoundReel"}

    def test_the_reels_match_the_catalogue(self):
        reels = self.reels()
        self.assertEqual(len(reels), 67)
        self.assertEqual(set(reels), set(self.cat["reels"]))
        kinds = {"loopEnd": 0, "plainEnd": 0, "alphaEnd": 0}
        for name, sym in reels.items():
            row = self.cat["reels"][name]
            segs = segments(sym)
            with self.subTest(reel=name):
                self.assertEqual([s[0] for s in segs], [f"_{k}" for k in range(1, row["segments"] + 1)])
                self.assertEqual(sym["actions"]["1"][0], "stop")
                self.assertEqual(segs[0][1], 2)  # frame 1 is idle
                self.assertEqual(sym["frames"], segs[-1][2])
                for (label, start, end, tag), nxt in zip(segs, segs[1:] + [None]):
                    self.assertLess(start, end)
                    if nxt:
                        self.assertEqual(nxt[1], end + 1)
                    kinds[tag] += 1
                    self.assertIn({"frame": start, "sound": f"{name}:{label}"}, sym["sounds"])
                    ms = self.doc["sounds"][f"{name}:{label}"]["ms"]
                    self.assertGreaterEqual((end - start) / 60 * 1000, ms, f"{label} does not fit")
        self.assertEqual(kinds, {"loopEnd": 725, "plainEnd": 3, "alphaEnd": 32})

    def test_telling_rows(self):
        cases = [
            ("mcAlifSnd", {1: 65, 2: 196, 30: 4164, 31: 4434, 32: 4691}, {"alphaEnd"}),
            ("btnDamma", {1: 123, 30: 5882, 31: 6062}, None),
            ("btnDammaZabarZairMix", {1: 153, 30: 6162, 31: 6342}, None),
            ("sndDammaZabarZairExcercise", {1: 153, 30: 6521, 31: 6701}, None),
            ("zabar_snd", {1: 138, 30: 6096, 31: 6274}, {"loopEnd"}),
            ("snd7exc", {1: 341, 2: 738, 3: 1113, 4: 2327, 5: 3586, 6: 4792}, {"loopEnd"}),
            ("voweli_snd", {1: 530, 2: 1048}, {"loopEnd"}),
            ("vowelu_snd", {1: 547, 2: 1019}, {"loopEnd"}),
            ("lesson4_snduu", {1: 572}, {"loopEnd"}),
        ]
        for name, ends, tags in cases:
            segs = segments(self.syms[name])
            with self.subTest(reel=name):
                for k, frame in ends.items():
                    self.assertEqual(segs[k - 1][2], frame)
                if tags:
                    self.assertEqual({s[3] for s in segs}, tags)
        for name in ("btnDamma", "btnDammaZabarZairMix", "sndDammaZabarZairExcercise"):
            tags = [s[3] for s in segments(self.syms[name])]
            self.assertEqual(tags, ["loopEnd"] * 30 + ["plainEnd"], name)
        self.assertEqual(self.syms["mcAlifSnd"]["actions"]["1"], ["stop", "stopSounds"])
        lengths = [e - s for _, s, e, _ in segments(self.syms["snd7exc"])]
        self.assertGreater(min(lengths[3:]), 3 * max(lengths[:3]))
        last = {n: s["frames"] for n, s in self.reels().items()}
        self.assertEqual(max(last, key=last.get), "sndAbIbUb")
        self.assertEqual(last["sndAbIbUb"], 7161)
        self.assertEqual(min(last, key=last.get), "lesson4_snduu")

    def children(self, owner, frame=None):
        sym = self.syms[owner]
        out = {}
        for p in sym.get("children", []):
            if frame is None or p.get("from", 1) <= frame <= p.get("to", sym.get("frames", 1)):
                out.setdefault(p.get("name"), p["symbol"])
        return out

    def test_every_page_reel_stands_on_one_page_with_a_button_per_segment(self):
        con = self.syms["mcCon"]
        self.assertEqual(con["frames"], 75)
        seen = {}
        for page in range(1, 76):
            kids = self.children("mcCon", page)
            reel = kids.get("mcSound1")
            if not reel:
                continue
            self.assertNotIn(reel, seen, f"{reel} on pages {seen.get(reel)} and {page}")
            seen[reel] = page
            n = len(segments(self.syms[reel]))
            reachable = set()
            for inst, sym in kids.items():
                if self.syms[sym].get("class") in ("auuclip", "lesson10_mc1", "lessson4", "m12", "mc_mataraye",
                                                   "lessson1", "lessson1_1"):
                    (box,) = self.children(sym).values()
                    # the control that turns a page's views is no card
                    reachable |= {int(b[3:]) for b, s in self.children(box).items()
                                  if self.syms[s]["kind"] == "button"}
                if inst == "m4matra":
                    tiles = self.children(self.children(sym)["mcRandomAlim"])
                    reachable |= set(range(1, len(tiles) + 1))
            with self.subTest(page=page, reel=reel):
                self.assertEqual(reachable, set(range(1, n + 1)))
        self.assertEqual(len(seen), 66)
        self.assertNotIn("mcAlifSnd", seen)
        self.assertEqual(self.children("Lectern", 12)["mcAlifBaTaSnd"], "mcAlifSnd")

    def test_the_drills_and_the_exercise(self):
        labels = self.syms["mcCon"]["labels"]
        game = labels["_1_2"]
        m4 = self.children("mcCon", game)["m4"]
        tiles = self.children(self.children(m4)["mcRandomAlim"])
        self.assertEqual(len(tiles), 30)
        tile = self.syms[next(iter(tiles.values()))]
        self.assertEqual(tile["frames"], 30)
        matraPage = next(p for p in range(1, 76) if self.children("mcCon", p).get("mcSound1") == "mcSndMatra")
        m4matra = self.children("mcCon", matraPage)["m4matra"]
        self.assertEqual(len(self.children(self.children(m4matra)["mcRandomAlim"])), 13)
        self.assertIn("Excercise", self.doc["sounds"])
        self.assertTrue(any("excercise" in self.children("mcCon", p) for p in range(3, 75)))

    def test_index_buttons_find_their_labels(self):
        labels = self.syms["mcCon"]["labels"]
        index = self.children("mcCon", 1)
        self.assertIn("mcMask", index)
        buttons = self.children(self.children(index["clip"])["mcBtnCon"])
        self.assertGreater(len(buttons), 10)
        for name, sym in buttons.items():
            self.assertTrue(name.startswith("btn_"), name)
            self.assertIn("_" + name[4:], labels)
            self.assertEqual(self.syms[sym]["kind"], "button")
        self.assertEqual(labels["_1_2"], 4)

    def test_main_timeline_and_last_page(self):
        root = self.syms["Lectern"]
        self.assertEqual(root["labels"], {"play": 2, "main": 12})
        start, reader = self.children("Lectern", 2), self.children("Lectern", 12)
        for name in ("btnPlay", "btnBlank", "txtStatus", "btnClose"):
            self.assertIn(name, start)
        for name in ("mcCon", "btnPrev", "btnNext", "btnBack", "btnPause", "btnHelp", "btnPage", "mcLoop",
                     "txtPage", "mcPageDialog", "mcAlifBaTaSnd", "btnClose"):
            self.assertIn(name, reader)
        self.assertEqual(self.syms[start["btnClose"]]["class"], "CloseClip")
        self.assertTrue(self.syms[start["txtStatus"]].get("multiline"))
        dialog = self.children("mcPageDialog")
        self.assertEqual(self.syms[dialog["txtPage"]]["restrict"], "0-9")
        self.assertTrue(self.syms[dialog["txtPage"]]["input"])
        last = [p for p in self.syms["mcCon"]["children"] if p.get("from") == 75]
        names = {p.get("name"): p for p in last}
        self.assertIn("btnPaypal", names)
        self.assertEqual(names["mcPopup"]["symbol"], "mcPaypal")
        self.assertEqual(names["mcPopup"].get("visible"), False)
        values = [self.syms[self.children("mcPaypal")[f"rb{i}"]]["props"]["value"] for i in range(1, 7)]
        self.assertEqual(len(set(values)), 6)
        self.assertIn("10 USD", values)

    def test_files_of_the_bundle(self):
        for sound in self.doc["sounds"].values():
            path = self.out / sound["file"]
            self.assertTrue(path.is_file(), path)
            self.assertGreater(sound["ms"], 0)
        families = {f["family"] for f in self.doc["fonts"]}
        self.assertEqual(families, {"Amiri", "Amiri Quran", "Andika", "Scheherazade"})
        self.assertTrue((self.out / "self_advert" / "app_list.xml").is_file())
        text = json.loads((self.out / "library.json").read_text(encoding="utf-8"))
        self.assertEqual(text["root"], "Lectern")

    def assertTimingIsTheVoices(self, entry, ms):
        def plain(ipa):  # one letter per phoneme: no length, no doubling
            segments = pronounce._segments(pronounce.normalise(ipa).replace("ː", ""))
            return "".join(s for k, s in enumerate(segments) if k == 0 or segments[k - 1] != s)
        ends = [n for _, start, end in entry["timing"] for n in (start, end)]
        self.assertEqual(ends, sorted(ends))
        self.assertGreaterEqual(ends[0], 0)
        self.assertLessEqual(ends[-1], ms)
        # the release after a resting qalqalah letter is the builder's, not the voice's phoneme
        said = plain("".join(p for p, _, _ in entry["timing"] if p != rules.ECHO))
        heard = plain(entry["phonemes"])
        # a glottal stop that ends a recording is silent, so it has no span
        self.assertIn(heard, (said, said + "ʔ"))

    def test_voice_json_says_what_every_recording_is(self):
        voice = json.loads((self.out / "sounds" / "voice.json").read_text(encoding="utf-8"))
        files = {Path(sound["file"]).name for sound in self.doc["sounds"].values()}
        ms = {Path(sound["file"]).name: sound["ms"] for sound in self.doc["sounds"].values()}
        self.assertEqual(set(voice), files)
        for name, entry in voice.items():
            with self.subTest(recording=name):
                self.assertEqual(set(entry), {"shown", "spoken", "phonemes", "tr", "from", "awaiting", "timing"})
                self.assertEqual(entry["from"], "voice")  # the real content places no recordings
                self.assertTimingIsTheVoices(entry, ms[name])
                if not entry["awaiting"]:
                    self.assertTrue(entry["phonemes"])
        self.assertEqual(voice["sndAllama_10.opus"]["tr"], "thumma")
        self.assertEqual(voice["sndAllama_10.opus"]["phonemes"], "θumma")
        waiting = sorted(n for n, e in voice.items() if e["awaiting"])
        # idgham into yā and wāw: the voice has no nasal yā or wāw; a madd across two words
        # written with the wavy line, and a mīm merged into a mīm across words, whose holds
        # the voice's phonemes do not yet line up with
        self.assertEqual(waiting, [f"mcIdggham1_{k}.opus" for k in (1, 4, 5, 8, 9)]
                         + ["sndAayatina_6.opus", "sndIshaqa_2.opus"])


if __name__ == "__main__":
    unittest.main()
