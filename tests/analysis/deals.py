"""Random deals for the analysis' oracle comparison: the nine cells the
analysis reads and its eight inputs, as texts, with the regional separator.
Most are plausible purchases; a share of each deal's texts is drawn from the
edges: empty and unreadable texts, half cents, exponents, zero and negative
rates, short and long loans, payments that barely cover the interest, extra
principal that pays off at once, invested cash of 0 or less, IRRs near
-100 % and above 1000 %, and figures beyond the bound."""

import random

CELLS = (39, 56, 57, 58, 62, 63, 64, 65, 66)


def money(rng, low, high):
    v = rng.uniform(low, high)
    form = rng.random()
    if form < 0.45:
        return str(int(v))
    if form < 0.8:
        return "%.2f" % v
    if form < 0.9:
        return "%.3f" % v  # a half cent now and then
    if form < 0.95:
        return "%.5fE3" % (v / 1000)
    return " +%.1f " % v


def percent(rng, low, high):
    v = rng.uniform(low, high)
    form = rng.random()
    if form < 0.3:
        return str(int(v))
    if form < 0.8:
        return "%.2f" % v
    return "%.7f" % v  # rounded to six decimals


def cents(c):
    sign = "-" if c < 0 else ""
    return "%s%d.%02d" % (sign, abs(c) // 100, abs(c) % 100)


def built_deal(rng):
    """A deal whose hold has the IRRs it is built to have: no loan, no
    expenses, a price that is the sale (no value growth, no selling costs),
    so its last year's flows are (-K, I_1, ..., I_H + P), the income grown
    by g. In x = 1 / (1 + r) the net present value is the polynomial of
    those flows; it is built from its roots: two (or one twice, or none)
    over a two-year hold, three (or one) over three years with g = -200 %
    (I_2 = -I_1, I_3 = I_1)."""
    kind = rng.choice(("two", "double", "none", "three", "one of three"))
    scale = rng.choice((1, 3, 7, 20))
    if kind in ("two", "double"):
        # -(a1 x - b1)(a2 x - b2): roots at r = a/b - 1.
        # b = 20000 and a odd put a root on a midpoint of the rounding.
        b1 = b2 = rng.choice((10000, 20000))
        a1 = b1 + rng.randint(-b1 * 9 // 10, 3 * b1)
        a2 = a1 if kind == "double" else b2 + rng.randint(-b2 * 9 // 10, 3 * b2)
        flows = [-b1 * b2, a1 * b2 + a2 * b1, -a1 * a2]
        g = rng.choice((0, 5, -50))
    elif kind == "none":
        # -(a x^2 - b x + c) with b^2 < 4ac: the NPV never reaches zero.
        a, c = rng.randint(100, 10000), rng.randint(100, 10000)
        b = rng.randint(1, int(2 * (a * c) ** 0.5) - 1)
        flows = [-c * 10000, b * 10000, -a * 10000]
        g = rng.choice((0, 10))
    else:
        if kind == "three":
            # (x - x1)(x - x2)(x - x3) with x1 x2 + x1 x3 + x2 x3 = x1 + x2 + x3
            # (the x^2 and x coefficients opposite, as g = -200 % makes them).
            from fractions import Fraction
            x1 = Fraction(rng.randint(110, 300), 100)
            x2 = Fraction(rng.randint(20, 90), 100)
            x3 = (x1 + x2 - x1 * x2) / (x1 + x2 - 1)
            e1, e3 = x1 + x2 + x3, x1 * x2 * x3
            poly = [-e3, e1, -e1, Fraction(1)]
        else:
            # (x - q)(x^2 + q): three sign changes, one root.
            from fractions import Fraction
            q = Fraction(rng.randint(30, 300), 100)
            poly = [-q * q, q, -q, Fraction(1)]
        den = 1
        for c in poly:
            den = den * c.denominator // __import__("math").gcd(den, c.denominator)
        flows = [int(c * den) for c in poly]
        if flows[0] > 0:
            flows = [-c for c in flows]
        g = -200
    flows = [f * scale for f in flows]
    if max(abs(f) for f in flows) > 10 ** 15:
        return built_deal(rng)  # too large a figure for a deal: another
    hold = len(flows) - 1
    income = flows[1]
    # The last year's income, grown as the analysis grows it (to the cent).
    last = income
    for _ in range(hold - 1):
        grown = last * (100 + g)
        last = (abs(grown) * 2 + 100) // 200 * (1 if grown >= 0 else -1)
    price = flows[-1] - last
    if hold == 3 and g == -200:
        assert last == income and flows[2] == -income, (flows, last)
    cells = {39: cents(max(income, 1)), 56: cents(income), 57: "", 58: "0", 62: cents(price), 63: "",
             64: cents(-flows[0]), 65: "", 66: ""}
    inputs = {"income_growth": str(g), "hold_years": str(hold)}
    return ".", cells, inputs


def deal(rng):
    if rng.random() < 0.02:
        return built_deal(rng)
    sep = "," if rng.random() < 0.15 else "."
    cells, inputs = {}, {}
    potential = rng.uniform(5000, 400000)
    if rng.random() < 0.02:
        potential = 0
    cells[39] = money(rng, potential, potential)
    cells[56] = money(rng, potential * 0.8, potential)
    cells[57] = "" if rng.random() < 0.6 else money(rng, 0, potential * 0.1)
    cells[58] = money(rng, 0, potential * rng.choice((0.2, 0.4, 0.9)))
    price = potential * rng.uniform(6, 20)
    cells[62] = "" if rng.random() < 0.03 else money(rng, price, price)
    shape = rng.random()
    if shape < 0.08:
        cells[63] = ""
    elif shape < 0.85:
        cells[63] = cells[62]
    else:
        cells[63] = money(rng, 0, price * 1.2)
    cells[64] = money(rng, price * 0.02, price * rng.choice((0.1, 0.25, 0.4, 1.0)))
    rate = rng.random()
    if rate < 0.05:
        cells[65] = "0"
    elif rate < 0.1:
        cells[65] = percent(rng, -20, 0)
    elif rate < 0.14:
        cells[65] = percent(rng, 50, 999.9)  # near or at the interest
    elif rate < 0.16:
        cells[65] = rng.choice(("", "abc", "1000", "-100", "1E3"))
    else:
        cells[65] = percent(rng, 0.5, 12)
    months = rng.random()
    if months < 0.1:
        cells[66] = str(rng.randint(1, 11))
    elif months < 0.13:
        cells[66] = rng.choice(("", "0", "1201", "x", "$1E", "1200", "12.5"))
    else:
        cells[66] = str(rng.choice((120, 180, 240, 300, 360, 480, rng.randint(12, 600))))
    # The inputs: mostly empty.
    if rng.random() < 0.2:
        inputs["price_paid"] = money(rng, price * 0.8, price * 1.1)
    for name, low, high in (("income_growth", -5, 8), ("expense_growth", -3, 8), ("value_growth", -10, 12)):
        if rng.random() < 0.5:
            inputs[name] = percent(rng, low, high)
    if rng.random() < 0.02:
        inputs["value_growth"] = percent(rng, -99.9, -60)  # IRR near -100 %
    if rng.random() < 0.7:
        inputs["hold_years"] = str(rng.choice((1, 2, 5, 10, 15, 20, 30, 40, rng.randint(1, 40))))
    if rng.random() < 0.4:
        inputs["selling_costs"] = percent(rng, 0, 8)
    if rng.random() < 0.3:
        inputs["purchase_costs"] = money(rng, -5000, price * 0.05)
    if rng.random() < 0.25:
        inputs["extra_principal"] = money(rng, 0, rng.choice((100, 2000, price)))
    edge = rng.random()
    if edge < 0.01:
        inputs[rng.choice(list(inputs) or ["hold_years"])] = rng.choice(("x", "41", "0", "-5", "1E"))
    elif edge < 0.015:
        cells[rng.choice(CELLS)] = rng.choice(("1E16", "-2E15", "n/a", "", "1E15", "-1E15", "999999999999999.995"))
    elif edge < 0.025:
        cells[64] = "0"  # invested cash from the purchase costs alone, or none
        cells[57] = money(rng, price, price * 20)  # IRR above 1000 %
    if sep == ",":
        cells = {k: v.replace(".", ",") for k, v in cells.items()}
        inputs = {k: v.replace(".", ",") for k, v in inputs.items()}
    return sep, cells, inputs


INPUTS = ("price_paid", "income_growth", "expense_growth", "value_growth",
          "hold_years", "selling_costs", "purchase_costs", "extra_principal")


def line(sep, cells, inputs):
    """The driver's tab-separated line."""
    return "\t".join([sep] + [cells.get(c, "") for c in CELLS] + [inputs.get(n, "") for n in INPUTS])


# Deals for worksheet-batch: the worksheet's own inputs, from which it
# computes the cells the analysis reads, and the analysis' inputs.
BATCH_COLUMNS = ("no. of units, row 1", "rent/unit/month, row 1", "Vacancy % / year, row 1", "Property Tax",
                 "Other income", "Capitalization rate in %", "Loan Amount", "Deposit", "Interest in %",
                 "Loan period months") + INPUTS
ANALYSED_CELLS = ("Edit39", "Edit56", "Edit57", "Edit58", "Edit62", "Edit63", "Edit64", "Edit65", "Edit66")


def batch_deal(rng):
    """(separator, the row's texts in BATCH_COLUMNS' order)."""
    sep, cells, inputs = deal(rng)
    row = {
        "no. of units, row 1": str(rng.randint(1, 12)),
        "rent/unit/month, row 1": money(rng, 300, 3000),
        "Vacancy % / year, row 1": percent(rng, 0, 12),
        "Property Tax": money(rng, 0, 20000),
        "Other income": cells[57],
        "Capitalization rate in %": percent(rng, 3, 12) if rng.random() < 0.95 else "",
        "Loan Amount": money(rng, 0, 900000) if rng.random() < 0.1 else "",
        "Deposit": cells[64],
        "Interest in %": cells[65],
        "Loan period months": cells[66],
    }
    if sep == ",":
        row = {k: v.replace(".", ",") for k, v in row.items()}
    row.update(inputs)
    return sep, [row.get(name, "") for name in BATCH_COLUMNS]
