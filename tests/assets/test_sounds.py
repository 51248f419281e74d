"""Sounds decode, are neither silent nor clipped, peak no higher than
-3 dBFS, effects are short, CAF files hold linear PCM and the two loops run
on from their last sample into their first without a step."""

import unittest

import numpy as np

import assetcheck as A

EFFECTS = ["click.wav", "snd_diceroll.caf", "snd_increase_coin.caf", "snd_keep.mp3", "addingCoin.mp3"]
LOOPS = ["music_main.mp3", "casino_ambience_vegas_paris_casino.mp3"]
PEAK_LIMIT = 10 ** (-3 / 20)


def setUpModule():
    A.require_assets()


def decode(name):
    path = A.asset_path(name)
    if name.endswith(".wav"):
        return A.read_wav(path)
    if name.endswith(".caf"):
        x, rate, fmt = A.read_caf(path)
        if fmt != b"lpcm":
            raise AssertionError("%s is %r, not linear PCM" % (name, fmt))
        return x, rate
    return A.read_mp3(path)


class Sounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.decoded = {name: decode(name) for name in EFFECTS + LOOPS}

    def test_level(self):
        for name, (x, rate) in self.decoded.items():
            with self.subTest(sound=name):
                self.assertGreaterEqual(rate, 22050)
                peak = float(np.max(np.abs(x)))
                rms = float(np.sqrt(np.mean(x ** 2)))
                self.assertLessEqual(peak, PEAK_LIMIT, "peak %.1f dBFS" % (20 * np.log10(peak)))
                self.assertGreater(peak, 10 ** (-24 / 20), "too quiet")
                self.assertGreater(rms, 10 ** (-50 / 20), "silent")
                # no flat tops: a clipped signal repeats its extreme value
                top = np.abs(x) >= peak * 0.999
                runs = np.convolve(top.any(axis=1).astype(int), np.ones(4, dtype=int), "valid")
                self.assertLess(int(runs.max()), 4, "clipped run of samples")

    def test_effects_are_short(self):
        for name in EFFECTS:
            x, rate = self.decoded[name]
            with self.subTest(sound=name):
                self.assertLess(len(x) / rate, 1.5)
                self.assertGreater(len(x) / rate, 0.01)

    def test_loops_join_without_a_click(self):
        for name in LOOPS:
            x, rate = self.decoded[name]
            with self.subTest(sound=name):
                self.assertGreater(len(x) / rate, 5.0)
                # the step from the last sample to the first is no bigger than
                # the signal's own steps around the join
                w = 4096
                joined = np.concatenate([x[-w:], x[:w]])
                steps = np.abs(np.diff(joined, axis=0))
                seam = steps[w - 1]
                typical = np.percentile(np.delete(steps, w - 1, axis=0), 99, axis=0)
                self.assertTrue(np.all(seam <= typical), "seam step %s, 99%% of nearby steps below %s" % (seam, typical))
                # no gap of silence at either end
                edge = int(0.05 * rate)
                for part in (x[:edge], x[-edge:]):
                    self.assertGreater(float(np.sqrt(np.mean(part ** 2))), 10 ** (-50 / 20))


if __name__ == "__main__":
    unittest.main()
