#!/usr/bin/env python3
"""Replays the working of every cell, step by step, with arithmetic of its own.

Generates worksheets (scripts of typed edits, with either decimal separator,
with texts that fail to read now and then), runs each through
`worksheet-replay --explain all --json`, and checks every cell's working:

- each read gives the value that reading the text gives (this file's own
  reading of a number, or of an integer);
- each operation, replayed on its operands with exact rationals and this
  file's own rounding (to extended: 64-bit significand; to a double;
  truncation toward zero; ln and exp as the worksheet defines them, through
  decimal arithmetic at 120 digits), gives the recorded result to the bit;
- every operand that names an earlier step holds that step's result;
- the written value, written as a number by this file's own writing, is the
  cell's text as the worksheet shows it (dump), for every computed cell;
- a copied text is the copied cell's text, a typed one the cell's.

usage: replay_working.py [--sheets N] [--seed S] COMMAND...   (2000 sheets, seed 1)
COMMAND is worksheet-replay (with an emulator before it, in a cross build).
"""

import argparse
import concurrent.futures
import decimal
import json
import os
import random
import subprocess
import sys
from fractions import Fraction

# --- the formats --------------------------------------------------------------

EXT_DIGITS, EXT_MIN_EXP = 64, -16382      # significand bits; smallest normal 2^-16382
DBL_DIGITS, DBL_MIN_EXP = 53, -1022


def floor_log2(a):
    """The e with 2^e <= a < 2^(e+1), for a Fraction a > 0."""
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    elif Fraction(2) ** (e + 1) <= a:
        e += 1
    return e


