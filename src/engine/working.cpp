/*
 * Keeps the working behind each cell's text and explains it on request. During a run, entries and
 * marks go into a log, and each cell remembers the place of its latest write. From that place a
 * Working is built only when asked for, by following the written value back through the operands
 * that produced it, and is then cached until the cell is written again. A run that fails leaves a
 * stop on the computed cells that depend on its trigger. The later part turns a finished Working
 * into JSON or plain text, with exact decimals, a formula in words and a spreadsheet formula
 * worked out in double arithmetic.
 */
#include "engine/working.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/failure.h"
#include "engine/json_text.h"
#include "engine/number_text.h"
#include "engine/xfloat_parts.h"

namespace engine::working {

namespace {

// Reads are the leaves of a working: they carry a cell and its text instead of operands, so code
// that follows operands stops at them.
bool is_read(Op op) { return op == Op::Number || op == Op::Integer; }
// Only these operations have a second operand; the others that are not reads use a alone.
bool is_binary(Op op) { return op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Div; }

}  // namespace

// Each thread has its own pointer, null at first, so a recorder set on one thread is not seen by
// another.
constinit thread_local Recorder* active_recorder = nullptr;

// A cell counts as read when it was copied, converted to a number, or merely tested, since each of
// these can change the outcome. The argument must be a real cell number, because 0 in copied_from
// stands for no copy.
bool Working::reads(int cell) const {
  if (copied_from == cell) return true;
  for (const Step& step : steps) {
    if (is_read(step.op) && step.cell == cell) return true;
  }
  for (const Test& test : tests) {
    if (test.cell == cell) return true;
  }
  return false;
}

// --- recording ---------------------------------------------------------------

Recorder::Recorder(const std::string* texts) : texts_(texts) {
  // Entries and marks are sized rather than reserved: used and marked say how much of them is
  // filled, so a log can be emptied without giving up its room. The texts of reads share one
  // string per log and are found by offset and length.
  logs_.resize(1);
  logs_[0].entries.resize(256);
  log_ = &logs_[0];
  logs_[0].marks.resize(512);
  logs_[0].texts.reserve(2048);
  frames_.reserve(16);
}

// stopped_ counts the cells that have a stop, so the two must change together. A count that is too
// low would make a run that ends normally return early and leave old stops standing.
void Recorder::unstop(int cell) {
  std::optional<Stop>& stop = stops_[static_cast<std::size_t>(cell)];
  if (stop) {
    stop.reset();
    --stopped_;
  }
}

void Recorder::typed(int cell) { place(cell, Source::Typed, 0); }

void Recorder::cleared(int cell) { place(cell, Source::Cleared, 0); }

void Recorder::forget() {
  for (int cell = kFirstCell; cell <= kLastCell; ++cell) place(cell, Source::None, 0);
}

void Recorder::next_log() {
  {
    // A new change from outside: a log that no working stands in any more,
    // this one if it is free, or else the first free one, or a new one.
    std::vector<char>& held = held_;
    // A log is held while any cell's place points at an entry in it, since a Working may still
    // have to be built from there. Clearing a held log would give that cell the steps of some
    // other write.
    held.assign(logs_.size(), 0);
    for (const Place& p : places_) {
      if (p.entry != 0) held[p.log] = 1;
    }
    if (held[current_] != 0) {
      // When no log is free, find returns the end, so the index equals logs_.size() and names the
      // log added next. A log is added only when every existing one is held by some place, so
      // there is at most one log more than there are places.
      const auto free = static_cast<std::size_t>(std::find(held.begin(), held.end(), 0) - held.begin());
      if (free == logs_.size()) logs_.emplace_back();
      current_ = static_cast<std::uint16_t>(free);
      log_ = &logs_[current_];
    }
    // The counts go back to 0 while the entries and marks themselves stay, to be overwritten by
    // the next run.
    log_->used = 0;
    log_->marked = 0;
    log_->texts.clear();
  }
}

void Recorder::ended(const Frame& frame, const std::string* failure) {
  if (failure == nullptr) {
    // A run from the same cell that ends normally is the latest word on
    // what it writes.
    if (stopped_ == 0) return;
    // Only stops from the same trigger are lifted. A cell left behind by a failed run from another
    // cell keeps its stop.
    for (std::optional<Stop>& stop : stops_) {
      if (stop && stop->trigger == frame.trigger) {
        stop.reset();
        --stopped_;
      }
    }
    return;
  }
  // Every computed cell written before the run began whose working reads
  // the cell that started it, or a cell so marked, keeps an earlier text.
  std::array<bool, kLastCell + 1> marked{};
  // Marks spread until a pass adds none, because cells are scanned in number order and not in
  // order of dependence. If cell 3 reads cell 5 and cell 5 reads the trigger, the first pass marks
  // only 5 and the second marks 3. Each further pass needs a newly marked cell, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (int cell = kFirstCell; cell <= kLastCell; ++cell) {
      const auto c = static_cast<std::size_t>(cell);
      const Place& p = places_[c];
      // A place with a later order than the frame was written after the run began, so its text is
      // not an earlier one.
      if (marked[c] || p.order > frame.order) continue;
      // Typed, cleared and unrecorded cells do not depend on other cells, so a failed run cannot
      // leave them out of date.
      if (p.source != Source::Number && p.source != Source::Copy && p.source != Source::Text) continue;
      const Working& w = of(cell);
      bool hit = w.reads(frame.trigger);
      for (int other = kFirstCell; other <= kLastCell && !hit; ++other) {
        hit = marked[static_cast<std::size_t>(other)] && w.reads(other);
      }
      if (!hit) continue;
      marked[c] = true;
      // The count rises only for a cell that had no stop; a newer failure replaces the older one
      // without being counted twice.
      if (!stops_[c]) ++stopped_;
      stops_[c] = Stop{*failure, frame.trigger};
      changed = true;
    }
  }
}

