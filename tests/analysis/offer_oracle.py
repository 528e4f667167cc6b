"""An independent oracle of "what to offer" (src/analysis/offer.h): the
highest price paid that meets each target and the highest interest rate,
from the rules alone, in Python's integers and fractions. offer() returns
worksheet-batch's "offer" object (a dict); the analysis' own reading
helpers come from oracle.py, the tests' oracle of the analysis."""

from fractions import Fraction
import math

import oracle

TARGETS = ("target_cash_flow", "target_cash_on_cash", "target_debt_cover", "target_cap_rate")
LABELS = ("Cash flow target", "Cash on cash target", "Debt cover target", "Cap rate target")
PRICE_KEYS = ("max_price_cash_flow", "max_price_cash_on_cash", "max_price_debt_cover", "max_price_cap_rate")
ROOM_KEYS = ("headroom_cash_flow", "headroom_cash_on_cash", "headroom_debt_cover", "headroom_cap_rate")
KEYS = PRICE_KEYS + ("max_interest",) + ROOM_KEYS + ("interest_headroom",)
BOUND = oracle.BOUND
LOW_PRICE, HIGH_PRICE = 1, BOUND  # cents
LOW_RATE, HIGH_RATE = -99999999, 999999999  # millionths of a point
TERMS_NOTE = ("The highest prices for cash flow, cash on cash and debt cover need the loan's interest "
              "rate and months.")
K_NOTE = "Cash on cash is not defined: invested cash (deposit and purchase costs) is 0 or less."


def empty(notes):
    out = {k: None for k in KEYS}
    out["notes"] = notes
    return out


