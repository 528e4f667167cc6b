#include "analysis/json.h"

namespace analysis {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  // Runs of plain bytes go in at once.
  std::size_t plain = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c != '"' && c != '\\' && c >= 0x20) continue;
    out.append(text, plain, k - plain);
    plain = k + 1;
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n' || c == '\r' || c == '\t') {
      out.push_back('\\');
      out.push_back(c == '\n' ? 'n' : c == '\r' ? 'r' : 't');
    } else {
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  out.append(text, plain, text.size() - plain);
  out.push_back('"');
}

namespace {

void append_string(std::string& out, std::string_view text) { append_json_string(out, text); }

void append_key(std::string& out, std::string_view key) {
  append_string(out, key);
  out.push_back(':');
}

void append_figure(std::string& out, std::string_view key, const Figure& figure) {
  append_key(out, key);
  if (figure) {
    append_string(out, *figure);
  } else {
    out += "null";
  }
  out.push_back(',');
}

void append_count(std::string& out, std::string_view key, const std::optional<int>& count) {
  append_key(out, key);
  out += count ? std::to_string(*count) : "null";
  out.push_back(',');
}

}  // namespace

void append_json(std::string& out, const Result& r) {
  out.push_back('{');
  append_count(out, "hold_years", r.hold_years);
  append_figure(out, "invested", r.invested);
  append_figure(out, "payment", r.payment);
  append_figure(out, "irr", r.irr);
  append_figure(out, "total_profit", r.total_profit);
  append_figure(out, "equity_multiple", r.equity_multiple);
  append_count(out, "payoff_month", r.payoff_month);
  append_figure(out, "total_interest", r.total_interest);
  append_figure(out, "interest_saved", r.interest_saved);
  append_figure(out, "cap_rate", r.cap_rate);
  append_figure(out, "debt_cover", r.debt_cover);
  append_figure(out, "loan_to_value", r.loan_to_value);
  append_figure(out, "break_even_occupancy", r.break_even_occupancy);
  append_figure(out, "rent_multiplier", r.rent_multiplier);
  append_key(out, "years");
  out.push_back('[');
  for (std::size_t k = 0; k < r.years.size(); ++k) {
    const Year& y = r.years[k];
    if (k != 0) out.push_back(',');
    out.push_back('{');
    append_count(out, "year", y.year);
    append_figure(out, "income", y.income);
    append_figure(out, "expenses", y.expenses);
    append_figure(out, "noi", y.noi);
    append_figure(out, "debt_service", y.debt_service);
    append_figure(out, "cash_flow", y.cash_flow);
    append_figure(out, "cash_on_cash", y.cash_on_cash);
    append_figure(out, "balance", y.balance);
    append_figure(out, "value", y.value);
    append_figure(out, "equity", y.equity);
    append_figure(out, "cash_to_receive", y.cash_to_receive);
    append_figure(out, "irr", y.irr);
    out.back() = '}';
  }
  out += "],";
  append_key(out, "notes");
  out.push_back('[');
  for (std::size_t k = 0; k < r.notes.size(); ++k) {
    if (k != 0) out.push_back(',');
    append_string(out, r.notes[k]);
  }
  out += "]}";
}

}  // namespace analysis
