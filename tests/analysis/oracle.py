"""An independent oracle of the hold-and-sell analysis, written from its
rules (src/analysis/analysis.h) alone: Python's integers and fractions, no
code shared with the program. analyse() takes a deal (cell texts, input
texts, separator) and returns the analysis as worksheet-batch's "analysis"
object (a dict)."""

from fractions import Fraction
import math
import re

BOUND = 10 ** 17  # 10^15 in cents
EMPTY_NOTE = "%s lies beyond 10^15: the analysis is left empty."  # the figure, by name
INPUTS = ("price_paid", "income_growth", "expense_growth", "value_growth",
          "hold_years", "selling_costs", "purchase_costs", "extra_principal")
CAPTIONS = {39: "tot pot rent / year", 56: "Total rent per year", 57: "Other income",
            58: "- expenses", 62: "Purchase Price", 63: "Loan Amount", 64: "Deposit",
            65: "Interest in %", 66: "Loan period months"}


class Beyond(Exception):
    """A money figure beyond the bound: its name, and its year (None: none)."""

    def __init__(self, name):
        super().__init__(name)
        self.name, self.year = name, None

    def note(self):
        name = self.name if self.year is None else "%s of year %d" % (self.name, self.year)
        return EMPTY_NOTE % (name[0].upper() + name[1:])


def full_stop(message):
    return message + "." if message and ord(message[-1]) > ord(".") else message


def exact_decimal(text, sep):
    """The Fraction a number text writes, or None when the worksheet's
    reading rejects it. Grammar: [blanks] [+|-] digits [sep digits]
    [(E|e) [+|-] exponent digits, taken while below 500] [blanks]."""
    sep = sep or "."
    m = re.fullmatch(r" *([+-]?)([0-9]*)(?:" + re.escape(sep) + r"([0-9]*))?(.*?) *", text, re.S)
    if not m:
        return None
    sign, whole, frac, rest = m.group(1), m.group(2), m.group(3), m.group(4)
    if whole == "" and frac is None:
        return None
    frac = frac or ""
    exponent = 0
    if rest:
        e = re.fullmatch(r"[Ee]([+-]?)([0-9]*)", rest)
        if not e:
            return None
        digits = e.group(2)
        k = 0
        while k < len(digits) and exponent < 500:
            exponent = exponent * 10 + int(digits[k])
            k += 1
        if k < len(digits):
            return None
        if e.group(1) == "-":
            exponent = -exponent
    mantissa = int(whole + frac) if whole + frac else 0
    scale = exponent - len(frac)
    value = Fraction(mantissa * 10 ** scale) if scale >= 0 else Fraction(mantissa, 10 ** -scale)
    # Beyond the extended range (about 1.19E4932) the reading rejects it.
    if mantissa and len(str(mantissa)) + scale > 4930 and abs(value) >= Fraction(11897, 10000) * 10 ** 4932:
        return None
    return -value if sign == "-" else value


def read_integer(text):
    m = re.fullmatch(r" *([+-]?)(?:(?:\$|[xX]|0[xX])([0-9A-Fa-f]+)|([0-9]+))", text)
    if not m:
        return None
    negative = m.group(1) == "-"
    if m.group(2) is not None:
        v = int(m.group(2), 16)
        if v > 0xFFFFFFFF:
            return None
        if negative:
            v = (-v) % (1 << 32)
        return v - (1 << 32) if v >= 1 << 31 else v
    v = int(m.group(3))
    v = -v if negative else v
    if not -2 ** 31 <= v <= 2 ** 31 - 1:
        return None
    return v


def round_half_away(x):
    """A Fraction to the nearest integer, halves away from zero."""
    x = Fraction(x)
    n = math.floor(abs(x) + Fraction(1, 2))
    return -n if x < 0 else n


def rdiv(a, b):
    """The integer a / b (b > 0) to the nearest integer, halves away from zero."""
    n = (2 * abs(a) + b) // (2 * b)
    return -n if a < 0 else n


