"""Sound effects and music, synthesised with numpy and encoded with lame.

Music is rendered as an exact number of bars into a circular buffer: a note
whose tail runs past the loop end wraps around to the start, so the last
sample flows into the first and the loop has no click.
"""
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

SR = 22050


def rng(seed):
    return np.random.default_rng(seed)


def env(n, a=0.005, d=0.1, s=0.0, r=0.05, hold=None):
    t = np.arange(n) / SR
    out = np.ones(n, np.float32)
    att = max(1, int(a * SR))
    out[:att] = np.linspace(0, 1, att)
    dec = np.exp(-np.maximum(t - a, 0) / max(d, 1e-4))
    out = out * (s + (1 - s) * dec)
    if hold is not None:
        rel = max(1, int(r * SR))
        h = int(hold * SR)
        if h < n:
            tail = np.linspace(1, 0, min(rel, n - h))
            out[h:h + len(tail)] *= tail
            out[h + len(tail):] = 0
    return out.astype(np.float32)


def lowpass(x, cutoff):
    """One-pole low-pass, cutoff may be an array (sweeps)."""
    cutoff = np.broadcast_to(np.asarray(cutoff, np.float32), x.shape)
    a = 1 - np.exp(-2 * math.pi * cutoff / SR)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc += a[i] * (x[i] - acc)
        y[i] = acc
    return y


def lowpass_fast(x, cutoff, passes=2):
    a = 1 - math.exp(-2 * math.pi * cutoff / SR)
    # vectorised IIR via cumulative trick is awkward; use block recursion on a decimated grid
    y = x.astype(np.float64)
    for _ in range(passes):
        out = np.empty_like(y)
        acc = 0.0
        for i in range(len(y)):
            acc += a * (y[i] - acc)
            out[i] = acc
        y = out
    return y.astype(np.float32)


def noise(n, seed):
    return rng(seed).uniform(-1, 1, n).astype(np.float32)


def sweep(f0, f1, n, curve=1.0):
    t = np.linspace(0, 1, n, dtype=np.float32) ** curve
    f = f0 * (f1 / f0) ** t
    return np.cumsum(f) / SR * 2 * math.pi


def osc(phase, kind="sine"):
    if kind == "sine":
        return np.sin(phase)
    if kind == "square":
        return np.sign(np.sin(phase)) * 0.7
    if kind == "saw":
        return ((phase / (2 * math.pi)) % 1.0) * 2 - 1
    if kind == "tri":
        return 2 * np.abs(((phase / (2 * math.pi)) % 1.0) * 2 - 1) - 1
    raise ValueError(kind)


def norm(x, peak=0.9):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def secs(s):
    return int(s * SR)


# ---- effects -----------------------------------------------------------------

def fx_click():
    n = secs(0.12)
    s = osc(sweep(1800, 900, n), "sine") * env(n, 0.001, 0.03)
    s += osc(sweep(2600, 2400, n), "square") * env(n, 0.001, 0.012) * 0.3
    return norm(s, 0.8)


def fx_coin():
    parts = []
    for f, d in ((1568, 0.06), (2093, 0.28)):
        n = secs(d)
        parts.append((osc(np.arange(n) * 2 * math.pi * f / SR, "square") * 0.5 +
                      osc(np.arange(n) * 2 * math.pi * f * 2 / SR)) * env(n, 0.002, d * 0.6))
    return norm(np.concatenate(parts), 0.75)


def boom(dur, cutoff, seed, sub=60, crack=0.3):
    n = secs(dur)
    x = noise(n, seed)
    x = lowpass_fast(x, cutoff, passes=2)
    e = env(n, 0.002, dur * 0.3)
    body = x * e
    thump = osc(sweep(sub * 2.5, sub * 0.6, n, 0.5)) * env(n, 0.001, 0.12)
    hi = noise(n, seed + 1) * env(n, 0.0005, 0.02) * crack
    return norm(body * 1.0 + thump * 0.8 + hi, 0.95)


def fx_siren():
    n = secs(2.4)
    t = np.arange(n) / SR
    f = 700 + 250 * np.sin(2 * math.pi * t / 0.6 - math.pi / 2)
    ph = np.cumsum(f) / SR * 2 * math.pi
    s = osc(ph, "saw") * 0.5 + osc(ph, "square") * 0.3
    s = lowpass_fast(s, 2500, 1)
    e = np.minimum(1, t / 0.05) * np.minimum(1, (2.4 - t) / 0.2)
    return norm(s * e, 0.8)


def fx_shield():
    n = secs(0.9)
    ph = sweep(200, 1200, n, 0.7)
    s = osc(ph, "saw") * 0.5 + osc(ph * 1.5, "sine") * 0.5
    s = lowpass_fast(s, 3000, 1) * env(n, 0.02, 0.4)
    w = noise(n, 7) * env(n, 0.01, 0.5) * 0.3
    return norm(s + lowpass_fast(w, 1500, 1), 0.85)


