"""The length rules found from a shown text, placed on the voice's timing, held by the builder
and checked by the build."""

import array
import math
import unittest

from support import TMP  # also puts tools/ on the path

from lectern_content import audio, hold, pronounce, rules, timing, voice
from lectern_content.errors import ContentError, Where
from lectern_content.rules import DOUBLED, ECHO, GHUNNAH, LAZIM, LONG, MUTTASIL, QALQALAH


class RulesOfTheShownText(unittest.TestCase):
    def test_rules_found(self):
        # shown, read in one breath, the rules with their letters
        cases = [
            ("يَقُولُونَ", False, [(LONG, "قُو"), (LONG, "لُو")]),
            ("آبَاءَ", False, [(LONG, "آ"), (MUTTASIL, "بَا")]),
            ("اَلضَّالِّينَ", False, [(DOUBLED, "ضَّ"), (LAZIM, "ضَّا"), (DOUBLED, "لِّ"), (LONG, "لِّي")]),
            ("اَلرَّحْمٰنِ", False, [(DOUBLED, "رَّ"), (LONG, "مٰ")]),
            ("إِنَّ", False, [(GHUNNAH, "نَّ")]),
            ("أَنْتُمْ", False, [(GHUNNAH, "نْ")]),                                     # ikhfa
            ("مِنْ عِلْمٍ", True, []),                                                 # clear before a throat letter
            ("سَمِيعٌۢ بَصِيرٌ", True, [(LONG, "مِي"), (GHUNNAH, "عٌۢ"), (LONG, "صِي")]),  # iqlab
            ("سَمِيعٌۢ بَصِيرٌ", False, [(LONG, "مِي"), (LONG, "صِي")]),                  # ... only in one breath
            ("مَن يَقُولُ", True, [(GHUNNAH, "يَ"), (LONG, "قُو")]),                       # idgham: on the letter merged into
            ("مِن نُّورٍ", True, [(GHUNNAH, "نُّ"), (LONG, "نُّو")]),
            ("خَيْرًا يَرَهُ", True, [(GHUNNAH, "يَ")]),
            ("دُنْيَا", False, [(LONG, "يَا")]),                                          # clear inside a word
            ("غَفُورٌ رَّحِيمٌ", True, [(LONG, "فُو"), (DOUBLED, "رَّ"), (LONG, "حِي")]),   # merged without a hum
            ("الٓمٓ", False, [(LAZIM, "لٓ"), (LAZIM, "مٓ")]),                            # letters read by name
            ("طه", False, [(LONG, "ط"), (LONG, "ه")]),
            ("أَبْ", False, [(QALQALAH, "بْ")]),
            ("يَجْعَلُ", False, [(QALQALAH, "جْ")]),
        ]
        for shown, joined, want in cases:
            with self.subTest(shown=shown, joined=joined):
                found, _ = rules.find(shown, joined)
                self.assertEqual([(r.kind, r.letter) for r in found], want)

    def test_rules_placed_on_the_voices_phonemes(self):
        # shown, read in one breath, the voice's timing, the spans each rule is measured on
        cases = [
            ("يَقُولُونَ", False, [["j", 0, 96], ["a", 96, 202], ["q", 202, 222], ["u", 222, 590], ["l", 590, 657],
                                  ["u", 657, 781], ["n", 781, 924], ["a", 924, 1051]], [[3], [5]]),
            ("إِنَّ", False, [["ʔ", 0, 5], ["i", 5, 182], ["n", 182, 304], ["n", 304, 337]], [[2, 3]]),
            # the nasal at the voice's place, a diphthong's two vowels, a doubled stop as one span
            ("مِن قَبْلُ", True, [["m", 0, 90], ["i", 90, 200], ["ŋ", 200, 600], ["q", 600, 620],
                                 ["a", 620, 700], ["b", 700, 760], ["l", 760, 820], ["u", 820, 900]], [[2], [5]]),
            ("الٓمٓ", False, [["ʔ", 0, 5], ["a", 5, 133], ["l", 133, 205], ["i", 205, 272], ["f", 272, 370],
                             ["l", 370, 436], ["a", 436, 584], ["m", 584, 669], ["m", 669, 822], ["i", 822, 1252],
                             ["m", 1252, 1418]], [[6], [9]]),
            ("حَقٌّ", False, [["ħ", 3, 193], ["a", 193, 512], ["q", 512, 550], ["u", 550, 699], ["n", 699, 800]],
             [[2]]),
        ]
        for shown, joined, spans, want in cases:
            with self.subTest(shown=shown):
                placed = rules.place(*rules.find(shown, joined), spans)
                self.assertEqual([p.spans for p in placed], want)
                self.assertEqual(placed[0].ms, sum(spans[k][2] - spans[k][1] for k in want[0]))


def said(shown, awaiting=False, recording=False, joined=False):
    return pronounce.Said("r:_1", shown, shown, "", awaiting, Where("f.toml", page=9, item=3), recording,
                          joined=joined)