def six(v):
    """Millionths written with six decimals."""
    sign = "-" if v < 0 else ""
    v = abs(v)
    return "%s%d.%06d" % (sign, v // 10 ** 6, v % 10 ** 6)


class Loan:
    """The payment factor of a rate and months: A = ceil(L q)."""

    def __init__(self, j6, n):
        self.n = n
        self.i = Fraction(j6, 1200 * 10 ** 6)
        self.q = None if self.i == 0 else self.i / (1 - (1 + self.i) ** -n)

    def payment(self, loan):
        if self.q is None:
            return -(-loan // self.n)
        x = loan * self.q
        return -(-x.numerator // x.denominator)

    def first_year(self, loan, extra):
        """DS_1, or None where the trial fails (never shrinks, bound)."""
        if abs(loan) > BOUND:
            return None
        a = self.payment(loan)
        if abs(a) > BOUND:
            return None
        full = a + extra
        p, q = self.i.numerator, self.i.denominator
        b, ds = loan, 0
        for k in range(1, 13):
            interest = oracle.rdiv(b * p, q)
            if abs(interest) > BOUND:
                return None
            if b + interest <= full or k == self.n:
                paid, b = b + interest, 0
            else:
                if k == 1 and full <= interest:
                    return None
                paid, b = full, b - (full - interest)
            if abs(paid) > BOUND or abs(b) > BOUND:
                return None
            ds += paid
            if b == 0:
                break
        return ds if abs(ds) <= BOUND else None

    def paid_in_year_1(self, loan, extra):
        """Whether the schedule pays the loan off within months 1 to 12."""
        full = self.payment(loan) + extra
        p, q = self.i.numerator, self.i.denominator
        b = loan
        for k in range(1, 13):
            interest = oracle.rdiv(b * p, q)
            if b + interest <= full or k == self.n:
                return True
            b -= full - interest
        return False


class Probe:
    """A deal's texts read once; holds(k, price) judges target k at a trial
    price paid (cents)."""

    def __init__(self, cells, inputs, targets, sep):
        self.notes = []
        self.messages = [""] * 4
        self.goal = [None] * 4
        for k, name in enumerate(TARGETS):
            text = targets.get(name, "")
            if text == "":
                continue
            v = oracle.exact_decimal(text, sep)
            if v is None:
                self.messages[k] = oracle.not_number(text)
            elif k == 0:
                cents = oracle.round_half_away(v * 100)
                if abs(cents) > BOUND:
                    self.messages[k] = "The cash-flow target lies beyond 10^15."
                else:
                    self.goal[k] = cents
            else:
                t6 = Fraction(oracle.round_half_away(v * 10 ** 6), 10 ** 6)
                if k == 2 and t6 <= 0:
                    self.messages[k] = "The debt cover target is a number above 0."
                elif k == 3 and t6 <= 0:
                    self.messages[k] = "The cap rate target is a number above 0."
                else:
                    self.goal[k] = t6
            if self.messages[k]:
                self.notes.append("%s: %s" % (name, self.messages[k]))

        def cell_money(cell):
            text = cells.get(cell, "")
            if text == "":
                return 0
            v = oracle.exact_decimal(text, sep)
            return None if v is None else oracle.round_half_away(v * 100)

        def input_money(name):
            text = inputs.get(name, "")
            v = oracle.exact_decimal(text, sep) if text else None
            return None if v is None else oracle.round_half_away(v * 100)

        rent, other, exp1 = cell_money(56), cell_money(57), cell_money(58)
        self.deposit = cell_money(64)
        costs = input_money("purchase_costs") or 0
        self.extra = input_money("extra_principal") or 0
        self.noi = None if None in (rent, other, exp1) else rent + other - exp1
        self.invested = None if self.deposit is None else self.deposit + costs
        # The loan's terms, when they read.
        self.j6 = self.n = None
        text = cells.get(65, "")
        v = oracle.exact_decimal(text, sep) if text else None
        if v is not None:
            self.j6 = oracle.round_half_away(v * 10 ** 6)
            if not -100 * 10 ** 6 < self.j6 < 1000 * 10 ** 6:
                self.j6 = None
        text = cells.get(66, "")
        if text:
            self.n = oracle.read_integer(text)
            if self.n is not None and not 1 <= self.n <= 1200:
                self.n = None
        self.terms = self.j6 is not None and self.n is not None
        self.loan_of = Loan(self.j6, self.n) if self.terms else None
        self.today = input_money("price_paid")
        if self.today is None and cells.get(62, "") != "":
            self.today = cell_money(62)
        # The analysis' own loan: the price paid less D, or else the Loan
        # Amount less D; None where it doesn't read.
        price_in = input_money("price_paid")
        if self.deposit is None:
            self.own_loan = None
        elif price_in is not None:
            self.own_loan = price_in - self.deposit
        elif cells.get(63, "") != "":
            amount = cell_money(63)
            self.own_loan = None if amount is None else amount - self.deposit
        else:
            self.own_loan = 0

    def cash_flow(self, price):
        """(CF_1, DS_1) at a price paid, or None where the trial fails."""
        loan = price - self.deposit
        if loan <= 0:
            ds = 0
        else:
            ds = self.loan_of.first_year(loan, self.extra)
            if ds is None:
                return None
        cf = self.noi - ds
        return None if abs(cf) > BOUND else (cf, ds)

    def holds(self, k, price):
        if k == 3:
            return self.noi * 100 >= self.goal[3] * price
        at = self.cash_flow(price)
        if at is None:
            return False
        cf, ds = at
        if k == 0:
            return cf >= self.goal[0]
        if k == 1:
            return cf * 100 >= self.goal[1] * self.invested
        return ds == 0 or self.noi >= self.goal[2] * ds

    def never_shrinks(self, price):
        """Whether the loan at this price paid never shrinks."""
        loan = price - self.deposit
        return loan > 0 and self.loan_of is not None and self.loan_of.first_year(loan, self.extra) is None

    def paid_in_year_1(self, price):
        """Whether the loan at this price paid is paid off inside the first year."""
        loan = price - self.deposit
        return loan > 0 and self.loan_of is not None and self.loan_of.paid_in_year_1(loan, self.extra)


def offer(cells, inputs, targets, sep, analysis):
    """The offer of a deal whose analysis (the oracle's) is `analysis`."""
    if analysis["hold_years"] is None:
        return empty(list(analysis["notes"]))
    p = Probe(cells, inputs, targets, sep)
    notes = p.notes
    out = empty(notes)
    need_terms = False
    for k in range(4):
        if p.goal[k] is None or p.noi is None:
            continue
        if k < 3 and p.deposit is None:
            continue
        if k < 3 and not p.terms:
            need_terms = True
            continue
        if k == 1 and p.invested <= 0:
            notes.append(K_NOTE)
            continue
        if not p.holds(k, LOW_PRICE):
            notes.append("%s: not met at any price from 0.01." % LABELS[k])
            continue
        if p.holds(k, HIGH_PRICE):
            notes.append("%s: met at every price up to 10^15." % LABELS[k])
            continue
        a, b = LOW_PRICE, HIGH_PRICE
        while b - a > 1:
            m = (a + b) // 2
            if p.holds(k, m):
                a = m
            else:
                b = m
        out[PRICE_KEYS[k]] = oracle.money_text(a)
        if p.today is not None:
            out[ROOM_KEYS[k]] = oracle.money_text(a - p.today)
    if need_terms:
        notes.append(TERMS_NOTE)

    # The highest interest rate, with the analysis' own loan.
    if p.messages[0] or p.noi is None or p.own_loan is None:
        return out
    loan = p.own_loan
    if loan <= 0:
        notes.append("The highest interest rate: there is no loan.")
        return out
    if p.n is None:
        notes.append("The highest interest rate needs the loan's months.")
        return out
    target = p.goal[0] or 0

    def carries(rate):
        ds = Loan(rate, p.n).first_year(loan, p.extra)
        return ds is not None and abs(p.noi - ds) <= BOUND and p.noi - ds >= target

    if not carries(LOW_RATE):
        notes.append("The highest interest rate: the cash flow is below the target at every rate from "
                     "-99.999999 %.")
        return out
    if carries(HIGH_RATE):
        notes.append("The highest interest rate: the cash flow meets the target at every rate up to "
                     "999.999999 %.")
        return out
    a, b = LOW_RATE, HIGH_RATE
    while b - a > 1:
        m = (a + b) // 2
        if carries(m):
            a = m
        else:
            b = m
    out["max_interest"] = six(a)
    if p.j6 is not None:
        out["interest_headroom"] = six(a - p.j6)
    return out
