#!/usr/bin/env python3
"""Synthesises Gem Chase's two sound effects (our own work, no recorded material).

  chime.pcm  the pickup chime: two bright bell tones, headerless 8-bit unsigned mono PCM
             at 11025 samples per second (the run-time's own sound format)
  hit.wav    the hit: a falling buzz over a noise burst, an 8-bit mono WAV at 11025 Hz

Run from this folder: python3 make_sounds.py (writes both files next to it). The output
is deterministic: the noise comes from a fixed linear congruential generator.
"""
import math
import wave

RATE = 11025


def to_u8(samples):
    """Floats in -1..1 to unsigned 8-bit bytes (128 is silence)."""
    return bytes(max(0, min(255, int(round(128 + 127 * s)))) for s in samples)


def chime():
    out = []
    # E6 then B6, each a sine with a soft octave partial and a fast decay.
    for freq, length in ((1318.5, 0.09), (1975.5, 0.22)):
        n = int(RATE * length)
        for i in range(n):
            t = i / RATE
            env = math.exp(-t * 14) * min(1.0, i / 40)
            s = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
            out.append(0.7 * env * s / 1.3)
    return out


def hit():
    out = []
    seed = 12345
    n = int(RATE * 0.3)
    phase = 0.0
    for i in range(n):
        t = i / RATE
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = (seed >> 16) / 32767.5 - 1.0
        freq = 220 * math.exp(-t * 6)  # the buzz falls from 220 Hz
        phase += freq / RATE
        square = 1.0 if (phase % 1.0) < 0.5 else -1.0
        env = math.exp(-t * 9) * min(1.0, i / 20)
        out.append(env * (0.55 * square + 0.45 * noise) * 0.9)
    return out


def main():
    with open("chime.pcm", "wb") as f:
        f.write(to_u8(chime()))
    with wave.open("hit.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(to_u8(hit()))


if __name__ == "__main__":
    main()
