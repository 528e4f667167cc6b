// The page's CSV of deals: written and read back (texts that do not read
// included), read by worksheet-batch in the same process, files of either
// delimiter, headers that worksheet-batch rejects (with its words, in the
// page's), and hostile files.
#include "web/deal_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/cells.h"
#include "engine/cells.h"
#include "tools/batch.h"
#include "tools/json.h"

namespace {

using deal_csv::Deal;

Deal deal(std::string name, std::vector<std::pair<int, std::string>> cells, std::array<std::string, 12> hold,
          std::string memo, std::string decimal = ".", std::string id = "", std::string changed = "") {
  Deal d;
  d.id = std::move(id);
  d.changed = std::move(changed);
  d.name = std::move(name);
  d.cells = std::move(cells);
  d.hold = std::move(hold);
  d.memo = std::move(memo);
  d.decimal = std::move(decimal);
  return d;
}

// The deals a file gave, as they compare: cells in Tab order, as written.
std::string shown(const std::vector<Deal>& deals) {
  std::string out;
  for (const Deal& d : deals) {
    out += "[" + d.name + "|" + d.memo + "|" + d.id + "|" + d.changed + "|";
    auto cells = d.cells;
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
      return catalogue::cell(a.first).tab_position < catalogue::cell(b.first).tab_position;
    });
    for (const auto& [cell, text] : cells) out += engine::cell_name(cell) + "=" + text + ";";
    for (const std::string& text : d.hold) out += text + ";";
    out += "]\n";
  }
  return out;
}

const std::vector<Deal> kDeals = {
    deal("12 High St, flat 2",
         {{3, "50"}, {5, "1000"}, {2, "5"}, {64, "50000"}, {63, "250000"}, {65, "4.5"}, {66, "300"}},
         {"240000", "2", "2.5", "3", "10", "6", "4000", "100"}, "first viewing \"good\"\nroof; needs work", ".",
         "0b6a3c1e-2f4d-4e8a-9c7b-5d1e2f3a4b5c", "2026-12-24T09:30:00.000Z"),
    deal("=HYPERLINK(\"http://x\")", {{3, "-1E3"}, {5, "+5"}}, {}, "@SUM(A1)\r\n+1"),
    deal("'=already quoted", {}, {"", "", "", "", "40"}, "''-x"),
    deal("", {{3, "7"}}, {}, ""),
    deal("-5", {{61, " 8 "}}, {}, "\tTab"),
    // Texts that do not read are a deal's too: a deposit typed with a
    // grouping comma, an interest typed as a formula, a hold too long.
    deal("typed as it came", {{64, "120,000"}, {65, "=2+3"}, {66, "1.5"}}, {"", "", "", "", "41"}, "", ".",
         "f00dfeed-0000-4000-8000-000000000001", "2026-11-01T00:00:00.000Z"),
};

TEST(DealCsv, WrittenFilesReadBackAsTheSameDealsWithEitherSeparator) {
  for (const std::string decimal : {".", ","}) {
    std::vector<Deal> deals = kDeals;
    // Typed with the file's separator; "4.5" in a de-DE deal is "4,5".
    for (Deal& d : deals) {
      d.decimal = decimal;
      for (auto& [cell, text] : d.cells) {
        if (decimal == "," && (text == "4.5" || text == "1.5")) text.replace(1, 1, ",");
      }
      for (std::string& text : d.hold) {
        if (decimal == ",") std::replace(text.begin(), text.end(), '.', ',');
      }
    }
    const std::string file = deal_csv::write(deals, decimal);
    const deal_csv::Import back = deal_csv::read(file);
    EXPECT_EQ(back.error, "") << file;
    EXPECT_EQ(back.delimiter, decimal == "," ? ';' : ',');
    EXPECT_EQ(back.decimal, decimal);
    EXPECT_TRUE(back.rejected.empty()) << back.rejected.front().why;
    EXPECT_EQ(shown(back.deals), shown(deals)) << file;
    ASSERT_EQ(back.deals.size(), deals.size());
    EXPECT_EQ(back.deals[1].line, 4);  // the first deal's memo spans two lines
    // Only the last deal's texts do not read: each is named, as the sheet says it.
    for (std::size_t k = 0; k + 1 < back.deals.size(); ++k) EXPECT_TRUE(back.deals[k].notes.empty()) << k;
    std::vector<std::string> expected = {
        "column 34, Edit65 (Interest in %): '=2+3' is not a valid floating point value.",
        "column 35, Edit66 (Loan period months): '1,5' is not a valid integer value.",
        "column 45, hold_years: The hold is a whole number of years from 1 to 40."};
    if (decimal == ".") {
      expected.insert(expected.begin(), "column 33, Edit64 (Deposit): '120,000' is not a valid floating point value.");
      expected[2] = "column 35, Edit66 (Loan period months): '1.5' is not a valid integer value.";
    }
    EXPECT_EQ(back.deals.back().notes, expected);
  }
}

