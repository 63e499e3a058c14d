#!/usr/bin/env python3
"""The bench house at 1, 2, 4 and 8 houses: how the frame's cost grows with the scene.

Each copy of the house (its boxes, ramp, doors, windows, trigger volumes and items) stands beside
the last along x; the player, the enemy and the navigation mesh stay in the first, so every
other house is still scenery, shut doors and items asleep on their shelves, which should cost
next to nothing. Writes bench-house-xN.json into OUT and, given the executable, runs each with
--bench-scene and prints the mean frame and the cost of one more house and one more sleeping
item.

    bench/scale_bench_house.py [--house FILE] [--out DIR] [--exe build/release/hushhouse]
                               [--frames N] [--runs R]
"""
import argparse
import copy
import json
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


def house_width(house):
    xs = []
    for name in LISTS:
        for e in house.get(name, []):
            for pose in (e, e.get("closed"), e.get("open")):
                if isinstance(pose, dict) and "center" in pose:
                    xs += [pose["center"][0] - pose["size"][0] / 2, pose["center"][0] + pose["size"][0] / 2]
    return max(xs) - min(xs)


def scaled(house, copies):
    out = copy.deepcopy(house)
    step = house_width(house) + GAP
    for n in range(1, copies):
        for name in LISTS:
            out[name] = out.get(name, []) + [shifted(e, n * step, n) for e in house.get(name, [])]
    out["generator"] = f"{house.get('generator', 'bench house')} x{copies} (bench/scale_bench_house.py)"
    out["counts"] = {name: len(out.get(name, [])) for name in LISTS}
    return out


def mean_ms(exe, path, frames, runs):
    """Median over runs of the bench's mean frame (ms)."""
    figures = []
    for _ in range(runs):
        text = subprocess.run([exe, "--bench-scene", str(path), "--frames", str(frames)], check=True,
                              capture_output=True, text=True).stdout
        figures.append(float(re.search(r"mean_ms_per_frame=([0-9.]+)", text).group(1)))
    return statistics.median(figures)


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
    parser.add_argument("--runs", type=int, default=3)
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
    if not args.exe:
        return
    items = len(house.get("items", []))
    base = None
    for n in COPIES:
        ms = mean_ms(args.exe, files[n], args.frames, args.runs)
        line = f"houses={n} items={items * n} doors={len(house['doors']) * n} mean_ms_per_frame={ms:.4f}"
        if base is None:
            base = ms
        else:
            per_house = (ms - base) / (n - 1)
            line += f" per_extra_house_ms={per_house:.4f} per_extra_item_us={per_house * 1000 / items:.4f}"
        print(line)


if __name__ == "__main__":
    main()
