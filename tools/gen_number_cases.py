#!/usr/bin/env python3
"""Writes tests/data/numbers_read.txt and tests/data/numbers_write.txt: cases
for reading and writing a number, with the results that reading and writing
give by the rules written out at the top of src/engine/number_text.h (the
accepted forms of a number text, the general format with 15 significant
digits), worked out by a second, independent implementation of those rules
in exact rational arithmetic (every rounding to extended done on Python
fractions, no floating point anywhere).

numbers_read.txt, one case a line, fields separated by a tab:
    SEPARATOR <tab> TEXT <tab> EXPECTED
  EXPECTED is the extended value as a hexadecimal float ("0x1.<16 hex
  digits>p<exp>" for normal values, "0x0.<16 hex digits>p-16382" for
  denormal ones, "0x0p+0" for zero, with "-" before it when negative), or
  "reject".
numbers_write.txt:
    VALUE <tab> TEXT
  VALUE as above; TEXT is the number written with the separator ".".

The cases are drawn at random with a fixed seed, so running this again
gives the same files. Run from the repository root:
    python3 tools/gen_number_cases.py
"""

import pathlib
import random
from fractions import Fraction

EMIN = -16382          # exponent of the smallest normal extended value
EMAX = 16383           # exponent of the largest
MAX_EXT = Fraction((1 << 64) - 1) * Fraction(2) ** (EMAX - 63)
MIN_NORMAL = Fraction(2) ** EMIN


def pow2(e):
    return Fraction(1 << e) if e >= 0 else Fraction(1, 1 << -e)


def floor_log2(q):
    a, b = q.numerator, q.denominator
    e = a.bit_length() - b.bit_length()
    if (e >= 0 and (b << e) > a) or (e < 0 and b > (a << -e)):
        e -= 1
    return e


def round_half_even(q):
    n = q.numerator // q.denominator
    r = q - n
    if r > Fraction(1, 2) or (r == Fraction(1, 2) and n % 2 == 1):
        n += 1
    return n


def round_ext(q):
    """q >= 0 rounded to extended, ties to even, denormal below the normal
    range; None when it is beyond the extended range."""
    if q == 0:
        return Fraction(0)
    quantum = max(floor_log2(q), EMIN) - 63
    v = round_half_even(q / pow2(quantum)) * pow2(quantum)
    return None if v > MAX_EXT else v


F1 = [round_ext(Fraction(10) ** k) for k in range(32)]
F2 = [round_ext(Fraction(10) ** (32 * k)) for k in range(16)]
F3 = [round_ext(Fraction(10) ** (512 * k)) for k in range(10)]


