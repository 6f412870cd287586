#!/usr/bin/python3
"""Feeds a PulseAudio pipe source with a 1 kHz sine at -20 dBFS peak (s16le, mono, 48 kHz).

The pipe source has no clock of its own, so the writer is the clock: one 10 ms chunk per tick
of an absolute monotonic schedule, written without blocking; a chunk the pipe cannot take is
dropped rather than sent later in a burst.
"""
import errno
import math
import os
import signal
import struct
import sys
import time

RATE = 48000
CHUNK = RATE // 100
PEAK = 32767 * 10 ** (-20 / 20)
# 48 samples per period: every chunk holds exactly ten periods, so one chunk repeats forever.
TONE = struct.pack("<%dh" % CHUNK, *(round(PEAK * math.sin(2 * math.pi * 1000 * n / RATE))
                                     for n in range(CHUNK)))


def main(path):
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
    period = 0.010
    deadline = time.monotonic()
    while True:
        try:
            os.write(fd, TONE)
        except OSError as failure:
            if failure.errno != errno.EAGAIN:
                raise
        deadline += period
        delay = deadline - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        else:
            deadline = time.monotonic()


if __name__ == "__main__":
    main(sys.argv[1])
