"""Words given to the voice in its own notation: the heavy vowel after ق خ غ ر, the velar nasal of
a noon hidden before ق ك, a stress on a long vowel; and the second formant that tells a heavy
vowel from a light one."""

import unittest

from support import CONTENT, TMP  # also puts tools/ on the path

from lectern_content import audio, formants, phonemic, pronounce, source, voice


class InTheVoicesNotation(unittest.TestCase):
    def test_words_rewritten(self):
        # spoken text, as the voice is given it
        cases = [
            ("كَتَبَ", "كَتَبَ"),                                     # nothing long, heavy or hidden
            ("هُوَ", "هُوَ"),
            ("بَابُ", "[[b,a:b'u]]"),                                 # an unstressed long vowel stressed
            ("قَالُو", "[[q'a.:l,u:]]"),
            ("رَبّ" + "\u0650", "[[R'a.b:i]]"),
            ("رِزْقَنْ", "[[R'izqa.n]]"),                             # rā with kasra stays light
            ("غَفُورُنْ", "[[Q'a.f,u:R,u.n]]"),                   # rā with damma is heavy
            ("مِنْ قَبْلُ", "[[m'iN]] [[q'a.blu]]"),                  # hidden before the next word
            ("مِنْ، قَبْلُ", "مِنْ، [[q'a.blu]]"),                     # ... not across a pause
            ("أَنكَ", "[[?'aNka]]"),
            ("أَنْتُمْ", "أَنْتُمْ"),                                   # hidden before t, at the voice's own place
            ("خَالِقُ، عَالِمُنْ", "[[X'a.:liq,u.]]، عَالِمُنْ"),
        ]
        rewritten = phonemic.rewrite([t for t, _ in cases], TMP / "notation")
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(rewritten[text], want)

    def test_a_stressed_long_vowel_is_said_longer(self):
        def lastVowelMs(text):
            spoken = voice.say(audio.VOICE, audio.SPEED, text, TMP / "stressed.wav")
            u = [s for s in spoken.segments if s.phoneme[0] in "aiu"][-2]
            return (u.end - u.start) * 1000 / spoken.rate
        plain = "يَقُولُونَ"
        stressed = phonemic.rewrite([plain], TMP / "notation")[plain]
        self.assertIn(",u:", stressed)
        self.assertGreater(lastVowelMs(stressed), 1.4 * lastVowelMs(plain))

    def test_the_check_hears_the_hidden_noon_as_a_noon(self):
        self.assertEqual(pronounce.normalise("mˈiŋ qˈa.blu"), "minqablu")


class SecondFormant(unittest.TestCase):
    def f2(self, text):
        spoken = voice.say(audio.VOICE, audio.SPEED, text, TMP / "f2.wav")
        vowel = [s for s in spoken.segments if s.phoneme[0] in "aiu"][-1]
        return formants.secondFormant(spoken.samples, spoken.rate, vowel.start, vowel.end)

    def test_heavy_letters_move_the_fatha_to_where_it_is_after_sad(self):
        sad = self.f2("صَ")
        self.assertLess(sad, 1250)
        for light in ("بَ", "قَ"):                        # the voice's plain reading of qaf is light
            with self.subTest(light=light):
                self.assertGreater(self.f2(light), 1300)
        for heavy in ("[[q'a.]]", "[[X'a.]]", "[[Q'a.]]", "[[R'a.]]"):
            with self.subTest(heavy=heavy):
                self.assertAlmostEqual(self.f2(heavy), sad, delta=60)

    def test_each_pair_of_the_heavy_letters_page_is_light_then_heavy(self):
        (page,) = [p for p in source.load(CONTENT).pages if p.title == "Heavy and light letters"]
        spoken = phonemic.rewrite([i.say for i in page.items], TMP / "notation")
        sad = self.f2("صَ")
        for item in page.items:
            said = voice.say(audio.VOICE, audio.SPEED, spoken[item.say], TMP / "pair.wav")
            light, heavy = [formants.secondFormant(said.samples, said.rate, s.start, s.end)
                            for s in said.segments if s.phoneme[0] == "a"]
            with self.subTest(item=item.ar):
                self.assertGreater(light, 1300)
                self.assertAlmostEqual(heavy, sad, delta=60)


if __name__ == "__main__":
    unittest.main()
