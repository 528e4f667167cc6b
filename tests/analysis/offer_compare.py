#!/usr/bin/env python3
"""Compares "what to offer" with its oracle (offer_oracle.py) on generated
deals with targets, and checks the search's claim.

  offer_compare.py [--deals N] [--seed S] [--jobs J] [--claims] -- PROGRAM [ARG...]

PROGRAM reads the deals as driver.cpp --offer does (the analysis driver's
deals with the four targets after them) and writes one analysis JSON
object a line, with its "offer". With --batch, PROGRAM is
worksheet-batch, given a CSV table of the worksheet's inputs, the analysis
inputs and the four targets, and --analysis --format jsonl; the oracle then
takes the texts the worksheet left in the cells it reads. With --claims
each highest price is also checked against the search's claim: the target
holds there and fails a cent higher, and where it holds at some lower or
higher price but fails at another lower one, the deal is of one of the two
kinds the rules name (a loan that never shrinks, or one paid off inside the
first year, at the prices that break the order). Exits 1 on any difference."""

import argparse
import json
import multiprocessing
import os
import random
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402
import deals  # noqa: E402
import offer_oracle  # noqa: E402
import oracle  # noqa: E402

BATCH = 1000


def number(text, sep):
    try:
        return float(text.strip().replace(sep, ".")) if text else 0.0
    except ValueError:
        return 0.0


def targets(rng, sep, cells):
    """The four targets' texts for a deal, scaled to its rent."""
    rent = max(number(cells.get(56, ""), sep), 1000.0)
    out = {}
    kind = rng.random()
    if kind < 0.1:
        return out  # nothing asked: the highest interest rate alone
    if rng.random() < 0.7:
        out["target_cash_flow"] = rng.choice(("0", "%.2f" % (rent * rng.uniform(-0.3, 0.4)),
                                              str(int(rent * rng.uniform(-0.1, 0.2)))))
    if rng.random() < 0.6:
        out["target_cash_on_cash"] = rng.choice(("%.2f" % rng.uniform(-20, 25), "8", "0", "%.7f" % rng.uniform(0, 12)))
    if rng.random() < 0.6:
        out["target_debt_cover"] = rng.choice(("1.25", "%.3f" % rng.uniform(0.5, 3), "1", "0.0000001"))
    if rng.random() < 0.6:
        out["target_cap_rate"] = rng.choice(("%.2f" % rng.uniform(1, 14), "6", "%.6f" % rng.uniform(0, 40)))
    edge = rng.random()
    if edge < 0.03:
        out[rng.choice(offer_oracle.TARGETS)] = rng.choice(("x", "1E16", "-1E16", "0", "-1", "", "1E400"))
    elif edge < 0.05:
        out["target_cash_flow"] = rng.choice(("-1E15", "1E15", "999999999999999.99", "-5E14"))
    elif edge < 0.07:
        out["target_cap_rate"] = rng.choice(("1E-6", "1000000", "0.0000005"))
    if sep == ",":
        out = {k: v.replace(".", ",") for k, v in out.items()}
    return out


def deal(rng):
    sep, cells, inputs = deals.deal(rng)
    shape = rng.random()
    if shape < 0.05:  # a deposit above the price: no loan at today's price
        price = number(cells.get(62, ""), sep) or 100000.0
        cells[64] = ("%.2f" % (price * rng.uniform(1.0, 1.6))).replace(".", sep)
    elif shape < 0.08:  # a short loan, paid off inside the first year
        cells[66] = str(rng.randint(1, 12))
    return sep, cells, inputs, targets(rng, sep, cells)


def line(sep, cells, inputs, goals):
    return deals.line(sep, cells, inputs) + "\t" + "\t".join(goals.get(n, "") for n in offer_oracle.TARGETS)


def cents(text):
    whole, _, frac = text.partition(".")
    value = int(whole.lstrip("-") or "0") * 100 + int(frac or "0")
    return -value if text.startswith("-") else value