def fx_power():
    n = secs(1.1)
    ph = sweep(90, 1400, n, 1.6)
    s = osc(ph, "saw") * env(n, 0.01, 0.8)
    s = lowpass_fast(s, 3500, 1)
    tail = boom(1.1, 900, 31, sub=50, crack=0.2)
    return norm(s * 0.6 + tail * 0.6, 0.9)


def fx_pickup():
    notes = [880, 1109, 1319, 1760]
    parts = []
    for f in notes:
        n = secs(0.07)
        parts.append(osc(np.arange(n) * 2 * math.pi * f / SR, "square") * 0.5 * env(n, 0.002, 0.06))
    return norm(np.concatenate(parts + [np.zeros(secs(0.05), np.float32)]), 0.75)


def fx_fanfare():
    notes = [(523, 0.1), (659, 0.1), (784, 0.1), (1047, 0.45)]
    parts = []
    for f, d in notes:
        n = secs(d)
        ph = np.arange(n) * 2 * math.pi * f / SR
        parts.append((osc(ph, "square") * 0.4 + osc(ph * 2, "sine") * 0.3) * env(n, 0.003, d * 0.7, 0.3, 0.05, d - 0.03))
    return norm(np.concatenate(parts), 0.8)


def fx_whoosh_back():
    n = secs(0.35)
    x = noise(n, 13)
    x = lowpass_fast(x, 2000, 1) * env(n, 0.05, 0.12)
    t = osc(sweep(900, 400, n)) * env(n, 0.005, 0.1) * 0.4
    return norm(x + t, 0.7)


def fx_twinkle():
    parts = []
    for i, f in enumerate([2637, 3136, 3520, 3951, 4699]):
        n = secs(0.06)
        parts.append(osc(np.arange(n) * 2 * math.pi * f / SR) * env(n, 0.002, 0.05))
    return norm(np.concatenate(parts), 0.6)


def fx_swell():
    n = secs(1.2)
    t = np.arange(n) / SR
    s = sum(osc(2 * math.pi * f * t) for f in (262, 330, 392, 523)) / 4
    e = np.sin(np.pi * t / 1.2) ** 2
    return norm(s * e, 0.7)


def fx_npc_fire():
    n = secs(0.16)
    s = osc(sweep(1400, 300, n, 0.6), "square") * env(n, 0.001, 0.05)
    s += noise(n, 21) * env(n, 0.001, 0.015) * 0.3
    return norm(lowpass_fast(s, 5000, 1), 0.7)


# ---- levels ------------------------------------------------------------------
# Every effect is levelled to a target for its loudest 400 ms (dB RMS, full scale = 0):
# explosions carry the battle, the warning and the jingles sit near the music (about -16),
# and the frequent small sounds (coins, pickups, enemy shots) stay well under both.
LEVELS = {
    "bomb3": -9.5, "bomb2": -10.5, "bomb1": -12.7,
    "boss_coming": -15.5, "get_sm": -16.5, "fengmiandonghua2": -17.0,
    "protect": -15.0, "powerrelease": -13.5,
    "sure2": -19.0, "get_back": -19.0,
    "pick_up": -19.7, "coin": -22.7, "xingxing": -22.7, "NPCFire": -22.7,
}
PEAK = 10 ** (-1.05 / 20)   # soft ceiling: no effect peaks above -1 dBFS
FADE_S = 0.03               # every effect ends in a raised-cosine fade to exact zero
TAIL_S = 0.08               # then silence, so the decoder's last frame stays quiet


def loudest_db(x, window=0.4):
    """RMS in dB of the loudest `window` seconds of x (a shorter sound counts as padded
    with silence, so a 50 ms blip reads quieter than a 400 ms blast of the same peak)."""
    w = secs(window)
    p = np.concatenate([x.astype(np.float64) ** 2, np.zeros(max(0, w - len(x)))])
    c = np.concatenate([[0.0], np.cumsum(p)])
    m = np.max(c[w:] - c[:-w]) / w
    return 10 * math.log10(max(m, 1e-12))


def soft_peaks(x, knee=0.7):
    """Rounds off everything above `knee` with a tanh curve that never reaches PEAK."""
    a = np.abs(x)
    over = a > knee
    y = x.copy()
    room = PEAK - knee
    y[over] = np.sign(x[over]) * (knee + room * np.tanh((a[over] - knee) / room))
    return y


