// The schedule's CSV read back by worksheet-batch's CSV reader, in either
// decimal convention: every month of the analysis' schedule, figure for
// figure.
#include "web/schedule_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "calc/routines.h"
#include "tools/csv.h"

namespace {

// A 100000 loan at 10 % over 24 months, the price paid 500000.
std::vector<analysis::Month> schedule() {
  const std::map<int, std::string> texts = {
      {calc::kPurchasePrice, "500000"}, {calc::kLoanAmount, "100000"}, {calc::kInterest, "10"}, {calc::kPeriod, "24"}};
  analysis::Inputs inputs;
  analysis::Options options;
  options.schedule = true;
  // The lookup answers from `texts`, and a cell without an entry reads as an empty text. The views
  // it returns point into the map's strings, so `texts` must stay alive and unchanged during the
  // call.
  const analysis::Result result = analysis::analyse(
      [&texts](int cell) -> std::string_view {
        const auto at = texts.find(cell);
        return at == texts.end() ? std::string_view() : std::string_view(at->second);
      },
      inputs, ".", options);
  return result.schedule;
}

std::vector<std::vector<std::string>> read_back(const std::string& text, char delimiter) {
  // The caller names the delimiter; nothing here guesses it from the text. The header comes back
  // as row 0.
  csv::Reader reader(text, delimiter);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> fields;
  while (reader.read(fields)) rows.push_back(fields);
  return rows;
}

TEST(ScheduleCsv, ReadsBackAsTheScheduleInEitherConvention) {
  const std::vector<analysis::Month> months = schedule();
  ASSERT_EQ(months.size(), 24U);
  // Both members of a pair are plain literals and characters, so `decimal` is a `const char*`; the
  // comparisons below wrap "," in a std::string to compare text, not pointers.
  for (const auto& [decimal, delimiter] : {std::pair{".", ','}, std::pair{",", ';'}}) {
    SCOPED_TRACE(decimal);
    const std::string text = schedule_csv::write(months, decimal);
    const auto rows = read_back(text, delimiter);
    // 24 months and the header make 25 rows. This must stop the test on a mismatch, since `rows[k
    // + 1]` below is not bounds-checked.
    ASSERT_EQ(rows.size(), months.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"month", "payment", "interest", "principal", "balance"}));
    for (std::size_t k = 0; k < months.size(); ++k) {
      std::vector<std::string> want = {std::to_string(months[k].month), months[k].payment, months[k].interest,
                                       months[k].principal, months[k].balance};
      // The analysis ran with ".", so its figures need the comma put in before they can match the
      // second file.
      for (std::string& figure : want) {
        if (decimal == std::string(",")) std::replace(figure.begin(), figure.end(), '.', ',');
      }
      EXPECT_EQ(rows[k + 1], want) << "month " << k + 1;
    }
    // The 24th payment clears the loan, leaving a zero written with two decimals.
    EXPECT_EQ(rows.back()[4], decimal == std::string(",") ? "0,00" : "0.00");
  }
}

}  // namespace