def claims(d, got):
    """The search's claim for each highest price; a list of faults."""
    sep, cells, inputs, goals = d
    faults = []
    probe = offer_oracle.Probe(cells, inputs, goals, sep)
    rng = random.Random(line(*d))
    for k, key in enumerate(offer_oracle.PRICE_KEYS):
        text = got.get(key)
        if text is None:
            continue
        a = cents(text)
        if not probe.holds(k, a) or probe.holds(k, a + 1):
            faults.append("%s %s: the target does not hold there and fail a cent higher" % (key, text))
            continue
        # Prices below and above. Where the order breaks (the target fails
        # at a lower price and holds at a higher one), the rules name the
        # kind: the failing price's loan never shrinks, or one of the two is
        # paid off inside the first year.
        for price in {rng.randint(1, a), max(1, a - rng.randint(1, 1000)), a + rng.randint(1, 10 ** 6),
                      a + rng.randint(1, max(1, a))}:
            if price < a and not probe.holds(k, price):
                low, high = price, a
            elif price > a and probe.holds(k, price):
                low, high = a + 1, price
            else:
                continue
            if not (probe.never_shrinks(low) or probe.paid_in_year_1(low) or probe.paid_in_year_1(high)):
                faults.append("%s %s: fails at %d and holds at %d, and neither loan is of a kind that "
                              "breaks the order" % (key, text, low, high))
    return faults


def through_batch(program, rng, count):
    """Deals with targets through worksheet-batch: [(deal, analysis)]."""
    sep = "," if rng.random() < 0.15 else "."
    rows = []
    while len(rows) < count:
        s, row = deals.batch_deal(rng)
        if s == sep:
            yearly = number(row[0], sep) * number(row[1], sep) * 12
            rows.append((row, targets(rng, sep, {56: "%.2f" % yearly})))
    columns = deals.BATCH_COLUMNS + offer_oracle.TARGETS
    table = ",".join(compare.csv_field(c) for c in columns) + "\n"
    table += "".join(",".join(compare.csv_field(f) for f in row + [goals.get(t, "") for t in offer_oracle.TARGETS])
                     + "\n" for row, goals in rows)
    command = program + ["--analysis", "--format", "jsonl", "--quiet", "--cell-names", "--jobs", "1", "--decimal", sep,
                         "--columns", ",".join(deals.ANALYSED_CELLS)]
    run = subprocess.run(command, input=table.encode(), stdout=subprocess.PIPE, check=True)
    out = []
    for text, (row, goals) in zip(run.stdout.decode().splitlines(), rows):
        obj = json.loads(text, parse_float=str, parse_int=str)
        cells = {}
        for name in deals.ANALYSED_CELLS:
            value = "" if obj[name] is None else obj[name]
            # A number's digits come with "." in JSON; the cell held the separator.
            cells[int(name[4:])] = value.replace(".", sep) if sep != "." else value
        analysis = obj["analysis"]
        out.append(((sep, cells, dict(zip(deals.INPUTS, row[-len(deals.INPUTS):])), goals), analysis))
    return out


def check_batch(args):
    seed, start, count, program, with_claims, batch_mode = args
    rng = random.Random("offer:%d:%d" % (seed, start))
    if batch_mode:
        pairs = through_batch(program, rng, count)
        batch, results = [p[0] for p in pairs], [p[1] for p in pairs]
    else:
        batch = [deal(rng) for _ in range(count)]
        text = "".join(line(*d) + "\n" for d in batch)
        run = subprocess.run(program, input=text.encode(), stdout=subprocess.PIPE, check=True)
        results = [json.loads(out) for out in run.stdout.decode().splitlines()]
    if len(results) != count:
        return count, ["program wrote %d results for %d deals" % (len(results), count)]
    differences = []
    for k, (d, got) in enumerate(zip(batch, results)):
        sep, cells, inputs, goals = d
        offer = got.pop("offer")
        analysed = oracle.analyse(cells, inputs, sep, compare.hints(got))
        want = offer_oracle.offer(cells, inputs, goals, sep, analysed)
        detail = ["%s: program %r, oracle %r" % (key, offer.get(key), want[key])
                  for key in want if offer.get(key) != want[key]]
        if not batch_mode and got != analysed:
            detail.append("the analysis differs from the oracle's")
        if with_claims and not detail:
            detail = claims(d, offer)
        if detail:
            differences.append("deal %d: %s\n    %s" % (start + k, line(*d).replace("\t", " | "),
                                                     "\n    ".join(detail[:6])))
    return count, differences


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deals", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--claims", action="store_true")
    parser.add_argument("--batch", action="store_true", help="PROGRAM is worksheet-batch")
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    started = time.monotonic()
    tasks = [(args.seed, start, min(BATCH, args.deals - start), args.program, args.claims, args.batch)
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