def master(x, target):
    """Levels an effect to its target, keeps its peaks under -1 dBFS and ends it cleanly."""
    x = x.astype(np.float64)
    for _ in range(4):  # the soft peaks take a little loudness back; converge on the target
        x = soft_peaks(x * 10 ** ((target - loudest_db(x)) / 20))
    n = min(len(x), secs(FADE_S))
    x[len(x) - n:] *= 0.5 * (1 + np.cos(np.linspace(0, math.pi, n)))
    x[-1] = 0.0
    return np.concatenate([x, np.zeros(secs(TAIL_S))]).astype(np.float32)


EFFECTS = {
    "sure2": fx_click,
    "coin": fx_coin,
    "bomb1": lambda: boom(0.35, 2200, 1, sub=90, crack=0.5),
    "bomb2": lambda: boom(0.8, 1200, 2, sub=60, crack=0.35),
    "bomb3": lambda: boom(1.5, 700, 3, sub=45, crack=0.25),
    "boss_coming": fx_siren,
    "protect": fx_shield,
    "powerrelease": fx_power,
    "pick_up": fx_pickup,
    "get_sm": fx_fanfare,
    "get_back": fx_whoosh_back,
    "xingxing": fx_twinkle,
    "fengmiandonghua2": fx_swell,
    "NPCFire": fx_npc_fire,
}


# ---- music -------------------------------------------------------------------

def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


class Loop:
    def __init__(self, bpm, bars, beats=4):
        self.spb = 60.0 / bpm
        self.n = int(round(bars * beats * self.spb * SR))
        self.buf = np.zeros(self.n, np.float32)

    def add(self, start_beat, sig):
        i0 = int(round(start_beat * self.spb * SR)) % self.n
        k = len(sig)
        pos = 0
        while pos < k:
            take = min(k - pos, self.n - i0)
            self.buf[i0:i0 + take] += sig[pos:pos + take]
            pos += take
            i0 = 0

    def note(self, beat, length, pitch, kind="saw", vol=0.3, a=0.01, d=0.3, s=0.6, r=0.08, cutoff=None, vib=0.0):
        dur = length * self.spb
        n = int((dur + r + 0.02) * SR)
        t = np.arange(n) / SR
        f = midi(pitch) * (1 + vib * np.sin(2 * math.pi * 5.5 * t))
        ph = np.cumsum(f) / SR * 2 * math.pi
        x = osc(ph, kind)
        if kind == "saw" or kind == "square":
            x = 0.6 * x + 0.4 * osc(ph * 1.003, kind)
        if cutoff:
            x = smooth_lp(x, cutoff)
        self.add(beat, x * env(n, a, d, s, r, hold=dur) * vol)

    def kick(self, beat, vol=0.8):
        n = secs(0.3)
        self.add(beat, osc(sweep(150, 45, n, 0.4)) * env(n, 0.001, 0.12) * vol)

    def snare(self, beat, vol=0.4, seed=0):
        n = secs(0.22)
        x = noise(n, 100 + seed) * env(n, 0.001, 0.07)
        x = x - smooth_lp(x, 800)
        self.add(beat, (x + osc(sweep(300, 180, n)) * env(n, 0.001, 0.05) * 0.5) * vol)

    def hat(self, beat, vol=0.12, seed=0, open_=False):
        n = secs(0.2 if open_ else 0.05)
        x = noise(n, 300 + seed)
        x = x - smooth_lp(x, 5000)
        self.add(beat, x * env(n, 0.001, 0.08 if open_ else 0.015) * vol)

    def render(self):
        return self.buf


def smooth_lp(x, cutoff):
    """Low-pass by moving-average kernels (fast, vectorised)."""
    k = max(1, int(SR / cutoff / 2))
    ker = np.ones(k, np.float32) / k
    y = np.convolve(x, ker, mode="same")
    y = np.convolve(y, ker, mode="same")
    return y.astype(np.float32)


SCALES = {"minor": [0, 2, 3, 5, 7, 8, 10], "major": [0, 2, 4, 5, 7, 9, 11], "dorian": [0, 2, 3, 5, 7, 9, 10],
          "phryg": [0, 1, 3, 5, 7, 8, 10]}