def scale(x, n):
    """The scaling of reading a number (and of writing one): x times 10^n by
    the factors F1, F2, F3, or divided by them for n < 0, each result
    rounded to extended; None when a product is beyond range."""
    if n > 0:
        factors = [F1[n % 32], F2[(n // 32) % 16], F3[n // 512]]
        first = True
        for f in factors:
            if f == 1 and not first:
                continue
            first = False
            x = round_ext(x * f)
            if x is None:
                return None
        return x
    if n < 0:
        m = -n
        if m >= 5120:
            return Fraction(0)
        factors = [F1[m % 32], F2[(m // 32) % 16], F3[m // 512]]
        first = True
        for f in factors:
            if f == 1 and not first:
                continue
            first = False
            x = round_ext(x / f)
        return x
    return x


def read_number(text, sep):
    """(negative, magnitude) or None when the text is rejected."""
    i, n = 0, len(text)
    while i < n and text[i] == " ":
        i += 1
    negative = False
    if i < n and text[i] in "+-":
        negative = text[i] == "-"
        i += 1
    digits, fraction_digits, took = [], 0, False
    while i < n and text[i] in "0123456789":
        digits.append(int(text[i]))
        i += 1
        took = True
    if text.startswith(sep, i):
        i += len(sep)
        took = True
        while i < n and text[i] in "0123456789":
            digits.append(int(text[i]))
            i += 1
            fraction_digits += 1
    if not took:
        return None
    exponent = 0
    if i < n and text[i] in "Ee":
        i += 1
        exponent_negative = False
        if i < n and text[i] in "+-":
            exponent_negative = text[i] == "-"
            i += 1
        while i < n and text[i] in "0123456789" and exponent < 500:
            exponent = exponent * 10 + int(text[i])
            i += 1
        if exponent_negative:
            exponent = -exponent
    while i < n and text[i] == " ":
        i += 1
    if i != n:
        return None
    m = Fraction(0)
    for d in digits:
        m = round_ext(m * 10)
        if m is None:
            return None
        m = round_ext(m + d)
        if m is None:
            return None
    value = scale(m, exponent - fraction_digits)
    if value is None:
        return None
    return negative, value


def write_number(negative, v, sep="."):
    if v < MIN_NORMAL:
        return "0"
    e = (floor_log2(v) * 19728 >> 16) + 1

    def leading(e):
        return round_half_even(scale(v, 18 - e))

    s = leading(e)
    while True:
        if s >= 10**18:
            s = round_half_even(round_ext(Fraction(s, 10)))
            e += 1
        elif s < 10**17:
            e -= 1
            s = leading(e)
        else:
            break
    d = s // 1000
    if int(str(s)[15]) >= 5:
        d += 1
    if d == 10**15:
        d = 10**14
        e += 1
    digits = str(d).rstrip("0")
    k = len(digits)
    out = "-" if negative else ""
    if e > 15 or e < -3:
        out += digits[0]
        if k > 1:
            out += sep + digits[1:]
        out += "E" + str(e - 1)
    elif e >= 1:
        out += digits[:e].ljust(e, "0")
        if k > e:
            out += sep + digits[e:]
    else:
        out += "0" + sep + "0" * -e + digits
    return out


def hex_ext(negative, v):
    sign = "-" if negative else ""
    if v == 0:
        return sign + "0x0p+0"
    e = floor_log2(v)
    if e >= EMIN:
        m = v / pow2(e - 63)
        assert m.denominator == 1
        return f"{sign}0x1.{(int(m) - (1 << 63)) << 1:016x}p{e:+d}"
    m = v / pow2(EMIN - 63)
    assert m.denominator == 1
    return f"{sign}0x0.{int(m) << 1:016x}p{EMIN:+d}"


def ext_from_bits(negative, significand, exponent):
    """The extended value significand x 2^(exponent - 63), normal if the
    significand has its top bit set."""
    return negative, Fraction(significand) * pow2(exponent - 63)


def ulp_neighbour(v, steps):
    e = max(floor_log2(v), EMIN)
    w = v + steps * pow2(e - 63)
    if w <= 0:
        return v
    return round_ext(w) or v


# ---------------------------------------------------------------------------
# Cases.

rng = random.Random(20240611)


def digit_string(length, nonzero_first=True):
    s = "".join(rng.choice("0123456789") for _ in range(length))
    if nonzero_first and length:
        s = rng.choice("123456789") + s[1:]
    return s


def random_text():
    kind = rng.random()
    blanks_before = " " * rng.choice([0, 0, 0, 1, 2])
    blanks_after = " " * rng.choice([0, 0, 0, 1, 2])
    sign = rng.choice(["", "", "", "-", "+"])
    if kind < 0.25:  # money figures
        body = f"{rng.randrange(10**rng.randint(1, 12))}.{rng.randrange(100):02d}"
    elif kind < 0.4:  # whole numbers
        body = str(rng.randrange(10**rng.randint(1, 19)))
    elif kind < 0.6:  # plain decimals of many digits
        total = rng.randint(1, 40)
        digits = digit_string(total, nonzero_first=False)
        point = rng.randint(0, total)
        body = digits[:point] + "." + digits[point:]
    elif kind < 0.9:  # with an exponent
        mantissa = digit_string(rng.randint(1, 22))
        point = rng.randint(0, len(mantissa))
        if rng.random() < 0.7:
            mantissa = mantissa[:point] + "." + mantissa[point:]
        exponent = rng.choice([
            rng.randint(-40, 40),
            rng.randint(-400, 400),
            rng.randint(-5100, 5000),
            rng.randint(4900, 4960),
            rng.randint(-4990, -4900),
        ])
        letter = rng.choice("Ee")
        esign = "-" if exponent < 0 else rng.choice(["", "+"])
        zeros = "0" * rng.choice([0, 0, 0, 1, 3])
        body = f"{mantissa}{letter}{esign}{zeros}{abs(exponent)}"
    else:  # long digit strings: M rounded at every step
        total = rng.randint(20, 120)
        digits = digit_string(total)
        point = rng.randint(0, total)
        body = digits[:point] + "." + digits[point:]
        if rng.random() < 0.5:
            body += f"E{rng.randint(-200, 200)}"
    return blanks_before + sign + body + blanks_after


def mutate(text):
    pos = rng.randint(0, len(text))
    change = rng.choice(["insert", "delete", "replace"])
    char = rng.choice(list(" +-.,eE0x$aI\t5"))
    if change == "insert" or not text:
        return text[:pos] + char + text[pos:]
    pos = min(pos, len(text) - 1)
    if change == "delete":
        return text[:pos] + text[pos + 1:]
    return text[:pos] + char + text[pos + 1:]


def read_cases():
    texts = [(".", random_text()) for _ in range(2600)]
    texts += [(".", mutate(random_text())) for _ in range(500)]
    for _ in range(150):  # other separators
        sep = rng.choice([",", "\u066b"])
        texts.append((sep, random_text().replace(".", sep)))
        texts.append((sep, mutate(random_text()).replace(".", sep)))
    # Edges: the exponent digit rule, range limits, denormals, long texts.
    edges = [
        "1E500", "1E0500", "1E05000", "1E5000", "1E4999", "1E-4999", "1E-5000",
        "1E499", "1E4932", "1.18973149535723E4932", "1.189731495357231765E4932",
        "1.1897314953572317651E4932", "1.18973149535724E4932", "11.8973149535723E4931",
        "3.36210314311209E-4932", "3.3621031431120935E-4932", "3.6451995318824746E-4951",
        "1.8225997659412373E-4951", "1.8225997659412374E-4951", "1E-4951", "1E-4950",
        "1E-4945", "1E-4940", "1E-4938", "1E-4933", "0.1E-4950", "12345E-4955",
        "0." + "0" * 5119 + "1", "0." + "0" * 5118 + "1", "1" + "0" * 4932,
        "1" + "0" * 4931, "1" + "0" * 4940 + "." + "0" * 4940, "9" * 4932, "9" * 4933,
        "1." + "0" * 6000 + "E5000", "1." + "0" * 6000 + "E4999",
        "123456789012345678901234567890", "18446744073709551615", "18446744073709551616",
        "18446744073709551617", "9223372036854775807", "9223372036854775808",
        "99999999999999999999", "0.000000000000000000001", "1e-", "1E+", "-.", ".E5",
        "-.E-5", "0E99999", "0E-99999", "5E-5119", "5E-5120",
    ]
    texts += [(".", t) for t in edges]
    for sep, text in texts:
        result = read_number(text, sep)
        expected = "reject" if result is None else hex_ext(*result)
        yield sep, text, expected


def write_values():
    values = []
    for _ in range(1200):  # any extended value
        e = rng.randint(EMIN - 8, EMAX)
        m = rng.getrandbits(64) | (1 << 63)
        values.append(ext_from_bits(rng.random() < 0.3, m, e))
    for _ in range(800):  # any double
        e = rng.randint(-1074, 1023)
        m = rng.getrandbits(53) | (1 << 52)
        values.append((rng.random() < 0.3, round_ext(Fraction(m) * pow2(e - 52))))
    for _ in range(800):  # money as doubles and as typed
        cents = rng.randrange(10**rng.randint(1, 14))
        values.append((False, Fraction(cents / 100)))
        values.append(read_number(f"{cents // 100}.{cents % 100:02d}", "."))
    for _ in range(600):  # quotients of small integers as doubles
        a, b = rng.randint(1, 10**6), rng.randint(1, 10**4)
        values.append((rng.random() < 0.2, Fraction(a / b)))
    for _ in range(800):  # ties and near-ties at the 16th digit
        digits = digit_string(15) + "5" + rng.choice(["", "0", "000", digit_string(3)])
        e = rng.choice([rng.randint(-30, 30), rng.randint(-4900, 4900)])
        v = read_number(f"{digits[0]}.{digits[1:]}E{e}", ".")
        if v is not None and v[1] >= MIN_NORMAL:
            values.append(v)
            values.append((v[0], ulp_neighbour(v[1], rng.choice([-2, -1, 1, 2]))))
    for _ in range(600):  # near powers of ten: the estimate of E and S's range
        k = rng.randint(-4931, 4932)
        v = round_ext(Fraction(10) ** k)
        if v is not None and v >= MIN_NORMAL:
            values.append((False, ulp_neighbour(v, rng.randint(-3, 3))))
            nines = read_number(f"9.99999999999999{rng.choice(['4', '5', '49', '50', '51'])}E{k - 1}", ".")
            if nines is not None and nines[1] >= MIN_NORMAL:
                values.append(nines)
    edges = [
        (False, Fraction(0)), (True, Fraction(0)), (False, MAX_EXT), (True, MAX_EXT),
        (False, MIN_NORMAL), (True, MIN_NORMAL), (False, MIN_NORMAL - pow2(EMIN - 63)),
        (False, pow2(EMIN - 63)), (False, Fraction(999999999999999)),
        (False, Fraction(1999999999999999, 2)), (False, Fraction(10**15)),
        (False, Fraction(1234567890123456)), (False, Fraction(9999999999999998)),
        (False, Fraction(1, 10**4)), (False, Fraction(1, 10**5)),
    ]
    for neg, v in edges[:]:
        if v >= MIN_NORMAL:
            w = round_ext(v)
            for steps in (-1, 1):
                edges.append((neg, ulp_neighbour(w, steps)))
    values += [(neg, round_ext(v)) for neg, v in edges]
    return values


def write_cases():
    seen = set()
    for negative, v in write_values():
        key = hex_ext(negative, v)
        if key in seen:
            continue
        seen.add(key)
        yield key, write_number(negative, v)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data"
    with open(root / "numbers_read.txt", "w", encoding="utf-8") as out:
        out.write("# Generated by tools/gen_number_cases.py: SEPARATOR<tab>TEXT<tab>VALUE or reject\n")
        for sep, text, expected in read_cases():
            assert "\t" not in sep and "\n" not in text
            out.write(f"{sep}\t{text}\t{expected}\n")
    with open(root / "numbers_write.txt", "w", encoding="utf-8") as out:
        out.write("# Generated by tools/gen_number_cases.py: VALUE<tab>TEXT (separator \".\")\n")
        for value, text in write_cases():
            out.write(f"{value}\t{text}\n")


if __name__ == "__main__":
    main()