// The step an operand of entry `at` names: an earlier operation whose
// result is the operand's value, or 0 (a constant, or an origin from
// elsewhere).
std::uint32_t Recorder::step_of(const Log& l, std::uint32_t at, std::uint32_t k, ext v) {
  // Entry numbers start at 1, so 0 is free to mean no step. An operand may only name an earlier
  // entry, which keeps the links free of cycles, and entries with a source are writes, not
  // operations.
  if (k == 0 || k >= at || l.entries[k - 1].source != Source::None) return 0;
  // The number alone is not enough, as it may come from another log and name an unrelated entry
  // here. Where the bits differ, the operand is shown as a plain value.
  return xfloat_detail::same_bits(result_of(l.entries[k - 1]), v) ? k : 0;
}

ext Recorder::result_of(const Entry& e) {
  // A Double entry holds the raw 64 bits of the double in the significand field, so it is not
  // usable as an extended number until converted. Comparisons and display must both go through
  // here.
  if (e.op == Op::Double) return ext(bit_cast<double>(e.result.significand()));
  return e.result;
}

const Working& Recorder::of(int cell) const {
  const auto c = static_cast<std::size_t>(cell);
  // The cached Working is good while its order equals that of the cell's place; order 0 is made
  // afresh each time. The reference points into the cache, so a call after a later write to the
  // cell changes what it refers to.
  if (made_order_[c] != places_[c].order || places_[c].order == 0) make(cell);
  // The stop is copied on every call because a run's end can set or lift it without a new write,
  // which the order would not show.
  made_[c].stop = stops_[c];
  return made_[c];
}

