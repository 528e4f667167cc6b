/*
 * Builds the CSV text from figures that are already strings, so nothing is parsed or rounded
 * again.
 */
#include "web/schedule_csv.h"

#include <array>

#include "tools/csv.h"

namespace schedule_csv {

std::string write(const std::vector<analysis::Month>& schedule, std::string_view decimal) {
  // Any value other than "," falls back to the point convention.
  const bool comma = decimal == ",";
  std::string out;
  csv::Writer writer(out, comma ? ';' : ',', true);
  for (const char* name : {"month", "payment", "interest", "principal", "balance"}) writer.field(name);
  writer.end();
  // The analysis writes its figures with a decimal point.
  const auto figure = [comma](std::string text) {
    // "1234.56" becomes "1234,56" in the copy; the schedule keeps its point.
    if (comma) {
      for (char& c : text) {
        if (c == '.') c = ',';
      }
    }
    return text;
  };
  // An empty schedule leaves just the header.
  for (const analysis::Month& m : schedule) {
    writer.field(std::to_string(m.month));
    for (const std::string* text : {&m.payment, &m.interest, &m.principal, &m.balance}) writer.field(figure(*text));
    writer.end();
  }
  return out;
}

}  // namespace schedule_csv
