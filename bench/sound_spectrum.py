#!/usr/bin/python3
"""What the game's own sound output holds: day 1's ambience, a chase and the player's own steps,
as a phone would play them.

Each take runs the game in a window under Xvfb with OpenAL Soft's wave writer as the sound
device (ALSOFT_DRIVERS=wave and an alsoft.conf naming the file, 48 kHz float stereo), plays a
short scenario, and reads back what the device mixed: music, the house's noises, steps, the
stinger and the heartbeat, after the distance model, the reverb and the muffling. For each take
it prints the level of the whole and of the part above 300 Hz (dBFS, RMS of the two channels'
mean), the shares of the power below 200 Hz and between 200 Hz and 4 kHz, the power above 20 kHz
against the whole, and the strongest component above 20 kHz against the strongest of all.

    bench/sound_spectrum.py [--exe build/release/hushhouse] [--keep DIR]
    bench/sound_spectrum.py --analyse FILE.wav ...

Needs xvfb-run and numpy (Debian's python3-numpy; scripts/setup.sh installs both).
"""
import argparse
import os
import pathlib
import struct
import subprocess
import sys
import tempfile

import numpy as np

RATE = 48000
FFT = 8192
SETTLE_SECONDS = 1.0  # after the first sound: the scene's first frames and the device's start

# A player who stops at the start of the first day: nothing but the house.
AMBIENCE = "scene 1\nseconds 12\n"


def chase_script(seconds=10):
    """A pursuit kept going without the catch: the enemy is put back 8 m down the hall each
    second, so the chase music, the stinger, the heartbeat and the running steps all play."""
    lines = ["scene 1", "frames 2", "place tag:Player 21.5 0.92 8.5 -90", "place tag:Enemy 13.5 0.05 8.5",
             "until field tag:Enemy EnemyControl.isPursuing == true within 5"]
    for _ in range(seconds):
        lines += ["seconds 1", "place tag:Enemy 13.5 0.05 8.5"]
    lines.append("expect field tag:Player FirstPersonController.m_IsCaught == false")
    return "\n".join(lines) + "\n"