// A cell's Working from its log: the write, the steps that led to its
// value (found from the value's step through the operands' steps, in the
// order they ran, numbered afresh from 1), and the text tests of its run
// before it (nested runs left out).
void Recorder::make(int cell) const {
  const auto c = static_cast<std::size_t>(cell);
  const Place& p = places_[c];
  Working& w = made_[c];
  made_order_[c] = p.order;
  w = Working{};
  w.source = p.source;
  w.order = p.order;
  // The text of the latest write is the cell's: any later change of it is
  // a write, an edit or a clearing of its own.
  if (p.source != Source::None) w.text = texts_[c];
  // Entry 0 means that no logged write stands behind the text, so source, order and text are all
  // there is to tell.
  if (p.entry == 0) return;
  const Log& l = logs_[p.log];
  const Entry& write = l.entries[p.entry - 1];
  w.trigger = write.trigger;
  // The tests of the write's own run before it, nested runs left out.
  int depth = 0;
  // For a write, b_step holds the number of marks made before it. Going backwards, an end mark
  // opens a nested run and its begin mark closes it; a begin mark at depth 0 is the start of the
  // write's own run. With begin, test 1, begin, test 2, end, test 3, the scan keeps 3, skips 2,
  // keeps 1 and stops.
  for (std::size_t k = write.b_step; k-- > 0;) {
    const std::uint16_t m = l.marks[k];
    if (m == kEnd) {
      ++depth;
    } else if ((m & kBegin) != 0) {
      if (depth-- == 0) break;
    } else if (depth == 0) {
      // A test mark packs the cell into bits 0 to 6, the kind into bit 7 and the outcome into bit
      // 8.
      const Test t{m & 0x7F, static_cast<Test::Kind>((m >> 7) & 1), (m & 0x100) != 0};
      const auto same = [&t](const Test& u) { return u.cell == t.cell && u.kind == t.kind; };
      // The scan runs backwards, so the first test met for a cell and kind is the latest one, and
      // earlier repeats are dropped.
      if (std::find_if(w.tests.begin(), w.tests.end(), same) == w.tests.end()) w.tests.push_back(t);  // the latest
    }
  }
  std::reverse(w.tests.begin(), w.tests.end());
  if (write.source == Source::Copy) w.copied_from = write.other;
  if (write.source != Source::Number) return;
  std::vector<std::uint32_t>& chosen = chosen_;
  chosen.clear();
  const std::uint32_t written = step_of(l, p.entry, write.a_step, write.a);
  if (written != 0) chosen.push_back(written);
  // The list is also the queue: operands found are appended and visited in their turn. It is
  // walked by index because push_back may move the elements. A step used by several others is
  // taken once.
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const Entry& e = l.entries[chosen[i] - 1];
    if (is_read(e.op)) continue;
    for (const std::uint32_t k : {step_of(l, chosen[i], e.a_step, e.a), step_of(l, chosen[i], e.b_step, e.b)}) {
      if (k != 0 && std::find(chosen.begin(), chosen.end(), k) == chosen.end()) chosen.push_back(k);
    }
  }
  // Few: sorted in place.
  for (std::size_t i = 1; i < chosen.size(); ++i) {
    // Ascending entry numbers are the order in which the steps ran, and the binary search in
    // renumbered depends on it.
    for (std::size_t j = i; j > 0 && chosen[j] < chosen[j - 1]; --j) std::swap(chosen[j], chosen[j - 1]);
  }
  // The new number is the position in the sorted list plus one: with entries 4, 7 and 9 chosen, 7
  // becomes 2. Every k passed in is 0 or in the list, as the search above added all operands.
  const auto renumbered = [&chosen](std::uint32_t k) -> std::uint32_t {
    if (k == 0) return 0;
    return static_cast<std::uint32_t>(std::lower_bound(chosen.begin(), chosen.end(), k) - chosen.begin()) + 1;
  };
  for (const std::uint32_t k : chosen) {
    const Entry& e = l.entries[k - 1];
    Step& step = w.steps.emplace_back();
    step.op = e.op;
    step.result = result_of(e);
    if (is_read(e.op)) {
      step.cell = e.cell;
      step.text.assign(l.texts, e.text, e.text_size);
      continue;
    }
    // The origin is cleared because entry numbers mean nothing outside this log; the renumbered
    // step beside the value takes over that role.
    step.a = {e.a.with_origin(0), renumbered(step_of(l, k, e.a_step, e.a))};
    if (is_binary(e.op)) step.b = {e.b.with_origin(0), renumbered(step_of(l, k, e.b_step, e.b))};
  }
  w.value = {write.a.with_origin(0), renumbered(written)};
}

// --- exact values --------------------------------------------------------------

namespace {

// A non-negative integer in base 10^9, lowest limb first.
using Big = std::vector<std::uint32_t>;

// A limb is below 10^9 and the factor and carry below 2^32, so the sum stays within 64 bits. The
// last carry can itself reach 10^9, for instance with a factor of 5^13, and may then need more
// than one new limb.
void multiply(Big& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : n) {
    const std::uint64_t v = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(v % 1000000000u);
    carry = v / 1000000000u;
  }
  while (carry != 0) {
    n.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
    carry /= 1000000000u;
  }
}

std::string digits(const Big& n) {
  std::string out = std::to_string(n.empty() ? 0 : n.back());
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    char limb[9];
    // Every limb below the top one is padded to nine digits: the limbs {5, 1} give 1000000005, not
    // 15.
    for (std::uint32_t v = n[i], k = 9; k-- > 0; v /= 10) limb[k] = static_cast<char>('0' + v % 10);
    out.append(limb, 9);
  }
  return out;
}

}  // namespace

