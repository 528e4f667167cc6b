// worksheet-batch --analysis: the analysis' input columns, its output
// columns and JSON object. The figures themselves are the analysis' own
// (tests/analysis); here they show that the sheet's texts and the row's
// inputs reach it.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/batch.h"

namespace {

struct Output {
  int status;
  std::string out;
  std::string err;
};

Output run(const std::string& input, bool analysis = true, batch::Format format = batch::Format::csv,
           const std::string& decimal = ".") {
  batch::Options options;
  options.analysis = analysis;
  options.format = format;
  options.decimal = decimal;
  options.cells = {62};
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = batch::run(in, out, err, options);
  return {status, out.str(), err.str()};
}

// Other income 12000, a cap rate of 8 %: a price of 150000; a deposit of
// 20000 leaves a loan of 130000 at 6.5 % over 360 months.
constexpr const char* kHeader = "Other income,Capitalization rate in %,Deposit,Interest in %,Loan period months";

TEST(WorksheetBatchAnalysis, CsvColumnsAndDefaults) {
  const Output r = run(std::string(kHeader) + ",hold_years,SELLING_COSTS,price_paid\n" +
                       "12000,8,20000,6.5,360,5,6,\n"        // an empty price paid: the worksheet's
                       "12000,8,20000,6.5,360,,,160000\n");  // the default hold, 10 years
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(header,
            "Purchase Price,hold_years,invested,payment,irr,total_profit,equity_multiple,cash_to_receive,"
            "payoff_month,total_interest,interest_saved,cap_rate,debt_cover,loan_to_value,break_even_occupancy,"
            "rent_multiplier,price_paid,income_growth,expense_growth,value_growth,selling_costs,purchase_costs,"
            "extra_principal,target_cash_flow,target_cash_on_cash,target_debt_cover,target_cap_rate,"
            "max_price_cash_flow,max_price_cash_on_cash,max_price_debt_cover,max_price_cap_rate,max_interest,"
            "analysis_notes,reports");
  // The hold used, the inputs as the row gave them (selling costs 6); no
  // target has a column, so the offer's columns are empty.
  EXPECT_EQ(first,
            "150000,5,20000.00,821.69,10.13,10004.40,1.50,19305.80,360,165806.98,,8.00,1.22,86.67,82.17,12.50,"
            ",,,,6,,,,,,,,,,,,,");
  // At 160000 the cap rate is 7.50, and the loan is the price paid less the
  // deposit: 140000, a loan to value of 87.50; the default hold.
  EXPECT_EQ(second.substr(0, 10), "150000,10,") << second;
  EXPECT_NE(second.find(",7.50,1.13,87.50,"), std::string::npos) << second;
  EXPECT_NE(second.find(",160000,,,,,,,"), std::string::npos) << second;
}

// With --decimal ',' the figures take the cells' separator; a hold that
// does not read stays in its column as typed, so that the row reads back.
TEST(WorksheetBatchAnalysis, CsvFiguresWithTheRegionalSeparator) {
  batch::Options options;
  options.analysis = true;
  options.decimal = ",";
  options.delimiter = ';';
  options.cells = {62};
  std::istringstream in(std::string("Other income;Capitalization rate in %;Deposit;Interest in %;Loan period months;"
                                    "hold_years;selling_costs\n") +
                        "12000;8;20000;6,5;360;5;6,5\n12000;8;20000;6,5;360;41;\n");
  std::ostringstream out, err;
  ASSERT_EQ(batch::run(in, out, err, options), 0) << err.str();
  std::istringstream lines(out.str());
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  // The first test's deal with selling costs of 6.5 % (the figures are the
  // analysis'; here their separator is the point).
  EXPECT_EQ(first.substr(0, first.find(";;")), "150000;5;20000,00;821,69;9,50;9254,40;1,46;18555,80;360;165806,98")
      << first;
  EXPECT_NE(first.find(";6,5;;;"), std::string::npos) << first;
  EXPECT_EQ(second.substr(0, 10), "150000;41;") << second;
  EXPECT_NE(second.find("hold_years: The hold is a whole number of years from 1 to 40."), std::string::npos);
}

TEST(WorksheetBatchAnalysis, JsonObjectNotesAndRegionalSeparator) {
  const Output r = run(std::string(kHeader) + ",hold_years,extra_principal\n" + "12000,8,20000,\"6,5\",360,2,\n" +
                           "12000,8,20000,\"6,5\",360,2,-1\n",
                       true, batch::Format::jsonl, ",");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::size_t second = r.out.find('\n') + 1;
  const std::string first_row = r.out.substr(0, second);
  EXPECT_NE(first_row.find("\"reports\":[],\"analysis\":{\"hold_years\":2,\"price\":\"150000.00\","
                           "\"loan\":\"130000.00\",\"invested\":\"20000.00\",\"payment\":\"821.69\""),
            std::string::npos)
      << first_row;
  EXPECT_NE(first_row.find("{\"year\":2,"), std::string::npos);
  EXPECT_EQ(first_row.find("{\"year\":3,"), std::string::npos);
  EXPECT_NE(r.out.find("\"analysis\":{\"hold_years\":null,", second), std::string::npos);
  EXPECT_NE(r.out.find("\"notes\":[\"extra_principal: Extra principal cannot be negative.\"]", second),
            std::string::npos);
}

// The offer's targets are input columns like the analysis inputs: with
// any of them each row gains its offer (NOI 12000.00 and a cap rate
// target of 8 %: at most 150000.00), in CSV with the regional separator,
// in JSON as an object inside the analysis.
TEST(WorksheetBatchAnalysis, OfferFromTargetColumns) {
  const std::string input =
      std::string(kHeader) + ",target_cap_rate,target_debt_cover\n" + "12000,8,20000,\"6,5\",360,8,x\n";
  const Output csv = run(input, true, batch::Format::csv, ",");
  ASSERT_EQ(csv.status, 0) << csv.err;
  // The targets as given (in their own order), then the highest prices:
  // none for the debt cover target, which doesn't read.
  EXPECT_NE(csv.out.find(",,,x,8,,,,\"150000,00\","), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("target_debt_cover: 'x' is not a valid floating point value."), std::string::npos);
  const Output json = run(input, true, batch::Format::jsonl, ",");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find(",\"offer\":{\"max_price_cash_flow\":null,\"max_price_cash_on_cash\":null,"
                          "\"max_price_debt_cover\":null,\"max_price_cap_rate\":\"150000.00\","),
            std::string::npos)
      << json.out;
  // Without a target column there is no offer.
  EXPECT_EQ(run(std::string(kHeader) + "\n12000,8,20000,6.5,360\n", true, batch::Format::jsonl).out.find("offer"),
            std::string::npos);
}

