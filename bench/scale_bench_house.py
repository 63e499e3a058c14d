#!/usr/bin/env python3
"""The bench house at 1, 2, 4 and 8 houses, and with more sleeping items: how the frame's cost
grows with the scene.

Each copy of the house (its boxes, ramp, doors, windows, trigger volumes and items) stands beside
the last along x; the player, the enemy and the navigation mesh stay in the first, so every
other house is still scenery, shut doors and items asleep on their shelves, which should cost
next to nothing. Writes bench-house-xN.json into OUT and, given the executable, runs each with
--bench-scene and prints the mean frame and the cost of one more house and one more sleeping
item: over all the frames, and once the houses have settled (the frames after the first
--settle ones, from a second, shorter run of the same frames: the first seconds, while the
doors are awake and the items they touch with them, cost more the more houses there are).

A whole house's cost over its items is not an item's: its boxes and doors are in it too. So the
script also writes bench-house-items-K.json, the one house with a floor pad beside it (the same
pad in every one of them) and K more items asleep on the pad, a grid of them apart from each
other and from anything else, for K = 0 and the items of 1, 3 and 7 more houses; the cost of
one more sleeping item is the difference of two of them over the difference of their items,
in time (settled frames) and, with --instructions, in instructions a frame (callgrind, as
scripts/bench-instructions.sh counts them).

    bench/scale_bench_house.py [--house FILE] [--out DIR] [--exe build/release/hushhouse]
                               [--frames N] [--settle S] [--runs R] [--instructions]
"""
import argparse
import copy
import json
import math
import pathlib
import re
import statistics
import subprocess
import sys

COPIES = (1, 2, 4, 8)
GAP = 4.0  # metres of open ground between two houses
LISTS = ("static_boxes", "ramps", "doors", "windows", "triggers", "items")


def shifted(entry, dx, n):
    """A copy of one box entry (or a door's two poses) moved dx along x, its id made unique."""
    e = copy.deepcopy(entry)
    if "id" in e:
        e["id"] = f"{e['id']}@{n}"
    for pose in (e, e.get("closed"), e.get("open")):
        if isinstance(pose, dict) and "center" in pose:
            pose["center"][0] += dx
    return e


def bounds(house, axis):
    """The least and the greatest coordinate along `axis` of every box of the house."""
    vals = []
    for name in LISTS:
        for e in house.get(name, []):
            for pose in (e, e.get("closed"), e.get("open")):
                if isinstance(pose, dict) and "center" in pose:
                    vals += [pose["center"][axis] - pose["size"][axis] / 2, pose["center"][axis] + pose["size"][axis] / 2]
    return min(vals), max(vals)


def house_width(house):
    low, high = bounds(house, 0)
    return high - low


def scaled(house, copies):
    out = copy.deepcopy(house)
    step = house_width(house) + GAP
    for n in range(1, copies):
        for name in LISTS:
            out[name] = out.get(name, []) + [shifted(e, n * step, n) for e in house.get(name, [])]
    out["generator"] = f"{house.get('generator', 'bench house')} x{copies} (bench/scale_bench_house.py)"
    out["counts"] = {name: len(out.get(name, [])) for name in LISTS}
    return out


ITEM_STEP = 0.6  # metres between two items' centres on the pad, along x and z
ITEM_SIZE = 0.3


def with_items(house, extra, most):
    """The one house with a pad beside it, room for `most` items on it, and `extra` of them there."""
    out = copy.deepcopy(house)
    side = math.ceil(math.sqrt(most)) if most else 1
    width = side * ITEM_STEP
    x0 = bounds(house, 0)[1] + GAP
    z0 = bounds(house, 2)[0]
    pad = {"id": "item_pad", "kind": "floor", "center": [x0 + width / 2, -0.1, z0 + width / 2],
           "size": [width, 0.2, width]}
    out["static_boxes"] = out.get("static_boxes", []) + [pad]
    for k in range(extra):
        row, col = divmod(k, side)
        out["items"] = out.get("items", []) + [{
            "id": f"pad_item_{k + 1:03d}", "on": "item_pad",
            "center": [x0 + (col + 0.5) * ITEM_STEP, ITEM_SIZE / 2, z0 + (row + 0.5) * ITEM_STEP],
            "size": [ITEM_SIZE] * 3, "mass": 1.0}]
    out["generator"] = f"{house.get('generator', 'bench house')} +{extra} items (bench/scale_bench_house.py)"
    out["counts"] = {name: len(out.get(name, [])) for name in LISTS}
    return out