std::string exact_decimal(ext v) {
  if (v.is_zero()) return "0";
  if (!v.is_finite()) return v.is_nan() ? "NaN" : v.negative() ? "-infinity" : "infinity";
  const xfloat_detail::Unpacked p = xfloat_detail::unpack(v);
  // The limits keep the exact text to at most 351 digits before the point or 1200 after it; beyond
  // them the rounded form is given with a sign that says so. The point is written as "." here, and
  // with_separator exchanges it later.
  if (p.exp2 > 1100 || p.exp2 < -1200) return "≈ " + write_number(v, ".");
  std::uint64_t m = p.m;
  int e = p.exp2;
  // This ends because zero has already returned. With m odd, a fraction gets the fewest decimal
  // places and no trailing zeros.
  while ((m & 1) == 0) {
    m >>= 1;
    ++e;
  }
  Big n{static_cast<std::uint32_t>(m % 1000000000u)};
  for (std::uint64_t rest = m / 1000000000u; rest != 0; rest /= 1000000000u) {
    n.push_back(static_cast<std::uint32_t>(rest % 1000000000u));
  }
  std::string out;
  if (e >= 0) {
    // The power of two is applied in pieces of at most 2^29, each of which fits the 32-bit factor.
    for (int k = e; k > 0; k -= std::min(k, 29)) multiply(n, std::uint32_t{1} << std::min(k, 29));
    out = digits(n);
  } else {
    // m / 2^k = m 5^k / 10^k.
    const int k = -e;
    // 5^13 is 1220703125 and fits in 32 bits, while 5^14 does not.
    for (int left = k; left > 0; left -= std::min(left, 13)) {
      std::uint32_t factor = 1;
      for (int i = 0; i < std::min(left, 13); ++i) factor *= 5;
      multiply(n, factor);
    }
    std::string d = digits(n);
    // Zeros in front ensure one digit before the point. For 0.375 = 3 / 2^3, 3 × 5^3 gives "375",
    // which is padded to "0375" and split into "0.375".
    if (d.size() <= static_cast<std::size_t>(k)) d.insert(0, static_cast<std::size_t>(k) + 1 - d.size(), '0');
    out = d.substr(0, d.size() - static_cast<std::size_t>(k)) + "." + d.substr(d.size() - static_cast<std::size_t>(k));
  }
  return (p.negative ? "-" : "") + out;
}

// --- rendering -------------------------------------------------------------------

namespace {

const char* op_key(Op op) {
  switch (op) {
    case Op::Number:
      return "number";
    case Op::Integer:
      return "integer";
    case Op::Add:
      return "add";
    case Op::Sub:
      return "sub";
    case Op::Mul:
      return "mul";
    case Op::Div:
      return "div";
    case Op::Double:
      return "double";
    case Op::Truncate:
      return "truncate";
    case Op::Ln:
      return "ln";
    case Op::Exp:
      return "exp";
  }
  return "";
}

// The rounding each operation applies, by name.
const char* rounding(Op op) {
  switch (op) {
    case Op::Number:
      return "read as a number (extended)";
    case Op::Integer:
      return "read as a whole number (exact)";
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
      return "rounded to extended (64-bit significand, to nearest)";
    case Op::Double:
      return "rounded to a double (to nearest)";
    case Op::Truncate:
      return "truncated toward zero (exact)";
    case Op::Ln:
      return "ln 2 × log2 x, correctly rounded to extended";
    case Op::Exp:
      return "2 to the power x × log2 e, in extended";
  }
  return "";
}

const char* source_key(Source source) {
  switch (source) {
    case Source::None:
      return "none";
    case Source::Typed:
      return "typed";
    case Source::Number:
      return "number";
    case Source::Copy:
      return "copy";
    case Source::Text:
      return "text";
    case Source::Cleared:
      return "cleared";
  }
  return "";
}

// `v` in `digits` lower-case hexadecimal digits.
std::string hex(std::uint64_t v, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int k = digits; k-- > 0; v >>= 4) out[static_cast<std::size_t>(k)] = "0123456789abcdef"[v & 15];
  return out;
}

void json_string(std::string& out, std::string_view s) { append_json_string(out, s); }

