"""What the voice is handed for a shown text, the pronunciation check against the
transliteration, and the loudness and ends of the finished recordings."""

import unittest

from support import TMP  # also puts tools/ on the path

from lectern_content import arabic, audio, pronounce
from lectern_content.errors import ContentError, Where

F, D, K, SH, SU, T = "\u064e", "\u064f", "\u0650", "\u0651", "\u0652", "\u0640"


class SpokenText(unittest.TestCase):
    def test_shown_to_spoken(self):
        # shown, read in one breath, spoken
        cases = [
            ("ث" + D + "م" + F + SH, False, "ث" + D + "م" + SH + F),                   # shadda before its vowel
            ("تَ", False, "تَ" + T),                                                  # a lone syllable
            ("يِ", False, arabic.SHORT_YI),
            ("آمَنُوا", False, "ءَامَنُو"),                                            # madda; silent plural alif
            ("كًا", False, "كَنْ"),                                                   # tanween as said
            ("مَلِكٌ", False, "مَلِكُنْ"),
            ("حَق" + SH + "\u064c", False, "حَق" + SH + D + "نْ"),
            ("هُوَ", False, "هُ" + T + "وَ"),                                          # a glide stays a consonant
            ("ذُر" + SH + K + "ي" + SH + F + "ةٌ", False,
             "ذُر" + SH + K + T + "يْ" + T + "يَةُنْ"),
            ("هَمْزَةْ", False, "هَمْزَهْ"),                                           # pausal h
            ("اَلر" + SH + "َحِيمِ", False, "اَر" + SH + "َحِيمِ"),                    # sun letter
            ("اَلْحَقُّ", False, "اَلْحَقّ" + D),                                      # moon letter keeps its lam
            ("مِن مَّاءٍ", True, "مِمْ مَاءِنْ"),                                       # merging noon
            ("مِنْ مَاءٍ", False, "مِنْ، مَاءِنْ"),                                     # ... else a pause between words
            ("غَفُورٌ رَّحِيمٌ", True, "غَفُورُرْ رَحِيمُنْ"),
            ("مِنۢ بَعْدِ", True, "مِمْ بَعْدِ"),                                       # the small meem
            ("سَمِيعٌۢ بَصِيرٌ", True, "سَمِيعُمْ بَصِيرُنْ"),
            ("نُوحٌ ٱبْنَهُ", True, "نُوحُنِبْنَهُ"),                                   # the joining noon
            ("هٰذَا", False, "هَاذَا"),                                                # standing vowels spelt long
            ("بْ", False, "أَبْ"),                                                    # carrier vowel
        ]
        for shown, joined, spoken in cases:
            with self.subTest(shown=shown):
                self.assertEqual(arabic.spokenText(shown, joined), spoken)


class Transliteration(unittest.TestCase):
    def test_expected_phonemes(self):
        cases = [("ba", "ba"), ("thumma", "θumma"), ("ḥaqqun", "ħaqqun"), ("anā", "ʔanaː"),
                 ("ar-raḥīm", "ʔarraħiːm"), ("nūḥun-ibnahu", "nuːħunibnahu"), ("khawfun", "χaufun"),
                 ("quwwatun", "quwwatun"), ("ṣād ẓā", "s̪aːdðaː"), ("yaʾibu", "jaʔibu"), ("shayʾin", "ʃaiʔin")]
        for tr, want in cases:
            with self.subTest(tr=tr):
                self.assertEqual(pronounce.expected(tr), want)

    def test_the_voice_is_normalised_not_flattened(self):
        cases = [("ħˈaqː", "ħaqq"), ("t̪ˈa.ːʔ mˈarbuːt̪ˌa.h", "t̪aːʔmarbuːt̪ah"), ("kˈaan", "kaːn"),
                 ("jˈiː", "jiː"), ("dʒˈiːm", "dʒiːm")]
        for ipa, want in cases:
            with self.subTest(ipa=ipa):
                self.assertEqual(pronounce.normalise(ipa), want)


def said(shown, spoken, tr, awaiting=False, recording=False):
    return pronounce.Said("r:_1", shown, spoken, tr, awaiting, Where("f.toml", page=9, item=3), recording)


