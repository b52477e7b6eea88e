#!/usr/bin/env python3
"""The offsets of a click train between two channels of a take, or tones' amplitudes in one.

click-offsets.py FILE CHANNEL OTHER SECONDS
    prints the largest offset (frames, OTHER's click less CHANNEL's) of the clicks in the first
    and in the last SECONDS of the file: "START END"
click-offsets.py --tones FILE CHANNEL FREQUENCY...
    prints each frequency's amplitude (full scale 1) in the channel's middle second (Goertzel)
Channels count from 1; sox reads the file.
"""
import array
import math
import subprocess
import sys


def channel(path, number):
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-", "remix",
                          str(number)], check=True, capture_output=True).stdout
    samples = array.array("h")
    samples.frombytes(raw)
    return samples


def rate_of(path):
    return int(float(subprocess.run(["soxi", "-r", path], check=True, capture_output=True,
                                    text=True).stdout))


def onsets(samples, threshold=8192, quiet=1000):
    """Where each click begins: a sample above the threshold after `quiet` frames below it."""
    found, last = [], -quiet
    for i, v in enumerate(samples):
        if abs(v) > threshold:
            if i - last >= quiet:
                found.append(i)
            last = i
    return found


def largest_offset(first, other, start, end):
    offsets = []
    for at in (a for a in first if start <= a < end):
        nearest = min(other, key=lambda b: abs(b - at), default=None)
        if nearest is not None:
            offsets.append(nearest - at)
    if not offsets:
        return "none"
    return str(max(offsets, key=abs))


def clicks(path, first, other, seconds):
    rate = rate_of(path)
    a, b = channel(path, first), channel(path, other)
    window = int(float(seconds) * rate)
    ca, cb = onsets(a), onsets(b)
    # The last half second may hold a click one channel has and the other cut.
    end = len(a) - rate // 2
    print(largest_offset(ca, cb, 0, window), largest_offset(ca, cb, end - window, end))


def tones(path, number, frequencies):
    rate = rate_of(path)
    samples = channel(path, number)
    middle = len(samples) // 2
    part = samples[max(0, middle - rate // 2):middle + rate // 2]
    levels = []
    for f in frequencies:
        w = 2 * math.pi * float(f) / rate
        coefficient, s1, s2 = 2 * math.cos(w), 0.0, 0.0
        for v in part:
            s1, s2 = v / 32768.0 + coefficient * s1 - s2, s1
        power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
        levels.append("%.4f" % (2 * math.sqrt(max(power, 0.0)) / len(part)))
    print(" ".join(levels))


if __name__ == "__main__":
    if sys.argv[1] == "--tones":
        tones(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        clicks(*sys.argv[1:5])