std::string bits(ext v) {
  // The sign sits above the 15-bit exponent, as in the 80-bit extended format: -1 is
  // bfff:8000000000000000.
  return hex((v.negative() ? 0x8000u : 0u) | v.biased_exponent(), 4) + ":" + hex(v.significand(), 16);
}

std::string with_separator(std::string text, const std::string& separator) {
  const std::size_t point = text.find('.');
  if (point != std::string::npos && separator != ".") text.replace(point, 1, separator);
  return text;
}

// An expression in words or as a spreadsheet formula, from the steps.
struct Expression {
  std::string text;
  int precedence;  // 1: + -, 2: × /, 3: a name, a number or a function
  double value;    // in double arithmetic throughout, as a spreadsheet computes
};

// A function of the worksheet's as a spreadsheet has it: of a double, to
// the nearest double (NaN where it fails).
double in_doubles(ext (*f)(ext), double x) {
  // A failure here belongs only to the spreadsheet comparison and must not escape into the
  // rendering. The NaN carries on through the arithmetic around it, and sheet_check then offers no
  // formula.
  try {
    return nearest_double(f(ext(x)));
  } catch (const Failure&) {
    return std::numeric_limits<double>::quiet_NaN();
  }
}

class Formulas {
 public:
  Formulas(const Working& w, const Labels& labels, bool sheet) : w_(w), labels_(labels), sheet_(sheet) {}

  Expression of(const Operand& o) const {
    // Step numbers start at 1, hence the subtraction below. The recursion ends because operands
    // name earlier steps only; a step used twice is written out in full at both places.
    if (o.step == 0) return number(o.value);
    return of_step(w_.steps[o.step - 1]);
  }

  // The figure's formula in words: a truncation of the whole is said last.
  std::string words(const Operand& o) const {
    // Conversions to double are passed over to find the outermost real operation, as they do not
    // show in the formula. A truncated quotient then reads "A / B, truncated toward zero" instead
    // of "trunc(A / B)".
    std::uint32_t k = o.step;
    while (k != 0 && w_.steps[k - 1].op == Op::Double) k = w_.steps[k - 1].a.step;
    if (k == 0 || w_.steps[k - 1].op != Op::Truncate) return of(o).text;
    return of(w_.steps[k - 1].a).text + ", truncated toward zero";
  }

 private:
  Expression number(ext v) const {
    const std::string text = write_number(v, labels_.separator);
    const bool negative = text.starts_with('-');
    // A negative constant brings its own parentheses and so counts as a name, which avoids two
    // signs in a row as in "A − -5".
    return {negative ? "(" + text + ")" : text, 3, nearest_double(v)};
  }

  Expression of_step(const Step& s) const {
    switch (s.op) {
      case Op::Number:
      case Op::Integer:
        // The spreadsheet formula has the numbers that were read in place of cell names, so it can
        // be pasted and computed on its own.
        if (sheet_) return number(s.result);
        return {labels_.label ? labels_.label(s.cell) : cell_name(s.cell), 3, nearest_double(s.result)};
      case Op::Double:
        // No rounding is needed, as every Expression value is a double already.
        return of(s.a);
      case Op::Truncate: {
        const Expression a = of(s.a);
        return {(sheet_ ? "TRUNC(" : "trunc(") + a.text + ")", 3, nearest_double(truncate(ext(a.value)))};
      }
      case Op::Ln: {
        const Expression a = of(s.a);
        return {(sheet_ ? "LN(" : "ln(") + a.text + ")", 3, in_doubles(ln, a.value)};
      }
      case Op::Exp: {
        const Expression a = of(s.a);
        return {(sheet_ ? "EXP(" : "exp(") + a.text + ")", 3, in_doubles(exp, a.value)};
      }
      default:
        break;
    }
    Expression a = of(s.a);
    Expression b = of(s.b);
    // In words a running sum's start leaves out its "+ 0".
    if (!sheet_ && s.op == Op::Add && s.b.step == 0 && s.b.value.is_zero()) return a;
    // A sum begun as 0 + A and then + B reads "A + B". The spreadsheet form keeps the zeros and so
    // follows the steps as they ran.
    if (!sheet_ && s.op == Op::Add && s.a.step == 0 && s.a.value.is_zero()) return b;
    if (!sheet_ && s.op == Op::Sub && s.a.step == 0 && s.a.value.is_zero())
      return {"−" + wrap(b, 3, false), 1, -b.value};
    const int p = s.op == Op::Add || s.op == Op::Sub ? 1 : 2;
    // For these two the right operand needs parentheses even at equal precedence: A − (B − C) is
    // not A − B − C.
    const bool ordered = s.op == Op::Sub || s.op == Op::Div;
    const char* sign = s.op == Op::Add   ? " + "
                       : s.op == Op::Sub ? (sheet_ ? "-" : " − ")
                       : s.op == Op::Mul ? (sheet_ ? "*" : " × ")
                                         : (sheet_ ? "/" : " / ");
    if (sheet_ && s.op == Op::Add) sign = "+";
    // The value is worked out from the operands' doubles, not taken from the step's recorded
    // result, so it can differ from what the worksheet wrote.
    const double value = s.op == Op::Add   ? a.value + b.value
                         : s.op == Op::Sub ? a.value - b.value
                         : s.op == Op::Mul ? a.value * b.value
                                           : a.value / b.value;
    return {wrap(a, p, false) + sign + wrap(b, p, ordered), p, value};
  }