TEST(DealCsv, FailingTextsAloneDoNotMakeThePagesFileReadWithTheOtherSeparator) {
  // "120,000" reads only with ',' and nothing else is a decimal: the file's
  // "id" column says the page wrote it with '.'.
  const std::vector<Deal> deals = {deal("a", {{64, "120,000"}, {3, "50"}}, {}, "", ".", "x1")};
  const deal_csv::Import back = deal_csv::read(deal_csv::write(deals, "."));
  EXPECT_EQ(back.decimal, ".");
  EXPECT_EQ(shown(back.deals), shown(deals));
  EXPECT_EQ(back.deals[0].notes.size(), 1u);
}

TEST(DealCsv, FormulaLikeNamesAndMemosAreWrittenSoThatSpreadsheetsShowThemAsText) {
  const std::string file = deal_csv::write(kDeals, ".");
  EXPECT_NE(file.find("\"'=HYPERLINK(\"\"http://x\"\")\""), std::string::npos) << file;
  EXPECT_NE(file.find("\"'@SUM(A1)\r\n+1\""), std::string::npos) << file;
  EXPECT_NE(file.find("\n''=already quoted,"), std::string::npos) << file;
  EXPECT_NE(file.find(",'''-x,,\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\n-5,"), std::string::npos) << file;      // a number is not a formula
  EXPECT_NE(file.find(",-1E3,+5,"), std::string::npos) << file;  // a cell's number stays as typed
  // A cell's text that no number reads cannot run either; it stays unreadable.
  const std::string odd = deal_csv::write({deal("x", {{3, "=1+1"}}, {}, "")}, ".");
  EXPECT_NE(odd.find("\nx,'=1+1,"), std::string::npos) << odd;
  // Reading takes the "'" off again: the text is the one typed, not one quoted back.
  EXPECT_EQ(shown(deal_csv::read(odd).deals), "[x||||Edit3==1+1;;;;;;;;;;;;;]\n");
}

TEST(DealCsv, NumbersTypedWithTheOtherSeparatorAreWrittenWithTheFiles) {
  const std::vector<Deal> deals = {deal("de", {{65, "4,5"}, {3, "1,5E3"}, {5, "x,y"}}, {"", "2,5"}, "a,b", ",")};
  const deal_csv::Import back = deal_csv::read(deal_csv::write(deals, "."));
  ASSERT_EQ(back.error, "");
  // "x,y" reads with neither: it stays as typed, and is named.
  EXPECT_TRUE(back.rejected.empty());
  ASSERT_EQ(back.deals.size(), 1u);
  EXPECT_EQ(shown(back.deals), "[de|a,b|||Edit3=1.5E3;Edit5=x,y;Edit65=4.5;;2.5;;;;;;;;;;;]\n");
  EXPECT_EQ(
      back.deals[0].notes,
      std::vector<std::string>{"column 3, Edit5 (rent/unit/month, row 1): 'x,y' is not a valid floating point value."});
}

// A deal's targets are columns of the file as worksheet-batch takes them:
// they come back as typed, and batch finds the offer from them.
TEST(DealCsv, TargetsAreColumnsThatWorksheetBatchTakes) {
  std::array<std::string, 12> hold{};
  hold[8] = "0";   // target_cash_flow
  hold[11] = "9";  // target_cap_rate
  const std::string file = deal_csv::write({deal("t", {{57, "48000"}, {64, "100000"}}, hold, "")}, ".");
  EXPECT_NE(file.find(",target_cash_flow,target_cash_on_cash,target_debt_cover,target_cap_rate,"), std::string::npos);
  const deal_csv::Import back = deal_csv::read(file);
  ASSERT_EQ(back.deals.size(), 1u);
  EXPECT_EQ(back.deals[0].hold, hold);
  batch::Options options;
  options.analysis = true;
  options.format = batch::Format::jsonl;
  std::istringstream in(file);
  std::ostringstream out, err;
  ASSERT_EQ(batch::run(in, out, err, options), 0) << err.str();
  // Other income 48000 alone, a cap rate of 9 %: at most 533333.33.
  EXPECT_NE(out.str().find("\"max_price_cap_rate\":\"533333.33\""), std::string::npos) << out.str();
}