def round_to(x, digits, min_exp):
    """x rounded to nearest, ties to even, with `digits` significand bits
    (denormal below 2^min_exp). Overflow does not arise in what is replayed."""
    if x == 0:
        return Fraction(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = max(floor_log2(a), min_exp)
    quantum = Fraction(2) ** (e - digits + 1)
    n, rest = divmod(a, quantum)
    n = int(n)
    if rest * 2 > quantum or (rest * 2 == quantum and n % 2 == 1):
        n += 1
    return sign * n * quantum


def ext(x):
    return round_to(x, EXT_DIGITS, EXT_MIN_EXP)


def dbl(x):
    return round_to(x, DBL_DIGITS, DBL_MIN_EXP)


def from_bits(text):
    """An extended value from the working's "SEEE:SSSSSSSSSSSSSSSS" and its sign."""
    high, low = text.split(":")
    se, sig = int(high, 16), int(low, 16)
    negative = bool(se & 0x8000)
    biased = se & 0x7FFF
    assert biased != 0x7FFF, "an infinity or NaN in a working: " + text
    value = Fraction(sig) * Fraction(2) ** (max(biased, 1) - 16383 - 63)
    return (-value if negative else value), negative


def round_half_even(x):
    n = x.numerator // x.denominator
    rest = x - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    return n


# --- reading and writing numbers, as the worksheet does ------------------------

def power(k):
    return ext(Fraction(10) ** k)


def scale(m, n):
    """m times 10^n with the worksheet's three factors, each product rounded."""
    if n == 0:
        return m
    k = abs(n)
    if n < 0 and k >= 5120:
        return Fraction(0)
    factors = [power(k % 32)]
    if (k // 32) % 16:
        factors.append(power(32 * ((k // 32) % 16)))
    if k // 512:
        factors.append(power(512 * (k // 512)))
    for f in factors:
        m = ext(m * f) if n > 0 else ext(m / f)
    return m


def read_number(text, sep):
    s = text.lstrip(" ")
    negative = False
    if s[:1] in ("+", "-"):
        negative = s[0] == "-"
        s = s[1:]
    whole = ""
    while s[:1].isdigit():
        whole, s = whole + s[0], s[1:]
    fraction = ""
    if s.startswith(sep):
        s = s[len(sep):]
        while s[:1].isdigit():
            fraction, s = fraction + s[0], s[1:]
    exponent = 0
    if s[:1] in ("E", "e"):
        s = s[1:]
        minus = False
        if s[:1] in ("+", "-"):
            minus, s = s[0] == "-", s[1:]
        while s[:1].isdigit() and exponent < 500:
            exponent, s = exponent * 10 + int(s[0]), s[1:]
        if minus:
            exponent = -exponent
    assert s.strip(" ") == "", "a text the worksheet read: %r" % text
    m = Fraction(0)
    for d in whole + fraction:
        m = ext(ext(m * 10) + int(d))
    v = scale(m, exponent - len(fraction))
    return (-v if negative else v), negative


def read_integer(text):
    s = text.lstrip(" ")
    negative = s[:1] == "-"
    if s[:1] in ("+", "-"):
        s = s[1:]
    for prefix in ("$", "0x", "0X", "x", "X"):
        if s.startswith(prefix) and len(s) > len(prefix):
            v = int(s[len(prefix):], 16)
            if negative:
                v = -v
            v %= 2 ** 32
            return v - 2 ** 32 if v >= 2 ** 31 else v
    v = int(s)
    return -v if negative else v


def write_number(v, sep):
    if v == 0 or abs(v) < Fraction(2) ** EXT_MIN_EXP:
        return "0"
    a = abs(v)
    b = floor_log2(a) + 16383
    e = (b - 16383) * 19728 // 65536 + 1
    while True:
        s = round_half_even(scale(a, 18 - e))
        if s >= 10 ** 18:
            s = round_half_even(ext(Fraction(s, 10)))
            e += 1
        if s >= 10 ** 17:
            break
        e -= 1
    d = str(s)
    first = int(d[:15])
    if int(d[15]) >= 5:
        first += 1
    d = str(first)
    if len(d) > 15:
        d = "1"
        e += 1
    d = d.rstrip("0") or "0"
    k = len(d)
    sign = "-" if v < 0 else ""
    if e > 15 or e < -3:
        mantissa = d[0] + (sep + d[1:] if k > 1 else "")
        return "%s%sE%s%d" % (sign, mantissa, "-" if e - 1 < 0 else "", abs(e - 1))
    if e >= 1:
        digits = d.ljust(e, "0")
        return sign + digits[:e] + (sep + digits[e:] if k > e else "")
    return sign + "0" + sep + "0" * (-e) + d


# --- the logarithm and the exponential ---------------------------------------------

K_LN2 = from_bits("3ffe:b17217f7d1cf79ac")[0]
K_LOG2E = from_bits("3fff:b8aa3b295c17f0bc")[0]
CONTEXT = decimal.Context(prec=120)


def to_decimal(x):
    return CONTEXT.divide(decimal.Decimal(x.numerator), decimal.Decimal(x.denominator))


def ln(x):
    log2x = CONTEXT.divide(to_decimal(x).ln(CONTEXT), decimal.Decimal(2).ln(CONTEXT))
    return ext(Fraction(CONTEXT.multiply(to_decimal(K_LN2), log2x)))


def two_to_the_f_minus_one(f):
    if f == 0:
        return Fraction(0)
    value = CONTEXT.subtract(CONTEXT.multiply(to_decimal(f), decimal.Decimal(2).ln(CONTEXT)).exp(CONTEXT), 1)
    return ext(Fraction(value))


def exp(x):
    t = ext(x * K_LOG2E)
    i = round_half_even(t)
    f = t - i
    r = ext(two_to_the_f_minus_one(f) + 1)
    return ext(r * Fraction(2) ** i)


# --- checking a working -------------------------------------------------------------

def zero_sign(op, a, b):
    """The sign of a zero result, as IEEE arithmetic (to nearest) gives it."""
    (va, na), (vb, nb) = a, b
    if op == "mul" or op == "div":
        return na != nb
    if op == "add":
        return na and nb if va == 0 and vb == 0 else False
    if op == "sub":
        return na and not nb if va == 0 and vb == 0 else False
    return False


def replay(op, a, b):
    """The exact replay of one operation: (value, sign of a zero)."""
    va, na = a
    if op == "add":
        return ext(va + b[0]), zero_sign(op, a, b)
    if op == "sub":
        return ext(va - b[0]), zero_sign(op, a, b)
    if op == "mul":
        return ext(va * b[0]), zero_sign(op, a, b)
    if op == "div":
        return ext(va / b[0]), zero_sign(op, a, b)
    if op == "double":
        return dbl(va), na
    if op == "truncate":
        return Fraction(int(va)), na
    if op == "ln":
        return ln(va), False
    if op == "exp":
        return exp(va), False
    raise AssertionError("unknown operation " + op)


def check_working(w, texts, sep, where):
    cell, source = w["cell"], w["source"]
    name = "Edit%d" % cell
    assert w["text"] == texts[cell], "%s: %s's working is of %r, the cell shows %r" % (where, name, w["text"], texts[cell])
    assert w["written"] == texts[cell], "%s: %s's working wrote %r, the cell shows %r" % (where, name, w["written"], texts[cell])
    if source == "copy":
        copied = w["copiedFrom"]["cell"]
        if w["stop"] is None:
            assert texts[copied] == texts[cell], "%s: %s copies %s" % (where, name, copied)
        return 0
    if source in ("typed", "text"):
        return 0
    if source == "cleared":
        assert texts[cell] == "", where
        return 0
    assert source == "number", "%s: %s has no working (%s)" % (where, name, source)
    results = []
    for k, step in enumerate(w["steps"], 1):
        here = "%s: %s step %d (%s)" % (where, name, k, step["op"])
        got = from_bits(step["result"]["bits"])
        if step["op"] == "number":
            expected = read_number(step["text"], sep)
        elif step["op"] == "integer":
            expected = Fraction(read_integer(step["text"])), False
        else:
            operands = []
            for key in ("a", "b"):
                if key not in step:
                    continue
                o = step[key]
                value = from_bits(o["bits"])
                if o["step"]:
                    assert 0 < o["step"] < k and results[o["step"] - 1] == value, "%s: operand %s is not step %d" % (here, key, o["step"])
                operands.append(value)
            expected = replay(step["op"], operands[0], operands[1] if len(operands) > 1 else None)
        assert expected[0] == got[0] and (got[0] != 0 or expected[1] == got[1]), \
            "%s: recorded %s, replayed %s" % (here, float(got[0]), float(expected[0]))
        assert step["result"]["shown"] == write_number(got[0], sep), here
        results.append(got)
    value = from_bits(w["value"]["bits"])
    if w["value"]["step"]:
        assert results[w["value"]["step"] - 1] == value, "%s: %s writes another value than its step" % (where, name)
    shown = write_number(value[0], sep)
    assert shown == texts[cell], "%s: %s's working gives %r, the cell shows %r" % (where, name, shown, texts[cell])
    return len(w["steps"])


# --- sheets -------------------------------------------------------------------------------

UNITS, SIZES, RENTS, VACANCIES = (1, 12, 13, 14), (3, 16, 17, 18), (5, 24, 25, 26), (2, 40, 41, 42)
EXPENSES = (10, 19, 27, 31, 43, 51, 52, 53)
OPEN_RESULTS = (9, 48, 49, 50, 67, 68, 69, 70, 71)


def number_text(rng, low, high, sep, places=2):
    v = rng.uniform(low, high)
    form = rng.random()
    if form < 0.5:
        text = str(int(v))
    elif form < 0.85:
        text = ("%." + str(places) + "f") % v
    elif form < 0.93:
        text = "%.3fE2" % (v / 100)
    else:
        text = repr(v)
    return text.replace(".", sep)


def edge_text(rng, sep):
    return rng.choice(["0", "00", "0" + sep + "0", "-", "abc", sep, "-0", "1E", " 12 ", "1" + sep + "5" + sep + "3",
                       "1E600", "-3" + sep + "25", "", "1e-5"])


def sheet(rng):
    sep = "," if rng.random() < 0.5 else "."
    edits = []
    for row in range(4):
        if row and rng.random() < 0.5:
            continue
        edits.append((UNITS[row], number_text(rng, 1, 12, sep, 1)))
        edits.append((SIZES[row], number_text(rng, 20, 150, sep)))
        edits.append((RENTS[row], number_text(rng, 300, 3000, sep)))
        if rng.random() < 0.7:
            edits.append((VACANCIES[row], number_text(rng, 0, 15, sep)))
    for cell in EXPENSES:
        if rng.random() < 0.5:
            edits.append((cell, number_text(rng, 0, 800, sep)))
    if rng.random() < 0.3:
        edits.append((57, number_text(rng, 0, 5000, sep)))
    edits.append((61, number_text(rng, 2, 12, sep)))
    edits.append((64, number_text(rng, 0, 200000, sep, 0)))
    edits.append((65, number_text(rng, 0, 15, sep, 3)))
    edits.append((66, str(rng.choice([12, 60, 120, 180, 240, 300, 360, 480, rng.randint(1, 600)]))))
    rng.shuffle(edits)
    # Now and then an edge: a text that does not read, a zero, a typed
    # loan amount or an open result typed over; later corrected or not.
    for _ in range(rng.choice((0, 0, 1, 2, 3))):
        cell = rng.choice([c for c, _ in edits] + [63, 63] + list(OPEN_RESULTS))
        at = rng.randrange(len(edits) + 1)
        edits.insert(at, (cell, edge_text(rng, sep)))
        if rng.random() < 0.5:
            edits.append((cell, number_text(rng, 1, 100, sep)))
    lines = ["decimal ,"] if sep == "," else []
    for cell, text in edits:
        if text == "":
            lines.append("clear Edit%d" % cell)
        elif rng.random() < 0.3:
            lines.append("type Edit%d %s" % (cell, text))
        else:
            lines.append("set Edit%d %s" % (cell, text))
    lines.append("dump")
    return sep, "\n".join(lines) + "\n"


def run(program, script):
    done = subprocess.run(program + ["--explain", "all", "--json"], input=script.encode(), capture_output=True, check=True)
    texts, workings = {}, []
    for line in done.stdout.decode().splitlines():
        if line.startswith("{"):
            workings.append(json.loads(line))
        elif line.startswith("Edit") and "=" in line:
            name, text = line.split("=", 1)
            texts[int(name[4:])] = text
    return texts, workings


def check_sheet(job):
    """Runs one sheet and checks its 71 workings: (workings, steps, stops, separator)."""
    program, n, seed, sep, script = job
    where = "sheet %d (seed %d)" % (n, seed)
    texts, workings = run(program, script)
    steps = stops = 0
    try:
        assert len(workings) == 71 and len(texts) == 71, where + ": not every cell explained"
        for w in workings:
            steps += check_working(w, texts, sep, where)
            stops += w["stop"] is not None
    except AssertionError as error:
        raise AssertionError("%s\nscript of %s:\n%s" % (error, where, script)) from None
    return len(workings), steps, stops, sep


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sheets", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    program, sheets, seed = args.command, args.sheets, args.seed
    rng = random.Random(seed)
    jobs = [(program, n, seed) + sheet(rng) for n in range(sheets)]
    cells = steps = stops = 0
    separators = set()
    with concurrent.futures.ProcessPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        for done in pool.map(check_sheet, jobs, chunksize=20):
            cells, steps, stops = cells + done[0], steps + done[1], stops + done[2]
            separators.add(done[3])
    assert separators == {",", "."}, "both separators"
    assert stops > 0, "no cell was left by a failing run: the sheets test too little"
    print("%d sheets, %d workings, %d steps replayed, %d cells kept from an earlier run" % (sheets, cells, steps, stops))


if __name__ == "__main__":
    main()