  static std::string wrap(const Expression& e, int p, bool strict) {
    // For example, A × (B + C) is wrapped because 1 is below 2, while A − B × C is left as it is.
    return e.precedence < p || (strict && e.precedence == p) ? "(" + e.text + ")" : e.text;
  }

  const Working& w_;
  const Labels& labels_;
  bool sheet_;
};

std::string label_of(const Labels& labels, int cell) { return labels.label ? labels.label(cell) : cell_name(cell); }

void cell_json(std::string& out, const Labels& labels, int cell) {
  out += "{\"cell\":" + std::to_string(cell) + ",\"name\":";
  json_string(out, cell_name(cell));
  out += ",\"label\":";
  json_string(out, label_of(labels, cell));
  out.push_back('}');
}

// Writes members without the surrounding braces, so that an operand can put its step in front and
// a step's result can stand alone.
void value_json(std::string& out, ext v, const Labels& labels) {
  out += "\"shown\":";
  json_string(out, write_number(v, labels.separator));
  out += ",\"exact\":";
  json_string(out, with_separator(exact_decimal(v), labels.separator));
  out += ",\"bits\":";
  json_string(out, bits(v));
}

void operand_json(std::string& out, const Operand& o, const Labels& labels) {
  out += "{\"step\":" + std::to_string(o.step) + ",";
  value_json(out, o.value, labels);
  out.push_back('}');
}

const char* test_words(const Test& t) {
  if (t.kind == Test::Kind::Empty) return t.held ? "is empty" : "is not empty";
  return t.held ? "is exactly \"0\"" : "is not exactly \"0\"";
}

// The spreadsheet formula when a spreadsheet's double arithmetic writes the
// same text, or nothing.
struct SheetCheck {
  std::string formula;
  std::string gives;  // the text its value is written as
};

std::optional<SheetCheck> sheet_check(const Working& w, const Labels& labels) {
  // A bare constant involves no calculation, so there is nothing for a spreadsheet to repeat.
  if (w.source != Source::Number || w.value.step == 0) return std::nullopt;
  const Expression e = Formulas(w, labels, true).of(w.value);
  // A division by zero, an overflow or a failed function that reaches the result cannot be written
  // as a number to compare.
  if (!std::isfinite(e.value)) return std::nullopt;
  // The check is returned even when the spreadsheet's text differs from the written one; the
  // callers compare gives with the Working's text and say which it is.
  return SheetCheck{"=" + e.text, write_number(e.value, labels.separator)};
}

}  // namespace

