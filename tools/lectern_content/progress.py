"""A progress line for long work: count, total and time left. On a terminal it is one line that
updates in place; in a log (CI, a build tool's captured output) it is a few lines, one per
quarter, so the log stays short."""

import sys
import time


class Progress:
    def __init__(self, what, stream=None, clock=time.monotonic, minInterval=0.2):
        self._what = what
        self._stream = stream or sys.stderr
        self._clock = clock
        self._tty = bool(getattr(self._stream, "isatty", lambda: False)())
        self._minInterval = minInterval
        self._total = 0
        self._start = 0.0
        self._lastShown = None
        self._nextQuarter = 1

    @property
    def started(self):
        return self._total > 0

    def start(self, total):
        self._total = total
        self._start = self._clock()
        self._lastShown = None
        self._nextQuarter = 1

    def _line(self, done):
        line = f"{self._what}: {done}/{self._total}"
        elapsed = self._clock() - self._start
        if 0 < done < self._total:
            left = elapsed / done * (self._total - done)
            line += f", about {_duration(left)} left"
        elif done == self._total:
            line += f", done in {_duration(elapsed)}"
        return line

    def step(self, done):
        """Called after each piece of work with the count finished so far."""
        if self._total == 0:
            return
        if self._tty:
            now = self._clock()
            if done < self._total and self._lastShown is not None and now - self._lastShown < self._minInterval:
                return
            self._lastShown = now
            self._stream.write("\r\x1b[K" + self._line(done) + ("\n" if done == self._total else ""))
            self._stream.flush()
        elif done * 4 >= self._nextQuarter * self._total:
            while done * 4 >= self._nextQuarter * self._total:
                self._nextQuarter += 1
            self._stream.write(self._line(done) + "\n")
            self._stream.flush()

    def abandon(self):
        """Ends an updating line so that an error message starts on a line of its own."""
        if self._tty and self._lastShown is not None:
            self._stream.write("\n")
            self._stream.flush()


def _duration(seconds):
    seconds = int(round(seconds))
    if seconds < 60:
        return f"{seconds} s"
    return f"{seconds // 60} min {seconds % 60:02d} s"