def instructions(path, exe):
    """Instructions a frame (callgrind, the difference of two frame counts)."""
    script = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "bench-instructions.sh"
    text = subprocess.run([str(script), str(path), exe], check=True, capture_output=True, text=True).stdout
    return int(re.search(r"instructions_per_frame=([0-9]+)", text).group(1))


def run_mean(exe, path, frames):
    """The bench's mean frame (ms) over `frames` frames."""
    text = subprocess.run([exe, "--bench-scene", str(path), "--frames", str(frames)], check=True,
                          capture_output=True, text=True).stdout
    return float(re.search(r"mean_ms_per_frame=([0-9.]+)", text).group(1))


def mean_ms(exe, path, frames, settle, runs):
    """Medians over runs of the mean frame (ms), of all the frames and of those after `settle`."""
    whole, settled = [], []
    for _ in range(runs):
        long_ms = run_mean(exe, path, frames)
        whole.append(long_ms)
        if 0 < settle < frames:
            short_ms = run_mean(exe, path, settle)
            settled.append((long_ms * frames - short_ms * settle) / (frames - settle))
    return statistics.median(whole), statistics.median(settled) if settled else None


def main():
    here = pathlib.Path(__file__).resolve().parent
    default_house = next((p for p in (here.parent.parent / "shared/bench/bench-house.json",
                                      here.parent.parent.parent / "shared/bench/bench-house.json") if p.exists()),
                         None)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--house", type=pathlib.Path, default=default_house)
    parser.add_argument("--out", type=pathlib.Path, default=here.parent / "build" / "bench-scale")
    parser.add_argument("--exe", help="run each house with this hushhouse and print the figures")
    parser.add_argument("--frames", type=int, default=3000)
    parser.add_argument("--settle", type=int, default=1000, help="frames left out of the settled figure (0: none)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--instructions", action="store_true",
                        help="also count instructions a frame with callgrind (valgrind needed; slow)")
    args = parser.parse_args()
    if not args.house or not args.house.exists():
        sys.exit("scale_bench_house: no bench house (give --house FILE)")
    house = json.loads(args.house.read_text())
    args.out.mkdir(parents=True, exist_ok=True)
    files = {}
    for n in COPIES:
        files[n] = args.out / f"bench-house-x{n}.json"
        files[n].write_text(json.dumps(scaled(house, n)))
        print(f"wrote {files[n]}")
    items = len(house.get("items", []))
    extras = [0] + [items * (n - 1) for n in COPIES[1:]]
    padded = {}
    for k in extras:
        padded[k] = args.out / f"bench-house-items-{k}.json"
        padded[k].write_text(json.dumps(with_items(house, k, extras[-1])))
        print(f"wrote {padded[k]}")
    if not args.exe:
        return
    def series(keys, paths, label, per_extra):
        """The mean and settled frame of each variant, and what one more of its kind costs."""
        base = None
        for key in keys:
            figures = mean_ms(args.exe, paths[key], args.frames, args.settle, args.runs)
            base = base or figures
            line = label(key)
            for name, ms, first in zip(("mean", "settled"), figures, base):
                if ms is None:
                    continue
                line += f" {name}_ms_per_frame={ms:.4f}" + (per_extra(key, name, ms - first) if key != keys[0] else "")
            print(line)

    series(COPIES, files, lambda n: f"houses={n} items={items * n} doors={len(house['doors']) * n}",
           lambda n, name, extra: f" {name}_per_extra_house_ms={extra / (n - 1):.4f}"
                                  f" {name}_per_extra_item_us={extra / (n - 1) * 1000 / items:.4f}")
    if args.instructions:
        counts = {n: instructions(files[n], args.exe) for n in COPIES}
        line = "instructions_per_frame " + " ".join(f"houses={n}:{counts[n]}" for n in COPIES)
        line += f" per_extra_house={(counts[COPIES[-1]] - counts[1]) / (COPIES[-1] - 1):.0f}"
        print(line)
    series(extras, padded, lambda k: f"extra_items={k}",
           lambda k, name, extra: f" {name}_per_extra_item_us={extra * 1000 / k:.4f}")
    if args.instructions:
        counts = {k: instructions(padded[k], args.exe) for k in extras}
        line = "instructions_per_frame " + " ".join(f"extra_items={k}:{counts[k]}" for k in extras)
        line += f" per_extra_item={(counts[extras[-1]] - counts[0]) / extras[-1]:.1f}"
        print(line)

if __name__ == "__main__":
    main()