// Keys: cell, name, label, text (the current text), written (the text the
// working wrote), source ("typed", "number", "copy", "text", "cleared",
// "none"), trigger and copiedFrom (a cell, or null), formula (words, or
// null), spreadsheet ({formula, gives, same}, or null), value (the written
// value as an operand), steps ([{op, cell/name/label/text for reads, a, b,
// result, rounding}]), tests ([{cell, name, label, test, held, words}]), stop ({failure, trigger}, or null) and changed
// ([{cell, name, label, then, now}]: cells read whose text has changed since). An operand is {step (0: a constant),
// shown, exact, bits}; bits is the extended value's sign and exponent and its significand in hexadecimal
// ("3ffb:a3d7...").
std::string working_json(const Working& w, int cell, const Labels& labels) {
  std::string out;
  out.reserve(1024 + 512 * w.steps.size());
  out += "{\"cell\":" + std::to_string(cell) + ",\"name\":";
  json_string(out, cell_name(cell));
  out += ",\"label\":";
  json_string(out, label_of(labels, cell));
  out += ",\"text\":";
  json_string(out, labels.current_text ? labels.current_text(cell) : w.text);
  out += ",\"written\":";
  // Only a computed source has a text of its own to report as written; for the others the current
  // text is used when the caller can supply it.
  const bool computed = w.source == Source::Number || w.source == Source::Copy || w.source == Source::Text;
  json_string(out, computed || !labels.current_text ? w.text : labels.current_text(cell));
  out += ",\"source\":\"";
  out += source_key(w.source);
  out += "\",\"trigger\":";
  if (w.trigger != 0)
    cell_json(out, labels, w.trigger);
  else
    out += "null";
  out += ",\"copiedFrom\":";
  if (w.copied_from != 0)
    cell_json(out, labels, w.copied_from);
  else
    out += "null";
  out += ",\"formula\":";
  if (w.source == Source::Number)
    json_string(out, label_of(labels, cell) + " = " + Formulas(w, labels, false).words(w.value));
  else
    out += "null";
  out += ",\"spreadsheet\":";
  if (const std::optional<SheetCheck> check = sheet_check(w, labels)) {
    out += "{\"formula\":";
    json_string(out, check->formula);
    out += ",\"gives\":";
    json_string(out, check->gives);
    out += ",\"same\":";
    out += check->gives == w.text ? "true" : "false";
    out += "}";
  } else {
    out += "null";
  }
  out += ",\"value\":";
  operand_json(out, w.value, labels);
  out += ",\"steps\":[";
  // The array counts from 0 while operands count from 1: an operand with step 3 refers to the
  // element at index 2.
  for (std::size_t k = 0; k < w.steps.size(); ++k) {
    const Step& s = w.steps[k];
    if (k != 0) out.push_back(',');
    out += "{\"op\":\"";
    out += op_key(s.op);
    out += "\"";
    if (is_read(s.op)) {
      out += ",\"cell\":" + std::to_string(s.cell) + ",\"name\":";
      json_string(out, cell_name(s.cell));
      out += ",\"label\":";
      json_string(out, label_of(labels, s.cell));
      out += ",\"text\":";
      json_string(out, s.text);
    } else {
      out += ",\"a\":";
      operand_json(out, s.a, labels);
      if (is_binary(s.op)) {
        out += ",\"b\":";
        operand_json(out, s.b, labels);
      }
    }
    out += ",\"result\":{";
    value_json(out, s.result, labels);
    out += "},\"rounding\":";
    json_string(out, rounding(s.op));
    out.push_back('}');
  }
  out += "],\"tests\":[";
  for (std::size_t k = 0; k < w.tests.size(); ++k) {
    const Test& t = w.tests[k];
    if (k != 0) out.push_back(',');
    out += "{\"cell\":" + std::to_string(t.cell) + ",\"name\":";
    json_string(out, cell_name(t.cell));
    out += ",\"label\":";
    json_string(out, label_of(labels, t.cell));
    out += ",\"test\":\"";
    out += t.kind == Test::Kind::Empty ? "empty" : "zero";
    out += "\",\"held\":";
    out += t.held ? "true" : "false";
    out += ",\"words\":";
    json_string(out, test_words(t));
    out.push_back('}');
  }
  out += "],\"stop\":";
  if (w.stop) {
    out += "{\"failure\":";
    json_string(out, w.stop->failure);
    out += ",\"trigger\":";
    cell_json(out, labels, w.stop->trigger);
    out.push_back('}');
  } else {
    out += "null";
  }
  out += ",\"changed\":[";
  // Without a way to ask for current texts nothing can be compared, and the list stays empty.
  if (labels.current_text) {
    bool first = true;
    std::vector<int> seen;
    const auto changed = [&](int read, const std::string& then) {
      // A cell read in several steps is reported at most once, by the text of its first read. It
      // is noted as seen even if unchanged, which also saves asking for its text again.
      if (std::find(seen.begin(), seen.end(), read) != seen.end()) return;
      seen.push_back(read);
      const std::string now = labels.current_text(read);
      if (now == then) return;
      if (!first) out.push_back(',');
      // The comma depends on what has been written, not on the step's index, because unchanged
      // cells are left out.
      first = false;
      out += "{\"cell\":" + std::to_string(read) + ",\"name\":";
      json_string(out, cell_name(read));
      out += ",\"label\":";
      json_string(out, label_of(labels, read));
      out += ",\"then\":";
      json_string(out, then);
      out += ",\"now\":";
      json_string(out, now);
      out.push_back('}');
    };
    for (const Step& s : w.steps) {
      if (is_read(s.op)) changed(s.cell, s.text);
    }
  }
  out += "]}";
  return out;
}