// worksheet-batch --analysis on `file`: its status, output and messages.
struct Batch {
  int status;
  std::string out;
  std::string err;
};
// Runs worksheet-batch in memory with the remaining options at their defaults: a bad row stops the
// run with 2, and undeclared label columns are listed rather than refused. The analysis is on
// because the files carry its hold inputs and its column names take part in the header check.
Batch run_batch(const std::string& file, char delimiter, const std::string& decimal) {
  batch::Options options;
  options.delimiter = delimiter;
  options.decimal = decimal;
  options.analysis = true;
  std::istringstream in(file);
  std::ostringstream out, err;
  const int status = batch::run(in, out, err, options);
  return {status, out.str(), err.str()};
}

TEST(DealCsv, WorksheetBatchReadsTheWrittenFileWithNameAndMemoAsLabels) {
  for (const std::string decimal : {".", ","}) {
    const char delimiter = decimal == "," ? ';' : ',';
    const Batch run = run_batch(deal_csv::write(kDeals, decimal), delimiter, decimal);
    ASSERT_EQ(run.status, 0) << run.err;
    // name, the cells, the eight hold inputs and the four targets, memo.
    const std::size_t memo = deal_csv::typed_cells().size() + 14;
    const std::string labels = "worksheet-batch: label columns (they name no cell, copied unchanged): 1 'name', " +
                               std::to_string(memo) + " 'memo', " + std::to_string(memo + 1) + " 'id', " +
                               std::to_string(memo + 2) + " 'changed'\n";
    EXPECT_EQ(run.err, labels);
    std::istringstream out(run.out);
    csv::Reader reader(out, delimiter);
    std::vector<std::string> record;
    ASSERT_TRUE(reader.read(record));
    EXPECT_EQ(record[0], "name");
    EXPECT_EQ(record[1], "memo");
    EXPECT_EQ(record[2], "id");
    EXPECT_EQ(record[3], "changed");
    for (const Deal& d : kDeals) {
      ASSERT_TRUE(reader.read(record));
      EXPECT_EQ(record[0].ends_with(d.name), true) << record[0];  // with the "'" before a formula
      EXPECT_EQ(record[1].ends_with(d.memo), true) << record[1];
      EXPECT_EQ(record[2], d.id);
      EXPECT_EQ(record[3], d.changed);
    }
    EXPECT_FALSE(reader.read(record));
  }
}

TEST(DealCsv, FilesFromSpreadsheetsAndWorksheetBatchUsersRead) {
  struct Case {
    std::string file;
    std::string decimal;
    char delimiter;
    std::string deals;
  };
  const Case cases[] = {
      {"address,Edit3,Loan Amount,url\n1 Main St,50,100000,http://a\n", ".", ',',
       "[1 Main St|url: http://a|||Edit3=50;Edit63=100000;;;;;;;;;;;;;]\n"},
      // German spreadsheets: ';' and ',' decimals; a byte-order mark and CRLF.
      {"\xEF\xBB\xBFName;Edit65;MEMO;price_paid\r\nA;4,5;m;250000,5\r\n;;;\r\n", ",", ';',
       "[A|m|||Edit65=4,5;250000,5;;;;;;;;;;;;]\n"},
      // ';' with '.' decimals: no text reads only with ','.
      {"Edit65;Edit3\n4.5;3\n", ".", ';', "[||||Edit3=3;Edit65=4.5;;;;;;;;;;;;;]\n"},
      // The analysis' inputs count in the guess: a deposit with a grouping
      // comma reads only with ',', another deal's growth of 2.5 only with '.'.
      {"name,Edit64,value_growth\na,\"120,000\",\nb,,2.5\n", ".", ',',
       "[a||||Edit64=120,000;;;;;;;;;;;;;]\n[b||||;;;2.5;;;;;;;;;]\n"},
      {"name,Edit3,id,changed,where\nx,5,abc,2026-01-02T03:04:05.000Z,here\n", ".", ',',
       "[x|where: here|abc|2026-01-02T03:04:05.000Z|Edit3=5;;;;;;;;;;;;;]\n"},
      // Screen-reader names, blanks and case as worksheet-batch takes them.
      {"\"  sq m./unit,  row 1 \",notes\n50,x\n", ".", ',', "[x||||Edit3=50;;;;;;;;;;;;;]\n"},
  };
  for (const Case& c : cases) {
    const deal_csv::Import read = deal_csv::read(c.file);
    EXPECT_EQ(read.error, "") << c.file;
    EXPECT_EQ(read.decimal, c.decimal) << c.file;
    EXPECT_EQ(read.delimiter, c.delimiter) << c.file;
    EXPECT_EQ(shown(read.deals), c.deals) << c.file;
    EXPECT_TRUE(read.rejected.empty()) << c.file;
  }
}