def rec(spans, levels=None, ms=None):
    end = spans[-1][2] + 100 if spans else 500
    ms = end if ms is None else ms
    return audio.Recording("r:_1", None, end, True, {"rms": -20.0, "peak": -3.0, "tail": -70.0, "ms": ms},
                           spans, levels or [[-18.0, -20.0]] * len(spans))


# Short vowels of 150 ms and a single q of 20 ms, to measure against.
YARDSTICK = (said("بَتَثَ قَ"), rec([["b", 0, 50], ["a", 50, 200], ["t", 200, 250], ["a", 250, 400], ["θ", 400, 450],
                                   ["a", 450, 600], ["q", 600, 620], ["a", 620, 770]]))


def yaqulu(second):
    return [["j", 0, 96], ["a", 96, 202], ["q", 202, 222], ["u", 222, 590], ["l", 590, 657], ["u", 657, 657 + second],
            ["n", 657 + second, 780 + second], ["a", 780 + second, 900 + second]]


class TheBuildsCheck(unittest.TestCase):
    def check(self, *pairs):
        pairs = [YARDSTICK, *pairs]
        return rules.check([s for s, _ in pairs], [r for _, r in pairs])

    def test_held_long_enough_passes(self):
        measured, short, single = self.check((said("يَقُولُونَ"), rec(yaqulu(300))))
        self.assertEqual(short, 150)
        self.assertEqual(single["q"], 20)
        self.assertEqual([p.ms for p in measured[1].placed], [368, 300])

    def test_faults(self):
        silent = [[-18.0, -20.0]] * 5 + [[-40.0, -90.0]] + [[-18.0, -20.0]] * 2
        cases = [
            ((said("يَقُولُونَ"), rec(yaqulu(124))),
             "f.toml: page 9: item 3: the voice does not hold what the page teaches: long vowel of لُو in "
             "يَقُولُونَ: 124 ms, 0.83x the voice's short vowel (150 ms), at least 1.6x"),
            ((said("يَقُولُونَ"), rec(yaqulu(300), silent)),
             "long vowel of لُو in يَقُولُونَ: the held u is not voiced in the decoded file (-40.0 dB, its "
             "quietest 25 ms -90.0 dB, the recording -20.0 dB)"),
            ((said("يَقُولُونَ"), rec(yaqulu(300), ms=700)), "recording r:_1 is 700 ms long decoded, but the builder made"),
            ((said("حَقٌّ"), rec([["ħ", 3, 193], ["a", 193, 343], ["q", 343, 368], ["u", 368, 518], ["n", 518, 600]])),
             "doubled of قٌّ in حَقٌّ: 25 ms, 1.25x the same consonant undoubled (20 ms), at least 1.5x"),
            ((said("إِنَّ"), rec([["ʔ", 0, 5], ["i", 5, 182], ["n", 182, 304], ["n", 304, 337]])),
             "ghunnah of نَّ in إِنَّ: 155 ms, 1.03x the voice's short vowel (150 ms), at least 2.5x"),
            ((said("الٓمٓ"), rec([["ʔ", 0, 5], ["a", 5, 133], ["l", 133, 205], ["i", 205, 272], ["f", 272, 370],
                                 ["l", 370, 436], ["a", 436, 584], ["m", 584, 669], ["m", 669, 822],
                                 ["i", 822, 1600], ["m", 1600, 1700]])),
             "madd lazim of لٓ in الٓمٓ: 148 ms, 0.99x the voice's short vowel (150 ms), at least 5.0x"),
        ]
        for pair, fault in cases:
            with self.subTest(fault=fault):
                with self.assertRaises(ContentError) as caught:
                    self.check(pair)
                self.assertIn(fault, caught.exception.line())

    def test_a_resting_qalqalah_letter_is_released(self):
        ab = [["ʔ", 0, 5], ["a", 5, 223], ["b", 223, 310]]
        self.check((said("أَبْ"), rec(ab + [[ECHO, 310, 370]])))
        cases = [(ab, "qalqalah of بْ in أَبْ: the stop is not released"),
                 (ab + [[ECHO, 310, 320]], "its release is 10 ms at -18.0 dB, the recording -20.0 dB; it needs 30 ms")]
        for spans, fault in cases:
            with self.subTest(fault=fault):
                with self.assertRaisesRegex(ContentError, fault):
                    self.check((said("أَبْ"), rec(spans)))
        quiet = [[-18.0, -20.0]] * 3 + [[-45.0, -50.0]]
        with self.assertRaisesRegex(ContentError, "its release is 60 ms at -45.0 dB"):
            self.check((said("أَبْ"), rec(ab + [[ECHO, 310, 370]], quiet)))

    def test_a_ghunnah_is_a_nasal(self):
        # idgham into yā: the merged letter held long, but the voice's yā is no nasal
        held = [["m", 0, 80], ["a", 80, 200], ["j", 200, 650], ["a", 650, 760], ["q", 760, 780], ["u", 780, 1100],
                ["l", 1100, 1180], ["u", 1180, 1300]]
        fault = "ghunnah of يَ in مَن يَقُولُ: the voice holds j, not a nasal (it has no nasal j)"
        with self.assertRaises(ContentError) as caught:
            self.check((said("مَن يَقُولُ", joined=True), rec(held)))
        self.assertIn(fault, caught.exception.line())
        waits = said("مَن يَقُولُ", awaiting=True, joined=True)
        self.check((waits, rec(held)))
        self.assertEqual(waits.reason, "ghunnah of يَ: the voice holds j, not a nasal (it has no nasal j)")

    def test_awaiting_and_recorded_readings_are_never_refused(self):
        short = rec(yaqulu(124))
        self.check((said("يَقُولُونَ", awaiting=True), short))
        human = audio.Recording("r:_1", None, 900, True, {"rms": -20.0, "peak": -3.0, "tail": -70.0})
        measured, _, _ = self.check((said("يَقُولُونَ", recording=True), human))
        self.assertEqual(len(measured), 1)  # the yardstick alone


