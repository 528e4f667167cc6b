#!/usr/bin/env python3
"""Writes tests/data/transcendental.txt: the two steps of the logarithm and
the exponential that are each one rounding to extended, y log2 x and
2^f - 1, whose last bit the x87 instructions of those names do not pin
down; the engine rounds them correctly. Each case has its correctly
rounded extended result, worked out here independently of the engine with
Python's exact fractions and its decimal arithmetic at 240 significant
digits:

    ylog2x  X  RESULT    RESULT = ln2e * log2 X rounded to extended, where
                          ln2e is the extended value nearest to ln 2 (so
                          that this is the logarithm's one rounding)
    f2xm1   F  RESULT    RESULT = 2^F - 1 rounded to extended (|F| <= 1/2)

one case a line, fields separated by a tab, values as hexadecimal floats
("0x1.<16 hex digits>p<exp>", "0x0.<16 hex digits>p-16382" for denormals,
"-" before a negative one), the format of numbers_read.txt.

Each exact value is approximated with a relative error far below 10^-200;
a case whose approximation lies within 10^-180 (relative) of a midpoint
between two extended values, where the rounding could not be told, stops
the generator (none comes anywhere near; the closest is printed).

The cases: the arguments the worksheet's loan step meets (1 + a monthly
interest rate as a double, an exponent n ln q as a double), values next to
1 and to powers of two, denormals, the extremes of the range and random
ones of every size. A fixed seed makes the file the same on every run.
Last come hard cases of the logarithm, x = 2^k (1 + j 2^-63) and
x = 2^k (1 - j 2^-64) for small j whose result lies next to a midpoint,
decided by a second-order term (src/engine/transcendental.cpp explains
them): the engine's 128-bit pass cannot settle them, so the tests cross its
256-bit pass. The generator checks that each lies within 2^-56 units of the
last place of a midpoint, which no 128-bit pass can tell.
Run from the repository root:  python3 tools/gen_transcendental_cases.py
"""

import decimal
import pathlib
import random
import struct
from decimal import Decimal
from fractions import Fraction

from gen_number_cases import floor_log2, pow2

PRECISION = 240
decimal.getcontext().prec = PRECISION
EMIN = -16382
TIE_MARGIN = Fraction(1, 10**180)

LN2 = Decimal(2).ln()
# The extended value nearest to ln 2, as the worksheet's constant.
LN2_EXT = Fraction(0xB17217F7D1CF79AC, 1 << 64)


closest = [Fraction(1)]


def round_ext(q):
    """(negative, m, e) with m 2^e the extended value nearest to |q| (q an
    approximation, not exact): m < 2^64, denormal below the normal range."""
    negative = q < 0
    q = abs(q)
    quantum = max(floor_log2(q), EMIN) - 63
    scaled = q / pow2(quantum)
    n = scaled.numerator // scaled.denominator
    rest = scaled - n
    distance = abs(rest - Fraction(1, 2)) / scaled
    closest[0] = min(closest[0], distance)
    if distance < TIE_MARGIN:
        raise SystemExit(f"too close to a midpoint to round: {q}")
    if rest > Fraction(1, 2):
        n += 1
    if n == 1 << 64:
        n >>= 1
        quantum += 1
    return negative, n, quantum


def ulps_from_midpoint(q):
    """|q| - the nearest midpoint between two extended values, in units of
    the last place of |q|'s binade (q an exact rational, not a midpoint)."""
    q = abs(q)
    quantum = max(floor_log2(q), EMIN) - 63
    scaled = q / pow2(quantum)
    rest = scaled - scaled.numerator // scaled.denominator
    return abs(rest - Fraction(1, 2))


def hex_ext(negative, m, e):
    sign = "-" if negative else ""
    if m == 0:
        return f"{sign}0x0p+0"
    if m < 1 << 63:  # denormal
        assert e == EMIN - 63
        return f"{sign}0x0.{m << 1:016x}p{EMIN:+d}"
    return f"{sign}0x1.{(m - (1 << 63)) << 1:016x}p{e + 63:+d}"


def value(negative, m, e):
    v = m * pow2(e)
    return -v if negative else v


def to_decimal(q):
    return Decimal(q.numerator) / Decimal(q.denominator)


def y_log2_x(x):
    """ln2e * log2 x for x > 0 not a power of two."""
    log2 = to_decimal(x).ln() / LN2
    return LN2_EXT * Fraction(log2)


def expm1(x):
    """e^x - 1 for |x| <= 0.35, by its series (no cancellation)."""
    term = x
    total = Decimal(0)
    k = 1
    while term != 0 and abs(term) > abs(total) * Decimal(10) ** -(PRECISION + 5):
        total += term
        k += 1
        term = term * x / k
    return total + term


def two_to_f_minus_one(f):
    return Fraction(expm1(to_decimal(f) * LN2))


def random_ext(rng, low, high):
    """A positive normal extended value with exponent in [low, high]."""
    m = rng.getrandbits(64) | (1 << 63)
    return (False, m, rng.randint(low, high) - 63)


def double_parts(d):
    bits = struct.unpack("<Q", struct.pack("<d", d))[0]
    exponent = (bits >> 52) & 0x7FF
    fraction = bits & ((1 << 52) - 1)
    m = fraction | (1 << 52)
    # as a normal extended value: m shifted to 64 bits
    return (d < 0, m << 11, exponent - 1023 - 63)