TEST(DealCsv, HeadersThatWorksheetBatchRejectsGiveItsMessage) {
  const std::string headers[] = {
      "name,Loan Amout\nx,1\n",              // near a screen-reader name
      "name,Edit 3\nx,1\n",                  // EditN spelt another way
      "Edit3,price_payd\n1,2\n",             // near an analysis input
      "Edit3,\"sq m./unit, row 1\"\n1,2\n",  // a cell named twice
      "Edit4\n1\n",                          // a computed cell
      "address;x\n1;2\n",                    // no cell named: the delimiter is ','
      "name,memo,payment,Edit3\nx,y,1,2\n",  // the analysis' own output column
  };
  for (const std::string& file : headers) {
    const deal_csv::Import read = deal_csv::read(file);
    const Batch run = run_batch(file, read.delimiter, ".");
    ASSERT_EQ(run.status, 2) << file;
    std::string expected = run.err;
    for (std::size_t at; (at = expected.find("worksheet-batch: ")) != std::string::npos;) expected.erase(at, 17);
    expected.pop_back();
    // The same, but for the command line's advice, said in the page's words.
    const std::size_t hint = std::min(expected.find(" If it is a label column, say --label"), expected.find('\n'));
    EXPECT_EQ(read.error.substr(0, hint), expected.substr(0, hint)) << file;
    EXPECT_EQ(read.error.find("--"), std::string::npos) << read.error;
    EXPECT_TRUE(read.deals.empty());
  }
  EXPECT_EQ(deal_csv::read("name,Loan Amout\nx,1\n").error,
            "line 1, column 2: 'Loan Amout' names no cell, but comes close to a cell's name\n"
            "did you mean 'Loan Amount' (Edit63)? If it is a column of your own, rename it in the file (a column "
            "that names no cell is kept in the memo) and import the file again");
  EXPECT_EQ(deal_csv::read("address,notes\n1,2\n").error,
            "line 1: no column of the header names a cell (2 columns read with ',' as the delimiter), so no value "
            "would be entered\nthe page reads files whose delimiter is ',' or ';'; a column names a cell as Edit3 or "
            "'sq m./unit, row 1'");
  EXPECT_EQ(deal_csv::read("name\tEdit3\tEdit5\nx\t1\t2\n").error,
            "line 1: no column of the header names a cell (1 column read with ',' as the delimiter), so no value "
            "would be entered\nwith a tab as the delimiter, 2 columns name cells; save the file with ',' or ';' as "
            "its delimiter and import it again");
}

