#!/usr/bin/env python3
"""Compares the analysis with its oracle, field by field, on generated deals.

  compare.py [--deals N] [--seed S] [--jobs J] [--batch] -- PROGRAM [ARG...]

PROGRAM reads the deals as the test driver does (driver.cpp: tab-separated
texts, one deal a line) and writes one analysis JSON object a line. With
--batch, PROGRAM is worksheet-batch (or a command that runs it): it reads a
CSV table of the worksheet's inputs and the analysis inputs, and is given
--analysis --format jsonl --columns with the nine cells the analysis reads
(and --decimal); the oracle then analyses the texts that the worksheet left
in those cells. The
oracle takes each year's IRRs from the program only as the places to try
first: it checks a single one by the exact signs at both neighbouring
midpoints, several by Sturm's counts in each one's rounding cell and in
all, and searches the whole range itself where they disagree. Exits 1
on any difference, listing the first ones."""

import argparse
import collections
import csv
import io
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
    """Each year's IRRs as the program gives them: hundredths, or 'above'."""
    out = {}
    for year in result.get("years") or []:
        roots = year.get("irr_roots")
        if isinstance(roots, list) and all(isinstance(r, str) for r in roots):
            try:
                out[year["year"]] = ["above" if r == ">1000.00" else int(round(float(r) * 100)) for r in roots]
            except ValueError:
                pass
    return out


def csv_field(text):
    return '"' + text.replace('"', '""') + '"' if any(c in text for c in ',"\n') else text


def run_worksheet_batch(program, rng, count):
    """Deals through worksheet-batch: [(deal, analysis)], deal as the driver's."""
    out = []
    # One separator a run: the batch's --decimal is the table's.
    sep = "," if rng.random() < 0.15 else "."
    rows = []
    while len(rows) < count:
        s, row = deals.batch_deal(rng)
        if s == sep:
            rows.append(row)
    table = ",".join(csv_field(c) for c in deals.BATCH_COLUMNS) + "\n"
    table += "".join(",".join(csv_field(f) for f in row) + "\n" for row in rows)
    command = program + ["--analysis", "--format", "jsonl", "--quiet", "--cell-names", "--jobs", "1", "--decimal", sep,
                         "--columns", ",".join(deals.ANALYSED_CELLS)]
    run = subprocess.run(command, input=table.encode(), stdout=subprocess.PIPE, check=True)
    # The same as CSV: its analysis columns, by name.
    csv_run = subprocess.run([c for c in command if c not in ("--format", "jsonl")], input=table.encode(),
                             stdout=subprocess.PIPE, check=True)
    csv_rows = list(csv.DictReader(io.StringIO(csv_run.stdout.decode(), newline="")))
    for line in run.stdout.decode().splitlines():
        obj = json.loads(line, parse_float=str, parse_int=str)
        cells = {}
        for name in deals.ANALYSED_CELLS:
            # An empty cell is null in JSON Lines.
            text = "" if obj[name] is None else obj[name]
            # A number's digits come with "." in JSON; the cell held the separator.
            cells[int(name[4:])] = text.replace(".", sep) if isinstance(text, str) and sep != "." else text
        analysis = obj["analysis"]
        for key in ("hold_years", "payoff_month"):
            if analysis[key] is not None:
                analysis[key] = int(analysis[key])
        for year in analysis["years"]:
            year["year"] = int(year["year"])
        out.append(((sep, cells, dict(zip(deals.INPUTS, rows[len(out)][-len(deals.INPUTS):]))), analysis,
                    csv_rows[len(out)] if len(out) < len(csv_rows) else {}))
    return out


# The CSV's figure columns: the summary's, the hold's last cash to receive.
CSV_FIGURES = ("hold_years", "invested", "payment", "irr", "total_profit", "equity_multiple", "cash_to_receive",
               "payoff_month", "total_interest", "interest_saved", "cap_rate", "debt_cover", "loan_to_value",
               "break_even_occupancy", "rent_multiplier")


def csv_differences(sep, inputs, want, row):
    """Where the CSV row departs from the oracle's analysis: each figure with
    the --decimal separator, the inputs as given, the notes one a line."""
    out = []
    for key in CSV_FIGURES:
        value = want["years"][-1]["cash_to_receive"] if key == "cash_to_receive" and want["years"] else want.get(key)
        if key == "cash_to_receive" and not want["years"]:
            value = None
        if key == "hold_years" and value is None:
            text = inputs.get("hold_years", "")  # the hold as typed where the analysis is empty
        else:
            text = "" if value is None else str(value).replace(".", sep)
        if row.get(key) != text:
            out.append("CSV %s: program %r, oracle %r" % (key, row.get(key), text))
    for name in deals.INPUTS:
        if name != "hold_years" and row.get(name) != inputs.get(name, ""):
            out.append("CSV %s: program %r, given %r" % (name, row.get(name), inputs.get(name, "")))
    if row.get("analysis_notes") != "\n".join(want["notes"]):
        out.append("CSV analysis_notes: program %r, oracle %r" % (row.get("analysis_notes"), want["notes"]))
    return out


def check_batch(args):
    seed, start, count, program, batch_mode = args
    rng = random.Random("%d:%d" % (seed, start))
    if batch_mode:
        results = run_worksheet_batch(program, rng, count)
    else:
        batch = [deals.deal(rng) for _ in range(count)]
        text = "".join(deals.line(*d) + "\n" for d in batch)
        run = subprocess.run(program, input=text.encode(), stdout=subprocess.PIPE, check=True)
        results = [(d, json.loads(line), None) for d, line in zip(batch, run.stdout.decode().splitlines())]
    if len(results) != count:
        return count, ["program wrote %d results for %d deals" % (len(results), count)], collections.Counter()
    differences, roots = [], collections.Counter()
    for k, (d, got, csv_row) in enumerate(results):
        sep, cells, inputs = d
        want = oracle.analyse(cells, inputs, sep, hints(got))
        tally = [len(y["irr_roots"]) for y in want["years"] if y["irr_roots"] is not None]
        roots.update(min(n, 3) for n in tally)
        if csv_row is not None:
            found = csv_differences(sep, inputs, want, csv_row)
            if found:
                differences.append("deal %d (CSV): %s\n    %s" % (start + k, deals.line(*d).replace("\t", " | "),
                                                                "\n    ".join(found[:6])))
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
    return count, differences, roots


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deals", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--batch", action="store_true", help="PROGRAM is worksheet-batch")
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    started = time.monotonic()
    tasks = [(args.seed, start, min(BATCH, args.deals - start), args.program, args.batch)
             for start in range(0, args.deals, BATCH)]
    total, differences, roots = 0, [], collections.Counter()
    with multiprocessing.Pool(args.jobs) as pool:
        for count, found, tally in pool.imap(check_batch, tasks):
            total += count
            differences += found
            roots.update(tally)
            if total % 100000 == 0:
                print("%d deals, %d differences, %.0f s" % (total, len(differences), time.monotonic() - started),
                      file=sys.stderr, flush=True)
    for d in differences[:20]:
        print(d)
    print("%d deals, %d differences, %.1f s; years with 0, 1, 2 and 3 or more IRRs: %s" % (
        total, len(differences), time.monotonic() - started, ", ".join(str(roots[n]) for n in range(4))))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