def degree(root, scale, d):
    sc = SCALES[scale]
    return root + sc[d % 7] + 12 * (d // 7)


def track(seed, bpm, bars, root, scale, prog, mood):
    """mood: 'calm', 'drive', 'tense', 'title'."""
    r = rng(seed)
    L = Loop(bpm, bars)
    nprog = len(prog)
    motif = [int(x) for x in r.integers(0, 7, 8)]
    rhythm = [0, 0.75, 1.5, 2, 2.5, 3, 3.5] if mood != "calm" else [0, 1, 2, 3]
    for bar in range(bars):
        ch = prog[bar % nprog]
        b0 = bar * 4
        # pads
        pad_vol = 0.09 if mood != "calm" else 0.12
        for k in (0, 2, 4):
            L.note(b0, 4, degree(root, scale, ch + k), "tri" if mood == "calm" else "saw", pad_vol,
                   a=0.3 if mood == "calm" else 0.05, d=1.5, s=0.7, r=0.3, cutoff=1500 if mood != "calm" else 1000)
        # bass
        if mood == "calm":
            L.note(b0, 2, degree(root - 24, scale, ch), "sine", 0.35, d=1.0, s=0.5)
            L.note(b0 + 2, 2, degree(root - 24, scale, ch + 4), "sine", 0.3, d=1.0, s=0.5)
        else:
            steps = 8 if mood != "tense" else 16
            for i in range(steps):
                p = degree(root - 24, scale, ch + (0 if i % 4 != 3 else 7))
                L.note(b0 + i * 4 / steps, 4 / steps * 0.8, p, "square" if mood == "tense" else "saw", 0.22,
                       d=0.15, s=0.3, r=0.03, cutoff=700)
        # drums
        if mood == "calm":
            for i in range(4):
                L.hat(b0 + i + 0.5, 0.05, seed + bar * 8 + i)
        else:
            for i in range(4):
                L.kick(b0 + i if mood != "title" or i % 2 == 0 else b0 + i + 0.5, 0.7)
                L.hat(b0 + i + 0.5, 0.1, seed + bar * 8 + i)
                L.hat(b0 + i, 0.06, seed + bar * 8 + i + 4)
            L.snare(b0 + 1, 0.35, bar)
            L.snare(b0 + 3, 0.35, bar + 50)
            if mood == "tense":
                for i in range(8):
                    L.hat(b0 + i * 0.5 + 0.25, 0.05, seed + bar * 16 + i)
        # lead: motif over the chord, varied every other bar; silent in first 2 bars of each 8
        if bar % 8 >= 2 or mood == "calm":
            var = (bar // 2) % 2
            for i, t in enumerate(rhythm):
                if mood == "calm" and r.random() < 0.3:
                    continue
                d = ch + motif[(i + var * 3) % len(motif)] % 5
                length = (rhythm[i + 1] - t if i + 1 < len(rhythm) else 4 - t) * 0.9
                kind = {"calm": "sine", "drive": "square", "tense": "saw", "title": "square"}[mood]
                L.note(b0 + t, length, degree(root + 12, scale, d), kind, 0.13 if mood != "calm" else 0.16,
                       d=0.25, s=0.5, r=0.12, cutoff=3500, vib=0.004)
        if mood == "tense" and bar % 2 == 1:
            L.note(b0 + 3, 1, degree(root + 24, scale, ch + 1), "saw", 0.06, a=0.4, cutoff=2500)
    x = L.render()
    return norm(x, 0.85)


MUSIC = {
    "sea": dict(seed=11, bpm=72, bars=8, root=62, scale="major", prog=[0, 5, 3, 4], mood="calm"),
    "GameLogo": dict(seed=12, bpm=96, bars=12, root=60, scale="major", prog=[0, 4, 5, 3], mood="title"),
    "game": dict(seed=13, bpm=140, bars=16, root=57, scale="minor", prog=[0, 5, 2, 6], mood="drive"),
    "level2": dict(seed=14, bpm=150, bars=16, root=59, scale="dorian", prog=[0, 3, 4, 0, 5, 3, 6, 4], mood="drive"),
    "level3": dict(seed=15, bpm=132, bars=16, root=55, scale="minor", prog=[0, 3, 5, 4], mood="drive"),
    "level4": dict(seed=16, bpm=144, bars=16, root=52, scale="phryg", prog=[0, 1, 0, 6], mood="drive"),
    "level5": dict(seed=17, bpm=128, bars=16, root=60, scale="dorian", prog=[0, 6, 3, 4], mood="drive"),
    "level8": dict(seed=18, bpm=156, bars=20, root=54, scale="minor", prog=[0, 5, 6, 4], mood="drive"),
    "Boss": dict(seed=19, bpm=168, bars=20, root=50, scale="phryg", prog=[0, 1, 0, 5, 0, 1, 6, 5], mood="tense"),
}


def write_mp3(sig, path, bitrate):
    sig = np.clip(sig, -1, 1)
    pcm = np.round(sig * 32767).astype("<i2").tobytes()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as td:
        wav = os.path.join(td, "in.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(SR)
            w.writeframes(pcm)
        subprocess.run(["lame", "--silent", "-m", "m", "-b", str(bitrate), "--cbr", "-q", "2",
                        "--noreplaygain", "--resample", "22.05", wav, path], check=True)


def make_effect(name, out_dir):
    write_mp3(master(EFFECTS[name](), LEVELS[name]), os.path.join(out_dir, "sound", name + ".mp3"), 64)


def make_music(name, out_dir):
    write_mp3(track(**MUSIC[name]), os.path.join(out_dir, "sound", name + ".mp3"), 64)