TEST(WorksheetBatchAnalysis, HeaderErrors) {
  struct Row {
    const char* header;
    const char* error;
  };
  const Row rows[] = {
      {"Price Paid",
       "worksheet-batch: line 1, column 1: 'Price Paid' names no analysis input, but comes close to one\n"
       "worksheet-batch: did you mean price_paid? If it is a label column, say --label 'Price Paid'\n"},
      {"hold_year",
       "worksheet-batch: line 1, column 1: 'hold_year' names no analysis input, but comes close to one\n"
       "worksheet-batch: did you mean hold_years? If it is a label column, say --label 'hold_year'\n"},
      {"target_cashflow",
       "worksheet-batch: line 1, column 1: 'target_cashflow' names no analysis input, but comes close to one\n"
       "worksheet-batch: did you mean target_cash_flow? If it is a label column, say --label 'target_cashflow'\n"},
      {"irr",
       "worksheet-batch: line 1, column 1: a label column named 'irr' would clash with the analysis' own "
       "output column of that name; rename it\n"},
  };
  for (const Row& row : rows) {
    const Output r = run(std::string(row.header) + "\n1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, row.error);
  }
  // A label of the analysis' own JSON key would be a duplicate key.
  const Output key = run("Analysis,Deposit\nx,1\n", true, batch::Format::jsonl);
  EXPECT_EQ(key.status, 2);
  EXPECT_EQ(key.out, "");
  const Output twice = run("hold_years,Hold_Years\n1,2\n");
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "worksheet-batch: line 1, column 2: 'Hold_Years' is named twice, in column 1 and here\n");
  // Without --analysis these are label columns like any other.
  const Output labels = run("price_paid,irr,Deposit\n1,2,\n", false);
  EXPECT_EQ(labels.status, 0) << labels.err;
  EXPECT_EQ(labels.out, "price_paid,irr,Purchase Price,reports\n1,2,,\n");
}

}  // namespace