def log_arguments(rng):
    args = []
    # 1 + monthly rates as the loan step forms them (doubles).
    for _ in range(300):
        rate = rng.choice([rng.randint(1, 2000) / 100, rng.uniform(0.01, 30)])
        args.append(double_parts(rate / 100 / 12 + 1))
    # Next to 1, and next to powers of two.
    for k in range(1, 40):
        args.append((False, (1 << 63) + k, -63))
        args.append((False, (1 << 64) - k, -64))
    for _ in range(100):
        e = rng.randint(-16382, 16383)
        args.append((False, (1 << 63) + rng.randint(1, 5), e - 63))
        args.append((False, (1 << 64) - rng.randint(1, 5), e - 63))
    # Denormals, and the largest value.
    for _ in range(60):
        args.append((False, rng.getrandbits(rng.randint(1, 63)) | 1, EMIN - 63))
    args.append((False, (1 << 64) - 1, 16383 - 63))
    # Random ones of every size.
    for _ in range(400):
        args.append(random_ext(rng, -16382, 16383))
    for _ in range(300):
        args.append(random_ext(rng, -30, 30))
    return [a for a in args if a[1] & (a[1] - 1) != 0]  # powers of two are exact


# Hard cases of the logarithm, as (biased exponent, significand): found by
# the engine's 128-bit pass giving nothing for them among x = 2^k (1 + j
# 2^-63) and 2^k (1 - j 2^-64), j = 1 .. 8, over every k; checked here.
HARD_LOG_ARGUMENTS = [
    (16386, 0x8000000000000001),  # 8 + 2^-60
    (16386, 0x8000000000000007),
    (16391, 0x8000000000000002),
    (16462, 0x8000000000000006),
    (18931, 0x8000000000000008),
    (2492, 0x8000000000000002),
    (10483, 0x8000000000000008),
    (13500, 0x8000000000000002),
    (16384, 0xFFFFFFFFFFFFFFFF),  # 4 - 2^-62
    (16460, 0xFFFFFFFFFFFFFFF8),
    (1156, 0xFFFFFFFFFFFFFFF8),
    (14724, 0xFFFFFFFFFFFFFFF8),
]


def hard_log_arguments():
    return [(False, m, e - 16383 - 63) for e, m in HARD_LOG_ARGUMENTS]


def fraction_arguments(rng):
    args = []
    # The exponential's f for the worksheet's exponents: t = x log2 e, i and
    # f = t - i, with x a double.
    log2e = Fraction(0xB8AA3B295C17F0BC, 1 << 63)
    for _ in range(300):
        x = rng.uniform(-60, 60)
        neg, m, e = double_parts(x)
        t = round_ext(value(neg, m, e) * log2e)
        tv = value(*t)
        i = round(tv)  # Fraction rounding: ties to even
        f = tv - i
        if f != 0:
            args.append((f < 0, abs(f)))
    # |f| from 1/2 down to the denormals, and exactly 1/2.
    for sign in (False, True):
        args.append((sign, Fraction(1, 2)))
    for _ in range(500):
        neg, m, e = random_ext(rng, -64, -1)
        args.append((rng.random() < 0.5, m * pow2(e)))
    for _ in range(150):
        neg, m, e = random_ext(rng, -16382, -65)
        args.append((rng.random() < 0.5, m * pow2(e)))
    for _ in range(40):
        m = rng.getrandbits(rng.randint(1, 63)) | 1
        args.append((rng.random() < 0.5, m * pow2(EMIN - 63)))
    result = []
    for neg, f in args:
        r = round_ext(f)  # exact: f is an extended value already
        assert value(*r) == f
        result.append((neg, r[1], r[2]))
    return result


def main():
    rng = random.Random(20261216)
    lines = ["# Generated by tools/gen_transcendental_cases.py: OPERATION<tab>ARGUMENT<tab>RESULT"]
    for neg, m, e in log_arguments(rng):
        x = value(neg, m, e)
        lines.append(f"ylog2x\t{hex_ext(neg, m, e)}\t{hex_ext(*round_ext(y_log2_x(x)))}")
    for neg, m, e in fraction_arguments(rng):
        f = value(neg, m, e)
        lines.append(f"f2xm1\t{hex_ext(neg, m, e)}\t{hex_ext(*round_ext(two_to_f_minus_one(f)))}")
    for neg, m, e in hard_log_arguments():
        exact = y_log2_x(value(neg, m, e))
        distance = ulps_from_midpoint(exact)
        if distance >= Fraction(1, 1 << 56):
            raise SystemExit(f"not a hard case: {hex_ext(neg, m, e)} is {float(distance):.3g} units from a midpoint")
        lines.append(f"ylog2x\t{hex_ext(neg, m, e)}\t{hex_ext(*round_ext(exact))}")
    root = pathlib.Path(__file__).resolve().parent.parent
    out = root / "tests" / "data" / "transcendental.txt"
    out.write_text("\n".join(lines) + "\n")
    print(f"wrote {out}: {len(lines) - 1} cases; closest to a midpoint: {float(closest[0]):.3g} (relative)")


if __name__ == "__main__":
    main()
