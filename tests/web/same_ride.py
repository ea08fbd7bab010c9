#!/usr/bin/env python3
"""Plays the same ride with the native game and the WebAssembly runner (under
node) and compares their traces: the scene, setting, log, sound and message
events must be identical, frame for frame. Reports how many state dumps are
identical too, and where the first one differs.

Usage: tests/web/same_ride.py NATIVE_FLUME WASM_FLUME_JS [--script FILE] [--seed N]"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

EVENTS = ("scene", "setting", "log", "sound", "message")


def play(command, script, seed, folder, name):
    settings = os.path.join(folder, name + ".json")
    trace = os.path.join(folder, name + ".jsonl")
    args = command + ["--headless", "--seed", str(seed), "--settings", settings,
                      "--script", script, "--trace", trace]
    done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          timeout=600)
    if done.returncode != 0:
        sys.exit(f"same_ride: {' '.join(args)} failed ({done.returncode}):\n{done.stderr}")
    with open(trace, encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def first_difference(a, b, path=""):
    """The path of the first value that differs between two JSON values."""
    if type(a) is not type(b):
        return path or "."
    if isinstance(a, dict):
        for k in list(a) + [k for k in b if k not in a]:
            if k not in a or k not in b:
                return f"{path}.{k}"
            d = first_difference(a[k], b[k], f"{path}.{k}")
            if d:
                return d
        return None
    if isinstance(a, list):
        if isinstance(a[0] if a else None, dict) and all("path" in o for o in a + b):
            named_a = {o["path"]: o for o in a}
            named_b = {o["path"]: o for o in b}
            for p in list(named_a) + [p for p in named_b if p not in named_a]:
                if p not in named_a or p not in named_b:
                    return f"{path}[{p}] (only in one)"
                d = first_difference(named_a[p], named_b[p], f"{path}[{p}]")
                if d:
                    return d
            return None
        if len(a) != len(b):
            return f"{path} (length {len(a)} vs {len(b)})"
        for i, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, f"{path}[{i}]")
            if d:
                return d
        return None
    return None if a == b else path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("native")
    parser.add_argument("wasm")
    parser.add_argument("--script", default=os.path.join(os.path.dirname(__file__), "ride.txt"))
    parser.add_argument("--seed", type=int, default=5)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="flume-same-ride-") as folder:
        native = play([args.native], args.script, args.seed, folder, "native")
        wasm = play(["node", "--no-experimental-fetch", args.wasm], args.script, args.seed,
                    folder, "wasm")

    ok = True
    pick = lambda trace: [e for e in trace if e["event"] in EVENTS]
    a, b = pick(native), pick(wasm)
    if a == b:
        counts = ", ".join(f"{sum(e['event'] == k for e in a)} {k}" for k in EVENTS)
        print(f"same_ride: identical events ({counts})")
    else:
        ok = False
        i = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        print(f"same_ride: the events differ from event {i} on ({len(a)} native, {len(b)} wasm):")
        for side, events in (("native", a), ("wasm", b)):
            for e in events[i:i + 3]:
                print(f"  {side}: {json.dumps(e, ensure_ascii=False)[:300]}")

    ends = [[e for e in t if e["event"] == "end"] for t in (native, wasm)]
    if ends[0] != ends[1]:
        ok = False
        print(f"same_ride: the runs end differently: {ends[0]} vs {ends[1]}")

    dumps = [[e for e in t if e["event"] == "state"] for t in (native, wasm)]
    same = 0
    for x, y in zip(*dumps):
        if x != y:
            print(f"same_ride: state dumps identical up to frame {x['frame']} exclusive"
                  f" ({same} of {len(dumps[0])}); first difference at {first_difference(x, y)}")
            break
        same += 1
    else:
        print(f"same_ride: all {same} state dumps identical")

    print(f"same_ride: {1 if ok else 0} passed, {0 if ok else 1} failed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