def periodic(seconds, hz=100.0, rate=22050):
    """A voice-like tone: a fundamental and two harmonics."""
    n = int(seconds * rate)
    return array.array("h", (int(8000 * (math.sin(2 * math.pi * hz * k / rate) + 0.5 * math.sin(4 * math.pi * hz * k / rate)
                                         + 0.25 * math.sin(6 * math.pi * hz * k / rate))) for k in range(n)))


def windowsDb(samples, start, end, size):
    import audioop
    data = samples[start:end].tobytes()
    return [20 * math.log10(audioop.rms(data[k:k + 2 * size], 2) / 32768) for k in range(0, len(data) - 2 * size + 1, 2 * size)]


class Holding(unittest.TestCase):
    def test_the_period_of_a_voiced_sound(self):
        for hz in (80.0, 100.0, 125.0):
            with self.subTest(hz=hz):
                self.assertAlmostEqual(hold.period(periodic(0.3, hz), 0, 6615, 22050), 22050 / hz, delta=2)

    def test_a_stretch_holds_the_sound_steady_and_without_clicks(self):
        x = periodic(0.3)
        p = hold.period(x, 0, len(x), 22050)
        y, added = hold.stretch(x, 0, len(x), 4410, p)
        self.assertGreaterEqual(added, 4410)
        self.assertLess(added, 4410 + p)
        self.assertEqual(len(y), len(x) + added)
        levels = windowsDb(y, 0, len(y), 551)  # 25 ms windows
        self.assertLess(max(levels) - min(levels), 0.5)
        jump = max(abs(a - b) for a, b in zip(x, x[1:]))
        self.assertLessEqual(max(abs(a - b) for a, b in zip(y, y[1:])), 1.05 * jump)

    def test_a_stop_is_held_by_its_closure(self):
        x = periodic(0.1)
        y, added = hold.closure(x, 1000, 500)
        self.assertEqual((added, len(y)), (500, len(x) + 500))
        self.assertEqual(set(y[1000:1500]), {0})
        self.assertEqual(y[1500:], x[1000:])

    def test_the_voice_holds_what_the_text_asks(self):
        # shown, spoken, the rules' bars in the voice's short vowel (doubled: in the undoubled one)
        cases = [("يَقُولُونَ", "يَقُولُونَ", [1.6, 1.6]), ("إِنَّ", "إِنَّ", [2.5]),
                 ("حَقٌّ", "حَقّ" + "\u064f" + "نْ", [1.5])]
        for shown, spoken, bars in cases:
            with self.subTest(shown=shown):
                raw = voice.say(audio.VOICE, audio.SPEED, spoken, TMP / "held.wav")
                held = timing.toMs(timing.shaped(hold.holdAll(raw, shown, False)))
                placed = rules.place(*rules.find(shown, False), held)
                for p, bar in zip(placed, bars):
                    base = hold.UNDOUBLED_MS[p.rule.sound] if p.rule.kind == DOUBLED else hold.SHORT_MS
                    self.assertGreaterEqual(p.ms, bar * base, p.rule)

    def test_the_voice_releases_a_resting_qalqalah_letter(self):
        for shown in ("أَبْ", "يَجْعَلُ"):
            with self.subTest(shown=shown):
                raw = voice.say(audio.VOICE, audio.SPEED, shown, TMP / "released.wav")
                held = timing.toMs(timing.shaped(hold.holdAll(raw, shown, False)))
                (p,) = [p for p in rules.place(*rules.find(shown, False), held) if p.rule.kind == QALQALAH]
                release = held[p.spans[-1] + 1]
                self.assertEqual(release[0], ECHO)
                self.assertGreaterEqual(release[2] - release[1], rules.ECHO_MS)


if __name__ == "__main__":
    unittest.main()
