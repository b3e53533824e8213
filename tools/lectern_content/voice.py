"""The voice read through libespeak-ng itself, on the build machine: its samples and, for every
phoneme, the sample it starts at. The library is loaded with ctypes, so nothing is compiled and
nothing built for a target ever runs here."""

import array
import ctypes
import json
import subprocess
import sys
import threading
import wave
from dataclasses import dataclass

LIBRARY = "libespeak-ng.so.1"
_SYNCHRONOUS = 2         # AUDIO_OUTPUT_SYNCHRONOUS: samples come to the callback, nothing plays
_PHONEME_EVENTS = 0x1    # espeakINITIALIZE_PHONEME_EVENTS
_PHONEME_IPA = 0x2       # espeakINITIALIZE_PHONEME_IPA: the events name phonemes in IPA
_RATE_PARAMETER = 1      # espeakRATE, words per minute
_POS_CHARACTER = 1
_CHARS_UTF8 = 1
_PHONEME_INPUT = 0x100   # espeakPHONEMES: [[...]] in a text is read as phonemes
_END_PAUSE = 0x1000      # espeakENDPAUSE: the pause at the end, as the command line has it
_EVENT_END_OF_LIST = 0
_EVENT_PHONEME = 7


class _Id(ctypes.Union):
    _fields_ = [("number", ctypes.c_int), ("name", ctypes.c_char_p), ("string", ctypes.c_char * 8)]


class _Event(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("unique_identifier", ctypes.c_uint),
                ("text_position", ctypes.c_int), ("length", ctypes.c_int),
                ("audio_position", ctypes.c_int), ("sample", ctypes.c_int),
                ("user_data", ctypes.c_void_p), ("id", _Id)]


_Callback = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_short), ctypes.c_int,
                             ctypes.POINTER(_Event))


@dataclass
class Segment:
    phoneme: str   # IPA, as the voice names it (no length mark: length is the segment's own)
    start: int     # samples
    end: int


@dataclass
class Spoken:
    rate: int
    samples: array.array   # 16-bit mono
    segments: list         # of Segment, in order; pauses are the gaps between them


class Voice:
    """One loaded library. It keeps global state, so one text is read at a time."""

    def __init__(self, name, wordsPerMinute):
        try:
            self._lib = ctypes.CDLL(LIBRARY)
        except OSError:
            raise RuntimeError(f"the library {LIBRARY} (espeak-ng) is not installed")
        self._lock = threading.Lock()
        self.rate = self._lib.espeak_Initialize(_SYNCHRONOUS, 0, None, _PHONEME_EVENTS | _PHONEME_IPA)
        if self.rate <= 0:
            raise RuntimeError("espeak-ng could not start")
        self._samples = array.array("h")
        self._events = []
        self._callback = _Callback(self._take)  # kept alive as long as the library may call it
        self._lib.espeak_SetSynthCallback(self._callback)
        if self._lib.espeak_SetVoiceByName(name.encode()) != 0:
            raise RuntimeError(f"espeak-ng has no voice {name}")
        self._lib.espeak_SetParameter(_RATE_PARAMETER, int(wordsPerMinute), 0)

    def _take(self, wav, count, events):
        if wav and count > 0:
            self._samples.frombytes(ctypes.string_at(wav, count * 2))
        k = 0
        while events[k].type != _EVENT_END_OF_LIST:
            e = events[k]
            if e.type == _EVENT_PHONEME:
                self._events.append((e.id.string.decode("utf-8", "replace"), e.sample))
            k += 1
        return 0

    def say(self, text):
        data = text.encode("utf-8")
        with self._lock:
            self._samples = array.array("h")
            self._events = []
            if self._lib.espeak_Synth(data, len(data) + 1, 0, _POS_CHARACTER, 0,
                                      _CHARS_UTF8 | _PHONEME_INPUT | _END_PAUSE,
                                      None, None) != 0:
                raise RuntimeError(f"espeak-ng could not read {text}")
            self._lib.espeak_Synchronize()
            samples, events = self._samples, self._events
        return Spoken(self.rate, samples, _segments(events, len(samples)))


def _segments(events, total):
    """Each phoneme runs to the next event; the voice's pause phonemes ('_', '_:' and the empty
    name) end the one before them and are left out."""
    out = []
    for k, (name, start) in enumerate(events):
        end = events[k + 1][1] if k + 1 < len(events) else total
        if name.strip("_:") and end > start:
            out.append(Segment(name, start, end))
    return out


def say(name, wordsPerMinute, text, wavPath):
    """Reads text in a process of its own and writes the samples to wavPath (16-bit mono); returns
    the Spoken. The library carries state from one text to the next (the same text read twice
    in one process gives other samples), so each text gets a fresh process: that keeps a
    recording the same from build to build."""
    done = subprocess.run([sys.executable, __file__, name, str(wordsPerMinute), text, str(wavPath)],
                          capture_output=True, text=True)
    if done.returncode != 0:
        lines = done.stderr.strip().splitlines()
        raise RuntimeError(lines[-1] if lines else f"the voice failed ({done.returncode})")
    info = json.loads(done.stdout)
    with wave.open(str(wavPath), "rb") as w:
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        samples.byteswap()
    return Spoken(info["rate"], samples, [Segment(*s) for s in info["segments"]])


def _main(argv):
    name, wordsPerMinute, text, wavPath = argv
    try:
        spoken = Voice(name, wordsPerMinute).say(text)
    except RuntimeError as e:
        sys.exit(str(e))
    samples = spoken.samples
    if sys.byteorder != "little":
        samples = array.array("h", samples)
        samples.byteswap()
    with wave.open(wavPath, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(spoken.rate)
        w.writeframes(samples.tobytes())
    json.dump({"rate": spoken.rate, "segments": [[s.phoneme, s.start, s.end] for s in spoken.segments]},
              sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    _main(sys.argv[1:])