def steps_script(seconds=10):
    """The player walking the ground floor's hall of day 1 alone, forward and back two seconds
    at a time: the music and the house's noises stopped and the enemy put back at the far end
    of the floor above every two seconds, so the player's steps are all that sounds. Placed
    once only, at the start: the landing that a placing makes is no step."""
    lines = ["scene 1", "frames 2", "call Player/Music SoundContr.StopMusic",
             "place tag:Player 21.5 0.92 8.5 -90", "seconds 1"]
    for leg in range(seconds // 2):
        lines += ["place tag:Enemy 13.5 3.05 8.5", f"axis Vertical {1 if leg % 2 == 0 else -1}", "seconds 2"]
    lines += ["axis Vertical 0", "expect field tag:Player FirstPersonController.m_IsCaught == false"]
    return "\n".join(lines) + "\n"


def read_wav(path):
    """Samples as float (frames x channels) and the rate, from a PCM or float WAV. A file whose
    writer was not closed has no sizes in its header: then the data runs to the end."""
    raw = pathlib.Path(path).read_bytes()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(raw):
        tag, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        body = raw[pos + 8:pos + 8 + size] if size else raw[pos + 8:]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            data = body
            break
        pos += 8 + size + (size & 1)
    if fmt is None or data is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    code, channels, rate, _, _, bits = fmt
    if code == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes say which
        code = struct.unpack("<H", raw[raw.find(b"fmt ") + 8 + 24:][:2])[0]
    kinds = {(3, 32): "<f4", (1, 16): "<i2", (1, 32): "<i4"}
    if (code, bits) not in kinds:
        raise ValueError(f"{path}: format {code} with {bits} bits is not read here")
    frames = len(data) // (channels * bits // 8)
    s = np.frombuffer(data[:frames * channels * bits // 8], dtype=kinds[(code, bits)]).astype(np.float64)
    if code == 1:
        s /= float(2 ** (bits - 1))
    return s.reshape(frames, channels), rate


def sounding(mono, rate):
    """The stretch from SETTLE_SECONDS after the first sound to the last sound."""
    loud = np.flatnonzero(np.abs(mono) > 1e-4)
    if loud.size == 0:
        raise ValueError("the take is silent")
    return mono[min(loud[0] + int(SETTLE_SECONDS * rate), loud[-1]):loud[-1] + 1]


def spectrum(mono):
    """Power per FFT bin (Hann-windowed, half-overlapping frames, averaged), scaled so that the
    bins sum to the signal's mean square."""
    window = np.hanning(FFT)
    frames = [mono[i:i + FFT] * window for i in range(0, len(mono) - FFT + 1, FFT // 2)]
    if not frames:
        raise ValueError("the take is shorter than one transform")
    power = np.mean([np.abs(np.fft.rfft(f)) ** 2 for f in frames], axis=0)
    power[1:-1] *= 2.0
    return power / (FFT * np.sum(window ** 2))


def figures(samples, rate):
    mono = sounding(samples.mean(axis=1), rate)
    power = spectrum(mono)
    freq = np.fft.rfftfreq(FFT, 1.0 / rate)
    total = power[1:].sum()

    def db(x):
        return 10.0 * np.log10(max(x, 1e-30))

    def band(lo, hi):
        return power[(freq >= lo) & (freq < hi)].sum()

    top = freq >= 20000.0
    return {
        "seconds": len(mono) / rate,
        "level dBFS": db(total),
        "above 300 Hz dBFS": db(band(300.0, rate)),
        "below 200 Hz %": 100.0 * band(1.0, 200.0) / total,
        "200 Hz-4 kHz %": 100.0 * band(200.0, 4000.0) / total,
        "above 20 kHz dB": db(power[top].sum()) - db(total),
        "peak above 20 kHz dB": db(power[top].max()) - db(power[1:].max()),
        "at Hz": float(freq[top][np.argmax(power[top])]),
    }


def record(exe, script_text, wav, work):
    """Plays `script_text` in a window with the wave writer as the device; returns its status."""
    work = pathlib.Path(work)
    store = work / "store"
    store.mkdir(exist_ok=True)
    conf = work / "alsoft.conf"
    conf.write_text(f"[general]\nfrequency = {RATE}\nchannels = stereo\nsample-type = float32\n"
                    f"[wave]\nfile = {wav}\n")
    script = work / "take.hhs"
    # Full volumes and the plain picture (the take is about the sound; drawing less keeps the
    # frames near real time under the software renderer).
    script.write_text("scene MainMenu\nset Volume float 1\nset MusicVolume float 1\nset Quality int 0\nframes 2\n")
    subprocess.run([exe, "--headless", "--script", str(script), "--data-dir", str(store)], check=True,
                   stdout=subprocess.DEVNULL)
    script.write_text(script_text)
    env = dict(os.environ, ALSOFT_DRIVERS="wave", ALSOFT_CONF=str(conf))
    run = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", exe, "--data-dir", str(store),
                          "--window-width", "640", "--window-height", "360", "--screenshot-script", str(script)],
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stdout)
    return run.returncode


def report(name, path):
    samples, rate = read_wav(path)
    f = figures(samples, rate)
    print(f"{name}: {rate} Hz, {samples.shape[1]} channels, {f['seconds']:.1f} s measured")
    for key in ("level dBFS", "above 300 Hz dBFS", "below 200 Hz %", "200 Hz-4 kHz %", "above 20 kHz dB"):
        print(f"  {key:<22} {f[key]:10.1f}")
    print(f"  {'peak above 20 kHz dB':<22} {f['peak above 20 kHz dB']:10.1f}  (at {f['at Hz']:.0f} Hz, "
          "against the strongest component)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", default="build/release/hushhouse")
    parser.add_argument("--keep", help="write the takes' WAV files into this directory")
    parser.add_argument("--analyse", nargs="+", metavar="WAV", help="only read these files")
    args = parser.parse_args()
    if args.analyse:
        for path in args.analyse:
            report(path, path)
        return 0
    status = 0
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(args.keep or tmp)
        out.mkdir(parents=True, exist_ok=True)
        for name, text in (("ambience", AMBIENCE), ("chase", chase_script()), ("steps", steps_script())):
            wav = (out / f"{name}.wav").resolve()
            work = pathlib.Path(tmp) / name
            work.mkdir()
            code = record(os.path.abspath(args.exe), text, wav, work)
            if code != 0:
                print(f"{name}: the take's scenario failed (exit status {code})", file=sys.stderr)
                status = 1
                continue
            report(name, wav)
    return status


if __name__ == "__main__":
    sys.exit(main())