TEST(DealCsv, HostileFilesGiveAMessageAndNeverADeal) {
  struct Case {
    std::string file;
    std::string error;     // of the file
    std::string rejected;  // the first rejected row's line and why
  };
  const std::string big(deal_csv::kMaxField + 1, 'a');
  std::string rows = "name,Edit3\n";
  for (int i = 0; i < 100000; ++i) rows += "n,1\n";
  const Case cases[] = {
      {"name,Edit3\n" + big + ",1\n", "", "2: column 1: a field longer than 1048576 bytes"},
      {"name,Edit3\n\"" + big, "",
       "2: column 1: a quoted field longer than 1048576 bytes: is its quote, opened on "
       "line 2, left open?"},
      {"name,Edit3\nx,\"1\"2\n", "", "2: column 2: a closing quote must be followed by the delimiter or the line end"},
      {"name,Edit3\nx\n", "", "2: 1 field, but the header has 2"},
      {"name,Edit3\nab\xFF\xFE,1\n", "",
       "2: column 1: bytes that are not UTF-8 (\\xFF\\xFE); save the file as UTF-8 (in a spreadsheet: CSV UTF-8) "
       "and import it again"},
      {"na\xC3me,Edit3\n",
       "line 1, column 1: the header holds bytes that are not UTF-8 (\\xC3me); is the file a CSV "
       "table; save the file as UTF-8 (in a spreadsheet: CSV UTF-8) and import it again",
       ""},
      {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
       "line 1, column 1: the header holds bytes that are not "
       "UTF-8 (\\x89PNG); is the file a CSV table; save the file as UTF-8 (in a spreadsheet: CSV UTF-8) and import "
       "it again",
       ""},
      {std::string("PK\x03\x04\0\0", 6),
       "line 1, column 1: the header holds NUL bytes; is the file a CSV table, "
       "saved as UTF-8?",
       ""},
      {rows, "the file has more than 1000 rows; import at most that many deals at a time", ""},
      {std::string(deal_csv::kMaxBytes + 1, '\n'),
       "the file is larger than 16 MiB, the most that is read as a table "
       "of deals",
       ""},
      {"", "line 1: no header: the input holds no row", ""},
  };
  for (const Case& c : cases) {
    const deal_csv::Import read = deal_csv::read(c.file);
    EXPECT_EQ(read.error, c.error) << c.file.substr(0, 60);
    EXPECT_TRUE(read.deals.empty()) << c.file.substr(0, 60);
    EXPECT_EQ(
        read.rejected.empty() ? std::string() : std::to_string(read.rejected[0].line) + ": " + read.rejected[0].why,
        c.rejected)
        << c.file.substr(0, 60);
    // The JSON for the page is whole and UTF-8 whatever the file held.
    EXPECT_TRUE(json::is_utf8(deal_csv::json(read)));
  }
  // Good rows beside bad ones are read; the formula name is kept as text,
  // and so is a formula typed in a cell (the sheet says it does not read).
  const deal_csv::Import mixed = deal_csv::read("name,Edit3\n=1+1,5\nbad\n@y,=cmd|'/c calc'!A1\n");
  EXPECT_EQ(shown(mixed.deals), "[=1+1||||Edit3=5;;;;;;;;;;;;;]\n[@y||||Edit3==cmd|'/c calc'!A1;;;;;;;;;;;;;]\n");
  EXPECT_EQ(mixed.deals[1].notes, std::vector<std::string>{"column 2, Edit3 (sq m./unit, row 1): '=cmd|'/c "
                                                           "calc'!A1' is not a valid floating point value."});
  ASSERT_EQ(mixed.rejected.size(), 1u);
  EXPECT_EQ(mixed.rejected[0].line, 3);
}

TEST(DealCsv, RandomBytesNeverCrashAndAlwaysGiveJson) {
  // A fixed seed makes the generator give the same files in every run, so a failing round can be
  // repeated.
  std::mt19937 random(30);
  static constexpr char kAlphabet[] = "Edit3,;\"\n\r'=\xC3\xA9\xFF\0 memoname1.5";
  // The length is given because the alphabet holds a NUL; `sizeof` less one drops just the
  // terminator. Bytes are drawn singly, so the two bytes of "é" often come apart and give broken
  // UTF-8.
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  for (int round = 0; round < 2000; ++round) {
    // Even rounds begin with a good header, so the random bytes reach the row reading; odd rounds
    // put them in the header itself. A length of 0 is possible, which gives an empty file in an
    // odd round.
    std::string file = round % 2 == 0 ? "name,Edit3,memo\n" : "";
    const std::size_t length = random() % 200;
    for (std::size_t i = 0; i < length; ++i) file.push_back(alphabet[random() % alphabet.size()]);
    const std::string json = deal_csv::json(deal_csv::read(file));
    // The local string `json` does not hide the namespace here, because a name before `::` is
    // looked up among namespaces and types, not variables.
    EXPECT_TRUE(json::is_utf8(json));
    EXPECT_TRUE(json.starts_with("{\"error\":") && json.ends_with("]}"));
  }
}

}  // namespace