std::string working_text(const Working& w, int cell, const Labels& labels) {
  const auto named = [&labels](int c) { return label_of(labels, c) + " (" + cell_name(c) + ")"; };
  const auto value = [&labels](ext v) {
    std::string shown = write_number(v, labels.separator);
    const std::string exact = with_separator(exact_decimal(v), labels.separator);
    // The exact value is added only when it says more than the shown one, so whole numbers and
    // short decimals are not repeated.
    if (exact != shown) shown += " [exactly " + exact + "]";
    return shown;
  };
  const auto operand = [&labels](const Operand& o) {
    const std::string shown = write_number(o.value, labels.separator);
    return o.step != 0 ? "step " + std::to_string(o.step) + " (" + shown + ")" : shown;
  };
  const std::string current = labels.current_text ? labels.current_text(cell) : w.text;
  std::string out = named(cell) + ": \"" + current + "\"\n";
  switch (w.source) {
    case Source::None:
      out += "No working is kept for this text.\n";
      break;
    case Source::Typed:
      out += "Typed by the user.\n";
      break;
    case Source::Cleared:
      out += "Emptied by clearing the sheet.\n";
      break;
    case Source::Copy:
      out += "A copy of the text of " + named(w.copied_from) + ".\n";
      break;
    case Source::Text:
      out += "Written as the text \"" + w.text + "\".\n";
      break;
    case Source::Number:
      out += label_of(labels, cell) + " = " + Formulas(w, labels, false).words(w.value) + "\n";
      break;
  }
  if (w.trigger != 0) out += "Computed when " + named(w.trigger) + " changed.\n";
  for (const Test& t : w.tests) out += "Test: " + named(t.cell) + " " + test_words(t) + ".\n";
  for (std::size_t k = 0; k < w.steps.size(); ++k) {
    const Step& s = w.steps[k];
    out += std::to_string(k + 1) + ". ";
    if (is_read(s.op)) {
      out += named(s.cell) + " \"" + s.text + "\" " + rounding(s.op);
    } else if (is_binary(s.op)) {
      const char* sign = s.op == Op::Add ? " + " : s.op == Op::Sub ? " − " : s.op == Op::Mul ? " × " : " / ";
      out += operand(s.a) + sign + operand(s.b) + ", " + rounding(s.op);
    } else {
      out += std::string(op_key(s.op)) + " of " + operand(s.a) + ", " + rounding(s.op);
    }
    out += ": " + value(s.result) + "\n";
  }
  if (w.source == Source::Number) {
    out += "Written as a number: \"" + w.text + "\"";
    // Step 0 means the value came from no recorded step, so it is shown itself; otherwise the
    // number points to the list above.
    out += w.value.step == 0 ? " (the constant " + value(w.value.value) + ")\n"
                             : " (step " + std::to_string(w.value.step) + ")\n";
    if (const std::optional<SheetCheck> check = sheet_check(w, labels)) {
      // Both outcomes are told: a formula that gives the written text is offered plainly, and one
      // that does not is shown with its own result.
      if (check->gives == w.text) {
        out += "In a spreadsheet: " + check->formula + "\n";
      } else {
        out += "A spreadsheet's " + check->formula + " gives " + check->gives + " in double arithmetic.\n";
      }
    }
  }
  if (w.stop) {
    out += "Kept from an earlier run: a later run, when " + named(w.stop->trigger) + " changed, stopped with \"" +
           w.stop->failure + "\"\n";
  }
  std::vector<int> seen;
  for (const Step& s : w.steps) {
    // As in working_json, each cell read is compared once, by its first read, and only when
    // current texts are available.
    if (!is_read(s.op) || !labels.current_text || std::find(seen.begin(), seen.end(), s.cell) != seen.end()) continue;
    seen.push_back(s.cell);
    const std::string now = labels.current_text(s.cell);
    if (now != s.text) out += "Since then " + named(s.cell) + " has changed to \"" + now + "\".\n";
  }
  return out;
}

}  // namespace engine::working