def money_text(cents):
    sign = "-" if cents < 0 else ""
    cents = abs(cents)
    return "%s%d.%02d" % (sign, cents // 100, cents % 100)


def check(cents, name):
    if abs(cents) > BOUND:
        raise Beyond(name)
    return cents


def not_number(text):
    return full_stop("'%s' is not a valid floating point value" % text)


def not_integer(text):
    return full_stop("'%s' is not a valid integer value" % text)


def irr_hundredths(flows, hint=None):
    """The IRR in hundredths of % where the flows change sign once, 'above'
    beyond 1000.00 %. Decided by the exact sign of the NPV at the midpoints
    (2k+1)/20000 (ties away from zero)."""
    t = len(flows) - 1
    first = 1 if flows[0] > 0 else -1

    def above(k):  # the rate rounds above midpoint k
        if k < -10000:
            return True
        if k > 100000:
            return False
        c, d = 20001 + 2 * k, 20000
        # sum of f_u c^(t-u) d^u, by Horner's rule
        s, power = flows[0], 1
        for f in flows[1:]:
            power *= d
            s = s * c + f * power
        s *= -first
        return s > 0 or (s == 0 and k >= 0)

    if hint is not None and -10000 <= hint <= 100001 and above(hint - 1) and not above(hint):
        k = hint
    else:
        lo, hi = -10001, 100001  # above(lo) holds, above(hi) doesn't
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if above(mid):
                lo = mid
            else:
                hi = mid
        k = hi
    return "above" if k > 100000 else k


def irrs(flows, hint=None):
    """Every IRR, rounded, ascending ('above' last): Descartes' rule of signs
    gives none without a sign change and exactly one with one; with more,
    the roots are counted and isolated by Sturm's theorem. `hint`: the
    program's roots, only a place to look first: each is checked exactly."""
    signs = [f > 0 for f in flows if f != 0]
    changes = sum(1 for a, b in zip(signs, signs[1:]) if a != b)
    if changes == 0:
        return []
    if changes == 1:
        return [irr_hundredths(flows, hint[0] if hint and hint[0] != "above" else None)]
    return all_irrs(flows, hint)


# --- several sign changes: the roots isolated, then each narrowed to its
# rounding. In x = 1/(1+r), NPV = p(x) = sum f_u x^u; r > -1 is x > 0.

def poly_value(p, x):
    """p(x) times a positive integer (x = a/b: sum c_k a^k b^(n-k)): its
    sign is p(x)'s."""
    a, b = x.numerator, x.denominator
    v, power = 0, 1
    for c in reversed(p):
        v = v * a + c * power
        power *= b
    return v


def primitive(p):
    """Integer p divided by the positive gcd of its coefficients."""
    p = list(p)
    while p and p[-1] == 0:
        p.pop()
    g = 0
    for c in p:
        g = math.gcd(g, c)
    return [c // g for c in p] if g > 1 else p


def negated_remainder(a, b):
    """-(a mod b) times a positive rational, in integers: lc(b)^e (a mod b)
    for the e steps of the division, its sign put right."""
    a = list(a)
    lead, e = b[-1], 0  # a is multiplied by lead e times
    while len(a) >= len(b) and a:
        e += 1
        top, shift = a[-1], len(a) - len(b)
        a = [c * lead for c in a]
        for k, c in enumerate(b):
            a[k + shift] -= top * c
        a.pop()
        while a and a[-1] == 0:
            a.pop()
    sign = -1 if lead > 0 or e % 2 == 0 else 1
    return [sign * c for c in a]


def sturm_chain(p):
    """p, p', and each next the negated remainder of the two before, every
    one a positive multiple of Sturm's own."""
    chain = [primitive(p), primitive([k * c for k, c in enumerate(p)][1:])]
    while len(chain[-1]) > 1:
        r = primitive(negated_remainder(chain[-2], chain[-1]))
        if not r:
            break
        chain.append(r)
    return chain


def variations(chain, x):
    """Sign changes of the chain at x (a Fraction, or 'inf')."""
    signs = []
    for q in chain:
        v = q[-1] if x == "inf" else poly_value(q, x)
        if v != 0:
            signs.append(v > 0)
    return sum(1 for a, b in zip(signs, signs[1:]) if a != b)


def rate_of(x):
    return 1 / x - 1


def rounded(r):
    """A rate r (a Fraction, > -1) in hundredths of %, ties away from zero."""
    return round_half_away(r * 10000)


def midpoint_x(k):
    """x at the rate (2k + 1) / 20000, the boundary between k and k + 1."""
    return 1 / (1 + Fraction(2 * k + 1, 20000))


def checked_hint(p, chain, total, hint):
    """The hinted roots where Sturm's counts confirm them, each cell holding
    exactly as many roots as it is named, and no root elsewhere; else None."""
    if not hint:
        return None
    wanted = {}
    for r in hint:
        wanted[r] = wanted.get(r, 0) + 1
    found = 0
    for r, n in wanted.items():
        if r == "above":
            a, b = Fraction(0), midpoint_x(100000)  # rates above 1000.005 %
            if poly_value(p, b) == 0:
                return None
        else:
            if not -10000 <= r <= 100000:
                return None
            # The rates that round to r: between the midpoints r - 1 and r
            # (in x, from x_r up to x_{r-1}); a midpoint itself is left to
            # the search.
            a = midpoint_x(r)
            b = midpoint_x(r - 1) if r > -10000 else None
            if poly_value(p, a) == 0 or (b is not None and poly_value(p, b) == 0):
                return None
        if b is None:
            got = variations(chain, a) - variations(chain, "inf")
        else:
            got = variations(chain, a) - variations(chain, b)
        if got != n:
            return None
        found += n
    if found != total:
        return None
    above = [r for r in hint if r == "above"]
    return sorted(r for r in hint if r != "above") + above


def all_irrs(flows, hint=None):
    """Every distinct root of the NPV at r > -1, rounded: hundredths of %,
    'above' past 1000.00 %, ascending."""
    p = list(flows)
    chain = sturm_chain(p)
    # Roots lie in (0, B): Cauchy's bound.
    while p[-1] == 0:
        p.pop()
    bound = 1 + max(Fraction(abs(c), abs(p[-1])) for c in p[:-1])

    def count(a, b):  # distinct roots in (a, b], a and b no roots
        return variations(chain, a) - variations(chain, b)

    # A point of (a, b) that is no root: the middle, or beside it.
    def split(a, b):
        m, k = (a + b) / 2, 2
        while poly_value(p, m) == 0:
            m = a + (b - a) * (Fraction(1, 2) + Fraction(1, 2 ** k))
            k += 1
        return m

    total = variations(chain, Fraction(0)) - variations(chain, "inf")
    confirmed = checked_hint(p, chain, total, hint)
    if confirmed is not None:
        return confirmed
    top = bound
    while poly_value(p, top) == 0:
        top += 1
    intervals, work = [], [(Fraction(0), top)]
    while work:
        a, b = work.pop()
        n = count(a, b)
        if n == 1:
            intervals.append((a, b))
        elif n > 1:
            m = split(a, b)
            work += [(a, m), (m, b)]
    assert len(intervals) == total, "isolation lost a root"
    out = []
    for a, b in intervals:
        # Narrow (a, b], which holds one root, until its rates all round
        # alike. x falls as the rate rises: x = b is the lowest rate.
        while True:
            low = rounded(rate_of(b))
            if low > 100000:
                out.append("above")
                break
            if a != 0:
                high = rounded(rate_of(a))
                if high == low:
                    out.append(low)
                    break
                if high == low + 1:
                    # One boundary between: the midpoint (2 low + 1) / 20000.
                    xm = 1 / (1 + Fraction(2 * low + 1, 20000))
                    if poly_value(p, xm) == 0:
                        out.append(rounded(rate_of(xm)))  # on the midpoint: away from zero
                        break
                    if xm == b:
                        out.append(high)
                        break
                    if xm == a:
                        out.append(low)
                        break
                    if count(a, xm) == 1:
                        b = xm
                    else:
                        a = xm
                    continue
            m = split(a, b)
            if count(a, m) == 1:
                b = m
            else:
                a = m
    above = [r for r in out if r == "above"]
    return sorted(r for r in out if r != "above") + above


def schedule(loan, payment, extra, j, n):
    """Months as (payment, interest, balance), or None when the loan never
    shrinks."""
    i = j / 1200
    p, q = i.numerator, i.denominator
    b, months = loan, []
    for k in range(1, n + 1):
        interest = check(rdiv(b * p, q), "the interest of a month")
        if b + interest <= payment + extra or k == n:
            months.append((check(b + interest, "the payment of a month"), interest, 0))
            return months
        if k == 1 and payment + extra <= interest:
            return None
        paid = check(payment + extra, "the payment of a month")
        b = check(b - (paid - interest), "the balance of a month")
        months.append((paid, interest, b))
    return months


def analyse(cells, inputs, sep, irr_hints=None):
    try:
        return _analyse(cells, inputs, sep, irr_hints or {})
    except Beyond as beyond:
        return empty([beyond.note()])


FIELDS = ("hold_years", "price", "loan", "invested", "payment", "irr", "irr_roots", "total_profit", "equity_multiple",
          "payoff_month", "total_interest", "interest_saved", "cap_rate", "debt_cover",
          "loan_to_value", "break_even_occupancy", "rent_multiplier")


def empty(notes):
    out = {k: None for k in FIELDS}
    out["years"] = []
    out["notes"] = notes
    return out


def hundredths(x):
    """x to 0.01, written with two decimals."""
    return money_text(round_half_away(x * 100))


def _analyse(cells, inputs, sep, irr_hints):
    notes = []
    errors = []

    def input_money(name):
        text = inputs.get(name, "")
        if text == "":
            return None
        v = exact_decimal(text, sep)
        if v is None:
            errors.append("%s: %s" % (name, not_number(text)))
            return None
        return check(round_half_away(v * 100), "the " + name.replace("_", " "))

    def input_percent(name):
        text = inputs.get(name, "")
        if text == "":
            return Fraction(0)
        v = exact_decimal(text, sep)
        if v is None:
            errors.append("%s: %s" % (name, not_number(text)))
            return Fraction(0)
        return Fraction(round_half_away(v * 10 ** 6), 10 ** 6)

    price_in = input_money("price_paid")
    g_income = input_percent("income_growth")
    g_expense = input_percent("expense_growth")
    g_value = input_percent("value_growth")
    hold = 10
    text = inputs.get("hold_years", "")
    if text != "":
        h = read_integer(text)
        if h is None:
            errors.append("hold_years: " + not_integer(text))
        elif not 1 <= h <= 40:
            errors.append("hold_years: The hold is a whole number of years from 1 to 40.")
        else:
            hold = h
    selling = input_percent("selling_costs")
    costs = input_money("purchase_costs") or 0
    extra = input_money("extra_principal") or 0
    if extra < 0:
        errors.append("extra_principal: Extra principal cannot be negative.")
    if errors:
        return empty(errors)

    def label(cell):
        return "%s (Edit%d)" % (CAPTIONS[cell], cell)

    def cell_money(cell, empty_zero=True):
        text = cells.get(cell, "")
        if text == "":
            if empty_zero:
                return 0
            notes.append(label(cell) + " is empty.")
            return None
        v = exact_decimal(text, sep)
        if v is None:
            notes.append("%s: %s" % (label(cell), not_number(text)))
            return None
        return check(round_half_away(v * 100), label(cell))

    def opt(f, *args):
        return None if any(a is None for a in args) else f(*args)

    rent, other, potential, exp1 = cell_money(56), cell_money(57), cell_money(39), cell_money(58)
    income1 = opt(lambda a, b: check(a + b, "the year-1 income"), rent, other)
    gross1 = opt(lambda a, b: check(a + b, "the gross potential income"), potential, other)
    deposit = cell_money(64)
    price = price_in
    if price is None:
        if cells.get(62, "") == "":
            notes.append(label(62) + " is empty: there is no price paid.")
        else:
            price = cell_money(62, False)

    # The price paid, where given, is what is paid: the loan is what the
    # deposit leaves of it. Otherwise the worksheet's Loan Amount less the
    # deposit.
    loan = 0
    if price_in is not None:
        loan = opt(lambda d: max(check(price_in - d, "the loan"), 0), deposit)
    elif cells.get(63, "") != "":
        amount = cell_money(63, False)
        loan = opt(lambda a, d: max(check(a - d, "the loan"), 0), amount, deposit)
    j = n = None
    if loan:
        missing = (" is empty: a loan of %s needs it; a deposit equal to the price means no loan."
                   % money_text(loan))
        text = cells.get(65, "")
        if text == "":
            notes.append(label(65) + missing)
        else:
            v = exact_decimal(text, sep)
            if v is None:
                notes.append("%s: %s" % (label(65), not_number(text)))
            else:
                j = Fraction(round_half_away(v * 10 ** 6), 10 ** 6)
                if not -100 < j < 1000:
                    notes.append("The interest rate lies above -100 % and below 1000 %.")
                    j = None
        text = cells.get(66, "")
        if text == "":
            notes.append(label(66) + missing)
        else:
            n = read_integer(text)
            if n is None:
                notes.append("%s: %s" % (label(66), not_integer(text)))
            elif not 1 <= n <= 1200:
                notes.append("The loan period is a whole number of months from 1 to 1200.")
                n = None

    out = empty(notes)
    out["hold_years"] = hold
    months = None  # per month (payment, interest, balance)
    payment = None
    if loan == 0:
        months = []
    elif loan is not None and j is not None and n is not None:
        i = j / 1200
        exact_payment = Fraction(loan, n) if i == 0 else loan * i / (1 - (1 + i) ** -n)
        payment = check(math.ceil(exact_payment), "the payment")
        months = schedule(loan, payment, extra, j, n)
        if months is None:
            notes.append("The loan never shrinks: the payment does not cover the interest.")
        else:
            out["payoff_month"] = len(months)
            total = 0
            for m in months:
                total = check(total + m[1], "the total interest")
            out["total_interest"] = money_text(total)
            if extra > 0:
                plain = schedule(loan, payment, 0, j, n)
                if plain is None:
                    notes.append("Without the extra principal the payment does not cover the "
                                 "interest: no interest saved.")
                else:
                    plain_total = 0
                    for m in plain:
                        plain_total = check(plain_total + m[1], "the total interest")
                    out["interest_saved"] = money_text(check(plain_total - total, "the interest saved"))
    out["payment"] = None if payment is None else money_text(payment)
    out["price"] = None if price is None else money_text(price)
    out["loan"] = None if loan is None else money_text(loan)

    invested = None if deposit is None else check(deposit + costs, "the invested cash")
    out["invested"] = None if invested is None else money_text(invested)
    positive = invested is not None and invested > 0
    if invested is not None and not positive:
        notes.append("Invested cash (deposit and purchase costs) is 0 or less: cash on cash, IRR "
                     "and the equity multiple are not defined.")

    def grow(x, g, name):
        factor = 1 + g / 100
        return check(rdiv(x * factor.numerator, factor.denominator), name)

    def year_figures(t, inc, exp, val):
        """Year t's figures, in the order the rules hold them to the bound."""
        if t >= 2:
            inc = opt(lambda x: grow(x, g_income, "the income"), inc)
            exp = opt(lambda x: grow(x, g_expense, "the expenses"), exp)
        val = opt(lambda x: grow(x, g_value, "the value"), val)
        noi = opt(lambda a, b: check(a - b, "the net operating income"), inc, exp)
        ds = bal = None
        if months is not None:
            ds = 0
            for m in months[12 * t - 12:12 * t]:
                ds = check(ds + m[0], "the debt service")
            bal = months[12 * t - 1][2] if 12 * t <= len(months) else 0
        cf = opt(lambda a, b: check(a - b, "the cash flow"), noi, ds)
        equity = opt(lambda a, b: check(a - b, "the equity"), val, bal)
        sale = None
        if val is not None and bal is not None:
            share = selling / 100
            sell_costs = check(rdiv(val * share.numerator, share.denominator), "the selling costs")
            net = check(val - sell_costs, "the sale price less the selling costs")
            sale = check(net - bal, "the cash to receive")
        return inc, exp, val, noi, ds, bal, cf, equity, sale

    years = []
    ds1 = None
    if months is not None or payment is None:
        inc, exp, val = income1, exp1, price
        cfs = []
        for t in range(1, hold + 1):
            try:
                inc, exp, val, noi, ds, bal, cf, equity, sale = year_figures(t, inc, exp, val)
            except Beyond as beyond:
                beyond.year = t
                raise
            if t == 1:
                ds1 = ds
            cfs.append(cf)
            year = {"year": t, "income": inc, "expenses": exp, "noi": noi, "debt_service": ds,
                    "cash_flow": cf, "cash_on_cash": None, "balance": bal, "value": val,
                    "equity": equity,
                    "cash_to_receive": sale, "irr": None, "irr_roots": None}
            for key in ("income", "expenses", "noi", "debt_service", "cash_flow", "balance",
                        "value", "equity", "cash_to_receive"):
                if year[key] is not None:
                    year[key] = money_text(year[key])
            if cf is not None and positive:
                year["cash_on_cash"] = hundredths(Fraction(cf * 100, invested))
            known = invested is not None and sale is not None and all(c is not None for c in cfs)
            if known and not positive:
                year["irr_roots"] = []
            if known and positive:
                flows = [-invested] + cfs[:-1] + [cfs[-1] + sale]
                roots = irrs(flows, irr_hints.get(t))
                year["irr_roots"] = [">1000.00" if r == "above" else money_text(r) for r in roots]
                if not roots:
                    nonzero = [f for f in flows if f != 0]
                    if all(f < 0 for f in nonzero):
                        why = "the flows never turn positive"
                    elif all(f > 0 for f in nonzero):
                        why = "the flows never turn negative"
                    else:
                        why = "the net present value never reaches zero"
                    notes.append("Year %d: no IRR: %s." % (t, why))
                elif len(roots) > 1:
                    texts = ["above 1000 %" if r == "above" else money_text(r) + " %" for r in roots]
                    notes.append("Year %d: several IRRs: %s and %s." % (t, ", ".join(texts[:-1]), texts[-1]))
                elif roots[0] == "above":
                    notes.append("Year %d: the IRR lies above 1000.00 %%." % t)
                else:
                    year["irr"] = money_text(roots[0])
            years.append(year)
        out["years"] = years
        if years:
            out["irr"] = years[-1]["irr"]
            out["irr_roots"] = years[-1]["irr_roots"]
            total_cf = None if any(c is None for c in cfs) else sum(cfs)
            returned = opt(lambda a, b: check(a + b, "the total of the cash flows and the sale"), total_cf, sale)
            profit = opt(lambda a, b: check(a - b, "the total profit"), returned, invested)
            out["total_profit"] = None if profit is None else money_text(profit)
            if returned is not None and positive:
                out["equity_multiple"] = hundredths(Fraction(returned, invested))

    noi1 = opt(lambda a, b: check(a - b, "the year-1 net operating income"), income1, exp1)

    def ratio(num, den, note, scale):
        if num is None or den is None:
            return None
        if den == 0:
            notes.append(note)
            return None
        return hundredths(Fraction(num * scale, den))

    out["cap_rate"] = ratio(noi1, price, "Cap rate is not defined: the price paid is 0.", 100)
    out["debt_cover"] = ratio(noi1, ds1, "Debt cover is not defined: the year-1 debt service is 0.", 1)
    out["loan_to_value"] = ratio(loan, price, "Loan to value is not defined: the price paid is 0.", 100)
    out["break_even_occupancy"] = ratio(opt(lambda a, b: a + b, exp1, ds1), gross1,
                                        "Break-even occupancy is not defined: the gross potential "
                                        "income is 0.", 100)
    out["rent_multiplier"] = ratio(price, gross1,
                                   "Rent multiplier is not defined: the gross potential income is 0.", 1)
    out["notes"] = notes
    return out