class Check(unittest.TestCase):
    # The slips of the voice the rules mend: the text as stored is heard wrong, the spoken text
    # right. (shown, read in one breath, transliteration)
    SLIPS = [
        ("ث" + D + "م" + F + SH, False, "thumma"),
        ("مُحَم" + F + SH + "دٌ", False, "muḥammadun"),
        ("عَل" + F + SH + "مَ", False, "ʿallama"),
        ("حَق" + "\u064c" + SH, False, "ḥaqqun"),
        ("مِن مَّاءٍ", True, "mim-māʾin"),
        ("اَلر" + F + SH + "حِيمِ", False, "ar-raḥīmi"),
        ("تَ", False, "ta"),
        ("آمَنُوا", False, "āmanū"), ("قَالُوا", False, "qālū"), ("كَانُوا", False, "kānū"),
        ("اُعْبُدُوا", False, "uʿbudū"), ("آيَاتِنَا", False, "āyātinā"), ("يِ", False, "yi"),
        ("كًا", False, "kan"), ("وًا", False, "wan"), ("يًا", False, "yan"), ("وٌ", False, "wun"),
        ("مَلِكٌ", False, "malikun"), ("هُوَ", False, "huwa"), ("هِيَ", False, "hiya"),
        ("هَمْزَةْ", False, "hamzah"), ("تَا مَرْبُوطَةْ", False, "tā marbūṭah"),
    ]

    def test_the_check_catches_each_slip_and_passes_its_mend(self):
        for shown, joined, tr in self.SLIPS:
            with self.subTest(shown=shown):
                with self.assertRaises(ContentError) as caught:
                    pronounce.check([said(shown, shown, tr)], TMP / "ipa")
                self.assertIn(f"shown {shown}, spoken {shown}, heard ", caught.exception.line())
                mended = arabic.spokenText(shown, joined)
                self.assertEqual(pronounce.check([said(shown, mended, tr)], TMP / "ipa"), [])

    def test_a_mismatch_is_one_line_with_everything_a_maker_needs(self):
        with self.assertRaises(ContentError) as caught:
            pronounce.check([said("ثُمَّ", "ثُمَّ", "thumma")], TMP / "ipa")
        self.assertEqual(caught.exception.line(),
                         "f.toml: page 9: item 3: the voice does not say what the page teaches: "
                         "shown ثُمَّ, spoken ثُمَّ, heard θumm, expected θumma")

    def test_awaiting_and_recorded_items(self):
        waits = said("ثُمَّ", "ثُمَّ", "thumma", awaiting=True)
        recorded = said("ثُمَّ", "ثُمَّ", "thumma", recording=True)
        self.assertEqual(pronounce.check([waits, recorded], TMP / "ipa"), [waits])
        report = pronounce.awaitingReport([waits])
        self.assertEqual(report, ["awaiting a recorded reading: 1 items (the voice reads them meanwhile)",
                                  "  f.toml: page 9: item 3: ثُمَّ (thumma), the voice says θumm for θumma"])
        self.assertEqual(pronounce.voiceEntry(recorded)["from"], "recording")
        self.assertFalse(pronounce.voiceEntry(recorded)["awaiting"])
        self.assertTrue(pronounce.voiceEntry(waits)["awaiting"])

    def test_the_voice_is_asked_once(self):
        cache = pronounce.IpaCache(TMP / "ipa-once")
        cache.lookUp(["بَ"])
        cache.save()
        again = pronounce.IpaCache(TMP / "ipa-once")
        self.assertEqual(again.entries, {"بَ": "bˈa"})
        again.lookUp(["بَ"])
        self.assertFalse(again.dirty)


class Levels(unittest.TestCase):
    def rec(self, name, rms, peak=-6.0, tail=-60.0):
        return audio.Recording(name, None, 500, True, {"rms": rms, "peak": peak, "tail": tail})

    def test_faults_of_the_finished_files(self):
        job = audio.Job("r:_1", "", Where("f.toml", page=9, item=3))
        cases = [
            ([self.rec("r:_1", -20.0), self.rec("r:_2", -21.5)], None),
            ([self.rec("r:_1", -20.0, peak=0.0)], "recording r:_1 clips"),
            ([self.rec("r:_1", -20.0, peak=-6.0, tail=-34.0)], None),               # 4 % of the peak
            ([self.rec("r:_1", -20.0, peak=-6.0, tail=-20.0)], "ends with a click: its last 5 ms reach 20 %"),
            ([self.rec("r:_1", -17.5), self.rec("r:_2", -20.0)], "r:_1 is 2.5 dB louder than r:_2"),
        ]
        for recs, fault in cases:
            with self.subTest(fault=fault):
                if fault is None:
                    self.assertIsNotNone(audio.checkLevels(recs, [job] * len(recs)))
                else:
                    with self.assertRaisesRegex(ContentError, fault):
                        audio.checkLevels(recs, [job] * len(recs))

    def test_a_loud_recording_that_stops_dead_is_levelled_and_faded(self):
        import subprocess
        folder = TMP / "loud"
        folder.mkdir(exist_ok=True)
        wav = folder / "_1.wav"
        # a square wave at full scale that stops abruptly
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", str(wav), "synth", "0.8", "square", "220",
                        "vol", "0.99"], check=True)
        (rec,) = audio.produceAll([audio.Job("t:_1", "", Where("t"), wav)], TMP / "loud-cache")
        self.assertAlmostEqual(rec.level["rms"], audio.TARGET_RMS_DB, delta=1.0)
        self.assertLess(rec.level["tail"] - rec.level["peak"], -26)
        self.assertLess(rec.level["peak"], audio.CLIP_DB)


if __name__ == "__main__":
    unittest.main()
