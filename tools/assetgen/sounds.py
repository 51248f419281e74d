"""Synthesised sounds: interface click, dice rattle, chip sounds, the menu
music loop and the table ambience loop.

Everything is computed with numpy at 44.1 kHz and written as 16-bit PCM;
sox turns the CAF files out of WAV (linear PCM inside), lame encodes the MP3
files. Peaks are normalised well under full scale (MP3 encoding can lift a
peak by a fraction of a decibel), and the two loops are built on a circular
time line (every tail that runs past the end is folded back onto the start,
noise is shaped in the frequency domain of the whole loop), so the last
sample leads into the first without a step.
"""

import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100
EFFECT_PEAK_DB = -4.5
MP3_PEAK_DB = -5.5


def _db(v):
    return 10 ** (v / 20.0)


def _normalise(x, peak_db):
    m = np.max(np.abs(x))
    return x * (_db(peak_db) / m) if m > 0 else x


def _write_wav(path, x):
    """x: (n,) mono or (n, 2) stereo floats in -1..1."""
    x = np.asarray(x)
    if x.ndim == 1:
        x = x[:, None]
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(x.shape[1])
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def _t(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def _env(n, attack, decay):
    """Exponential percussive envelope: attack (s) then decay time constant (s)."""
    t = np.arange(n) / RATE
    a = np.minimum(1.0, t / max(attack, 1e-4))
    return a * np.exp(-np.maximum(0, t - attack) / decay)


def _fade(x, seconds):
    n = int(seconds * RATE)
    ramp = np.linspace(0, 1, n) ** 2
    x = x.copy()
    x[:n] *= ramp[:, None] if x.ndim == 2 else ramp
    x[-n:] *= ramp[::-1][:, None] if x.ndim == 2 else ramp[::-1]
    return x


def _bandpass_fft(x, lo, hi, circular=True):
    n = len(x)
    size = n if circular else 2 * n
    spec = np.fft.rfft(x, size)
    f = np.fft.rfftfreq(size, 1 / RATE)
    gain = 1 / (1 + (lo / np.maximum(f, 1)) ** 4) / (1 + (f / hi) ** 4)
    return np.fft.irfft(spec * gain, size)[:n]


def _knock(rng, freqs, decay, noise=0.3, dur=0.08):
    """A hard little impact: a few damped resonances plus a noise tick."""
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    out = np.zeros(n)
    for f in freqs:
        f = f * rng.uniform(0.97, 1.03)
        out += np.sin(2 * np.pi * f * t + rng.uniform(0, 6.28)) * np.exp(-t / (decay * rng.uniform(0.7, 1.3)))
    tick = rng.normal(0, 1, n) * np.exp(-t / 0.0025)
    out = out / len(freqs) + noise * _bandpass_fft(tick, 1500, 9000, circular=False)
    out *= np.minimum(1, t / 0.0004)
    return out


def _place(buf, snd, at, gain=1.0, circular=False):
    i = int(at * RATE)
    if circular:
        n = len(buf)
        i %= n
        done = 0
        while done < len(snd):
            take = min(len(snd) - done, n - i)
            buf[i:i + take] += snd[done:done + take] * gain
            done += take
            i = 0
        return
    end = min(len(buf), i + len(snd))
    if end > i:
        buf[i:end] += snd[:end - i] * gain


def click():
    rng = np.random.default_rng(1)
    n = int(0.045 * RATE)
    t = np.arange(n) / RATE
    ping = np.sin(2 * np.pi * 2400 * t) * np.exp(-t / 0.006) + 0.5 * np.sin(2 * np.pi * 3900 * t) * np.exp(-t / 0.003)
    tick = _bandpass_fft(rng.normal(0, 1, n) * np.exp(-t / 0.0015), 2000, 10000, circular=False)
    x = ping + 0.6 * tick
    x *= np.minimum(1, t / 0.0003)
    x[-int(0.004 * RATE):] *= np.linspace(1, 0, int(0.004 * RATE))
    return _normalise(x, EFFECT_PEAK_DB - 2)


def dice_roll():
    """Two dice rattling over the felt and knocking the rail."""
    rng = np.random.default_rng(7)
    dur = 0.8
    buf = np.zeros(int(dur * RATE))
    t = 0.01
    gap = 0.035
    amp = 1.0
    while t < dur - 0.1:
        for die in range(2):
            f0 = 2100 if die == 0 else 2600
            k = _knock(rng, [f0, f0 * 1.63, f0 * 2.41, 650], decay=0.012, noise=0.5)
            _place(buf, k, t + rng.uniform(0, 0.012), amp * rng.uniform(0.6, 1.0))
        t += gap * rng.uniform(0.7, 1.4)
        gap *= 1.12
        amp *= 0.88
    # felt rumble under the knocks
    n = len(buf)
    rumble = _bandpass_fft(rng.normal(0, 1, n), 120, 900, circular=False)
    rumble *= np.exp(-np.arange(n) / RATE / 0.25) * 0.25
    x = buf + rumble
    x[-int(0.02 * RATE):] *= np.linspace(1, 0, int(0.02 * RATE))
    return _normalise(x, EFFECT_PEAK_DB)


def _clink(rng, bright=1.0):
    return _knock(rng, [3150 * bright, 4720 * bright, 6900 * bright, 1450 * bright], decay=0.02,
                  noise=0.35, dur=0.12)


def chip_clinks():
    """Chips landing on a stack: three quick clinks."""
    rng = np.random.default_rng(3)
    buf = np.zeros(int(0.32 * RATE))
    for i, (at, g) in enumerate(((0.005, 1.0), (0.07, 0.75), (0.125, 0.55))):
        _place(buf, _clink(rng, 1 + 0.04 * i), at, g)
    buf[-int(0.01 * RATE):] *= np.linspace(1, 0, int(0.01 * RATE))
    return _normalise(buf, EFFECT_PEAK_DB)


def chip_drop():
    """One chip put down on the felt."""
    rng = np.random.default_rng(4)
    buf = np.zeros(int(0.22 * RATE))
    _place(buf, _knock(rng, [1900, 2900, 4300, 800], decay=0.015, noise=0.45, dur=0.15), 0.004, 1.0)
    _place(buf, _clink(rng, 1.08), 0.045, 0.35)
    buf[-int(0.01 * RATE):] *= np.linspace(1, 0, int(0.01 * RATE))
    return _normalise(buf, MP3_PEAK_DB)


def chips_collect():
    """A pile of chips raked in: a slide and a run of clicks."""
    rng = np.random.default_rng(5)
    n = int(0.5 * RATE)
    buf = np.zeros(n)
    t = np.arange(n) / RATE
    slide = _bandpass_fft(rng.normal(0, 1, n), 1500, 7000, circular=False)
    slide *= np.sin(np.pi * np.clip(t / 0.35, 0, 1)) ** 2 * 0.18
    buf += slide
    at = 0.02
    while at < 0.4:
        _place(buf, _clink(rng, rng.uniform(0.9, 1.15)), at, rng.uniform(0.4, 0.9))
        at += rng.uniform(0.025, 0.06)
    buf[-int(0.03 * RATE):] *= np.linspace(1, 0, int(0.03 * RATE))
    return _normalise(buf, MP3_PEAK_DB)


# --- the menu music -------------------------------------------------------------

BPM = 104
BEAT = 60.0 / BPM
# two bars per chord line of the loop; notes as MIDI numbers
CHORDS = [
    ("Cmaj9", 36, [52, 55, 59, 62]), ("Am9", 33, [48, 52, 55, 59]),
    ("Dm9", 38, [53, 57, 60, 64]), ("G13", 31, [53, 59, 64, 65]),
    ("Em7", 40, [50, 55, 59, 62]), ("A7b9", 33, [49, 55, 58, 61]),
    ("Dm7", 38, [53, 57, 60, 65]), ("G7", 31, [53, 59, 62, 65]),
]
MELODY = [  # (beat, midi, beats) over the eight bars
    (0, 76, 1.5), (1.5, 74, 0.5), (2, 71, 1), (3, 72, 1),
    (4, 72, 1.5), (5.5, 71, 0.5), (6, 69, 2),
    (8, 77, 1.5), (9.5, 76, 0.5), (10, 74, 1), (11, 71, 1),
    (12, 74, 1), (13, 71, 1), (14, 67, 2),
    (16, 71, 1.5), (17.5, 74, 0.5), (18, 79, 1), (19, 78, 1),
    (20, 76, 1.5), (21.5, 73, 0.5), (22, 69, 2),
    (24, 77, 1), (25, 76, 1), (26, 74, 1), (27, 72, 1),
    (28, 71, 2), (30, 74, 2),
]


def _hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


def _epiano(f, dur, vel):
    t = _t(dur + 1.2)
    idx = 1.8 * np.exp(-t / 0.35) + 0.25
    mod = np.sin(2 * np.pi * f * t)
    x = np.sin(2 * np.pi * f * t + idx * mod) + 0.18 * np.sin(2 * np.pi * 4 * f * t) * np.exp(-t / 0.05)
    env = _env(len(t), 0.004, 0.9)
    rel = np.clip((dur + 0.15 - t) / 0.15, 0, 1)
    return x * env * rel * vel


def _vibes(f, dur, vel):
    t = _t(dur + 1.5)
    x = np.sin(2 * np.pi * f * t) + 0.25 * np.sin(2 * np.pi * 4 * f * t) * np.exp(-t / 0.15)
    trem = 1 + 0.25 * np.sin(2 * np.pi * 5.2 * t)
    return x * trem * _env(len(t), 0.003, 1.1) * vel


def _bass(f, dur, vel):
    t = _t(dur + 0.3)
    x = np.sin(2 * np.pi * f * t) + 0.35 * np.sin(4 * np.pi * f * t) + 0.1 * np.sin(6 * np.pi * f * t)
    env = _env(len(t), 0.006, 0.45) * np.clip((dur + 0.05 - t) / 0.06, 0, 1)
    return np.tanh(1.4 * x) * env * vel


def music_loop():
    rng = np.random.default_rng(21)
    bars = len(CHORDS)
    length = bars * 4 * BEAT
    n = int(round(length * RATE))
    L = np.zeros(n)
    R = np.zeros(n)
    swing = BEAT * 0.62          # the off-beat eighth falls late
    for bar, (_, root, voicing) in enumerate(CHORDS):
        b0 = bar * 4 * BEAT
        # piano comping: beat 1 and the "and" of 2
        for at, dur, vel in ((0, 1.2, 0.32), (BEAT + swing, 0.5, 0.24), (3 * BEAT, 0.6, 0.18)):
            for k, m in enumerate(voicing):
                s = _epiano(_hz(m), dur * BEAT, vel * (0.9 + 0.1 * k))
                start = b0 + at + 0.006 * k
                _place(L, s, start, 0.62, circular=True)
                _place(R, s, start, 0.38, circular=True)
        # walking bass
        nxt = CHORDS[(bar + 1) % bars][1]
        walk = [root, root + 7, root + 12 if bar % 2 else root + 4, nxt + (1 if nxt < root else -1)]
        for beat, m in enumerate(walk):
            s = _bass(_hz(m), BEAT * 0.9, 0.55)
            _place(L, s, b0 + beat * BEAT, 0.5, circular=True)
            _place(R, s, b0 + beat * BEAT, 0.5, circular=True)
        # brushes: swung ride on every beat and swung eighth, soft kick on 1 and 3
        for beat in range(4):
            for off, g in ((0, 0.09), (swing, 0.05)):
                m = int(0.09 * RATE)
                hat = _bandpass_fft(rng.normal(0, 1, m), 5000, 14000, circular=False)
                hat *= _env(m, 0.001, 0.025)
                _place(L, hat, b0 + beat * BEAT + off, g * 0.6, circular=True)
                _place(R, hat, b0 + beat * BEAT + off, g, circular=True)
            if beat in (0, 2):
                tk = _t(0.25)
                kick = np.sin(2 * np.pi * (55 + 60 * np.exp(-tk / 0.03)) * tk) * _env(len(tk), 0.002, 0.12)
                _place(L, kick, b0 + beat * BEAT, 0.35, circular=True)
                _place(R, kick, b0 + beat * BEAT, 0.35, circular=True)
            if beat in (1, 3):
                m = int(0.18 * RATE)
                brush = _bandpass_fft(rng.normal(0, 1, m), 1200, 6000, circular=False) * _env(m, 0.01, 0.07)
                _place(L, brush, b0 + beat * BEAT, 0.12, circular=True)
                _place(R, brush, b0 + beat * BEAT, 0.12, circular=True)
    for beat, m, beats in MELODY:
        s = _vibes(_hz(m), beats * BEAT, 0.42)
        _place(L, s, beat * BEAT, 0.35, circular=True)
        _place(R, s, beat * BEAT, 0.65, circular=True)
    x = np.stack([L, R], axis=1)
    x = _circular_reverb(x, rng, 1.6, 0.22)
    return _normalise(x, MP3_PEAK_DB)


def _circular_reverb(x, rng, seconds, wet):
    """A diffuse room tail, convolved around the loop so it wraps."""
    n = len(x)
    m = int(seconds * RATE)
    out = x.copy()
    for ch in range(x.shape[1]):
        ir = rng.normal(0, 1, m) * np.exp(-np.arange(m) / RATE / (seconds / 6.9) * 1.0)
        ir = _bandpass_fft(ir, 200, 6000, circular=False)
        ir /= np.sqrt(np.sum(ir ** 2))
        irp = np.zeros(n)
        irp[:m] = ir
        tail = np.fft.irfft(np.fft.rfft(x[:, ch]) * np.fft.rfft(irp), n)
        out[:, ch] = x[:, ch] + wet * tail
    return out


# --- table ambience -------------------------------------------------------------

def ambience_loop():
    """A busy casino floor: murmur of voices, distant machines, chips."""
    rng = np.random.default_rng(33)
    length = 16.0
    n = int(length * RATE)
    t = np.arange(n) / RATE
    chans = []
    for ch in range(2):
        # many voices: band-limited noise with syllable-rate swells
        murmur = np.zeros(n)
        for v in range(10):
            voice = _bandpass_fft(rng.normal(0, 1, n), 180 + 40 * v, 1400 + 120 * v)
            rate = rng.uniform(2.5, 5.0)
            # an integer number of cycles per loop keeps the swell circular
            cycles = round(rate * length)
            phase = rng.uniform(0, 2 * np.pi)
            swell = 0.55 + 0.45 * np.sin(2 * np.pi * cycles / length * t + phase) ** 2
            slow = 0.6 + 0.4 * np.sin(2 * np.pi * rng.integers(1, 4) / length * t + rng.uniform(0, 6.3))
            murmur += voice * swell * slow
        murmur /= np.max(np.abs(murmur))
        chans.append(murmur * 0.5)
    x = np.stack(chans, axis=1)
    # distant machines: little chime runs, wrapped round the loop
    for k in range(7):
        at = rng.uniform(0, length)
        base = rng.choice([72, 74, 76, 79])
        pan = rng.uniform(0.2, 0.8)
        for i, step in enumerate((0, 4, 7, 12)):
            s = _vibes(_hz(base + step), 0.12, 0.1)
            _place(x[:, 0], s, at + i * 0.09, 1 - pan, circular=True)
            _place(x[:, 1], s, at + i * 0.09, pan, circular=True)
    # chips on nearby tables
    for k in range(22):
        at = rng.uniform(0, length)
        pan = rng.uniform(0.1, 0.9)
        s = _clink(rng, rng.uniform(0.9, 1.1)) * rng.uniform(0.08, 0.2)
        _place(x[:, 0], s, at, 1 - pan, circular=True)
        _place(x[:, 1], s, at, pan, circular=True)
    x = _circular_reverb(x, rng, 1.2, 0.35)
    return _normalise(x, MP3_PEAK_DB)


# --- writing --------------------------------------------------------------------

def _run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def write_wav(out, name, x):
    _write_wav(os.path.join(out, name), x)


def write_caf(out, name, x, sox):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.wav")
        _write_wav(src, x)
        _run([sox, "-q", src, "-t", "caf", "-e", "signed-integer", "-b", "16", os.path.join(out, name)])


def write_mp3(out, name, x, lame, kbps, loop=False):
    if loop:
        x = _fade(x, 0.004)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.wav")
        _write_wav(src, x)
        _run([lame, "--silent", "--noreplaygain", "-q", "2", "-b", str(kbps), src, os.path.join(out, name)])


SOUNDS = {
    "click.wav": ("wav", click),
    "snd_diceroll.caf": ("caf", dice_roll),
    "snd_increase_coin.caf": ("caf", chip_clinks),
    "snd_keep.mp3": ("mp3", chips_collect),
    "addingCoin.mp3": ("mp3", chip_drop),
    "music_main.mp3": ("loop", music_loop),
    "casino_ambience_vegas_paris_casino.mp3": ("loop", ambience_loop),
}


def make(out, name, sox, lame):
    kind, fn = SOUNDS[name]
    x = fn()
    if kind == "wav":
        write_wav(out, name, x)
    elif kind == "caf":
        write_caf(out, name, x, sox)
    elif kind == "mp3":
        write_mp3(out, name, x, lame, 128)
    else:
        write_mp3(out, name, x, lame, 128, loop=True)
