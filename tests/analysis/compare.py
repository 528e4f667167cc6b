#!/usr/bin/env python3
"""Compares the analysis with its oracle, field by field, on generated deals.

  compare.py [--deals N] [--seed S] [--jobs J] -- PROGRAM [ARG...]

PROGRAM reads the deals as the test driver does (driver.cpp: tab-separated
texts, one deal a line) and writes one analysis JSON object a line. The
oracle takes each year's IRR from the program only as the place to try
first: it checks that place by the exact signs at both neighbouring
midpoints, and searches the whole range itself where they disagree. Exits 1
on any difference, listing the first ones."""

import argparse
import json
import multiprocessing
import os
import random
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import deals  # noqa: E402
import oracle  # noqa: E402

BATCH = 2000


def hints(result):
    out = {}
    for year in result.get("years") or []:
        if year.get("irr") is not None:
            out[year["year"]] = int(round(float(year["irr"]) * 100))
    return out


def check_batch(args):
    seed, start, count, program = args
    rng = random.Random("%d:%d" % (seed, start))
    batch = [deals.deal(rng) for _ in range(count)]
    text = "".join(deals.line(*d) + "\n" for d in batch)
    run = subprocess.run(program, input=text.encode(), stdout=subprocess.PIPE, check=True)
    lines = run.stdout.decode().splitlines()
    if len(lines) != count:
        return count, ["program wrote %d lines for %d deals" % (len(lines), count)]
    differences = []
    for k, (d, out) in enumerate(zip(batch, lines)):
        got = json.loads(out)
        sep, cells, inputs = d
        want = oracle.analyse(cells, inputs, sep, hints(got))
        if got != want:
            fields = [key for key in want if got.get(key) != want[key]]
            detail = []
            for key in fields:
                if key == "years" and len(got["years"]) == len(want["years"]):
                    for gy, wy in zip(got["years"], want["years"]):
                        for f in wy:
                            if gy.get(f) != wy[f]:
                                detail.append("year %d %s: program %r, oracle %r" % (wy["year"], f, gy.get(f), wy[f]))
                else:
                    detail.append("%s: program %r, oracle %r" % (key, got.get(key), want[key]))
            differences.append("deal %d: %s\n    %s" % (start + k, deals.line(*d).replace("\t", " | "),
                                                     "\n    ".join(detail[:6])))
    return count, differences


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deals", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    started = time.monotonic()
    tasks = [(args.seed, start, min(BATCH, args.deals - start), args.program)
             for start in range(0, args.deals, BATCH)]
    total, differences = 0, []
    with multiprocessing.Pool(args.jobs) as pool:
        for count, found in pool.imap(check_batch, tasks):
            total += count
            differences += found
            if total % 100000 == 0:
                print("%d deals, %d differences, %.0f s" % (total, len(differences), time.monotonic() - started),
                      file=sys.stderr, flush=True)
    for d in differences[:20]:
        print(d)
    print("%d deals, %d differences, %.1f s" % (total, len(differences), time.monotonic() - started))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
