"""The voice read through libespeak-ng itself, on the build machine: its samples and, for every
phoneme, the sample it starts at. The library is loaded with ctypes, so nothing is compiled and
nothing built for a target ever runs here."""

import array
import atexit
import ctypes
import json
import os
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


class _Server:
    """A helper process that has loaded Python and ctypes once and forks a fresh child for each
    text: the child starts the library from nothing, as a new process would, at a fraction of
    the cost of starting Python again."""

    def __init__(self):
        # this file also runs as the helper itself, where the package is not imported
        from .toolenv import toolEnvironment

        self._process = subprocess.Popen([sys.executable, __file__, "--serve"], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True, encoding="utf-8",
                                         env=toolEnvironment())
        atexit.register(self.close)

    def close(self):
        if self._process.poll() is None:
            self._process.stdin.close()  # the helper ends at the end of its input
            self._process.wait()
        self._process.stdout.close()

    def ask(self, request):
        self._process.stdin.write(json.dumps(request, ensure_ascii=False) + "\n")
        self._process.stdin.flush()
        reply = self._process.stdout.readline()
        if not reply:
            raise RuntimeError("the voice's helper process stopped")
        return json.loads(reply)


_servers = threading.local()


def say(name, wordsPerMinute, text, wavPath):
    """Reads text and writes the samples to wavPath (16-bit mono); returns the Spoken. The library
    carries state from one text to the next (the same text read twice in one process gives
    other samples), so each text is read by a process of its own: that keeps a recording the
    same from build to build."""
    if not hasattr(_servers, "server"):
        _servers.server = _Server()
    info = _servers.server.ask([name, str(wordsPerMinute), text, str(wavPath)])
    if "error" in info:
        raise RuntimeError(info["error"])
    with wave.open(str(wavPath), "rb") as w:
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        samples.byteswap()
    return Spoken(info["rate"], samples, [Segment(*s) for s in info["segments"]])


def _read(name, wordsPerMinute, text, wavPath):
    spoken = Voice(name, wordsPerMinute).say(text)
    samples = spoken.samples
    if sys.byteorder != "little":
        samples = array.array("h", samples)
        samples.byteswap()
    with wave.open(wavPath, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(spoken.rate)
        w.writeframes(samples.tobytes())
    return {"rate": spoken.rate, "segments": [[s.phoneme, s.start, s.end] for s in spoken.segments]}


def _serve():
    for line in sys.stdin:
        request = json.loads(line)
        result = request[3] + ".json"
        pid = os.fork()
        if pid == 0:
            try:
                reply = _read(*request)
            except Exception as e:  # noqa: BLE001 - whatever fails is told to the builder
                reply = {"error": str(e) or type(e).__name__}
            with open(result, "w", encoding="utf-8") as f:
                json.dump(reply, f, ensure_ascii=False)
            os._exit(0)
        os.waitpid(pid, 0)
        try:
            with open(result, encoding="utf-8") as f:
                reply = f.read()
            os.unlink(result)
        except OSError:
            reply = json.dumps({"error": "the voice stopped without an answer"})
        sys.stdout.write(reply.replace("\n", " ") + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    _serve()
