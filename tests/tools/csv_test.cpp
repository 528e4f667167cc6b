// The CSV reader and writer of worksheet-batch.
#include "tools/csv.h"

#include <gtest/gtest.h>

#include <random>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Records = std::vector<std::vector<std::string>>;

// Read from a stream; the reader of bytes in memory must give the same.
Records read_all(const std::string& bytes, char delimiter = ',') {
  std::istringstream in(bytes);
  csv::Reader reader(in, delimiter);
  csv::Reader from_memory(std::string_view(bytes), delimiter);
  Records records, in_memory;
  std::vector<std::string> fields;
  while (reader.read(fields)) records.push_back(fields);
  while (from_memory.read(fields)) in_memory.push_back(fields);
  EXPECT_EQ(in_memory, records);
  return records;
}

TEST(CsvReader, ReadsQuotedFieldsDelimitersAndLineEnds) {
  struct Case {
    std::string input;
    Records expected;
    char delimiter = ',';
  };
  const Case cases[] = {
      {"a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
      {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
      {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},                     // no line end at the end
      {"a,,\n", {{"a", "", ""}}},                                 // empty fields
      {"\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}},  // delimiter and doubled quotes
      {"\"two\nlines\",\"crlf\r\nkept\"\n", {{"two\nlines", "crlf\r\nkept"}}},
      {"\"\",\"\"\n", {{"", ""}}},
      {"ab\"c,d\"\n", {{"ab\"c", "d\""}}},             // quotes inside an unquoted field are data
      {"a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},        // lone CRs end lines
      {"a\rb,c\r\n", {{"a"}, {"b", "c"}}},             // each line its own end
      {"a,b\r\n1,100\r", {{"a", "b"}, {"1", "100"}}},  // a lone CR at the very end
      {"a\r", {{"a"}}},
      {"\"q\"\r\"r\"\r", {{"q"}, {"r"}}},      // after a closing quote too
      {"\"in\rside\"\r", {{"in\rside"}}},      // inside quotes: data
      {"\r\r\na\r\r\n\rb\r", {{"a"}, {"b"}}},  // empty lines of any end
      {"\n\na\n\r\n\nb\n\n", {{"a"}, {"b"}}},  // empty lines are no records
      {"\"\"\n", {{""}}},                      // but a quoted empty field is one
      {" a , b \n", {{" a ", " b "}}},         // nothing is trimmed
      {"\xEF\xBB\xBF"
       "a,b\n",
       {{"a", "b"}}},  // byte-order mark
      {"\xEF\xBB\xBF\"q\"\n", {{"q"}}},
      {"\xEF\xBB"
       "a\n",
       {{"\xEF\xBB"
         "a"}}},  // only the start of one: data
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "a\n",
       {{"\xEF\xBB\xBF"
         "a"}}},  // only the first is skipped
      {"a;b,c\n\"x;\";y\n", {{"a", "b,c"}, {"x;", "y"}}, ';'},
      {"", {}},
      {"\xEF\xBB\xBF", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_all(c.input, c.delimiter), c.expected) << "input: " << ::testing::PrintToString(c.input);
  }
}

TEST(CsvReader, MalformedInputNamesItsLineAndColumn) {
  struct Case {
    std::string input;
    long line;
    long column;
  };
  const Case cases[] = {
      {"a,b\n1,\"open\n\nstill open", 2, 2},  // the line where the quote opened
      {"\"", 1, 1},
      {"a\n\"x\"y,b\n", 2, 1},  // text after a closing quote
      {"a\n\"x\" ,b\n", 2, 1},
      {"a,\"x\" \rb\n", 1, 2},
      {"a\r\"x\ry\"z\r", 3, 1},        // lines counted by lone CRs, inside quotes too
      {"a\r\n\"x\r\ny\"z\r\n", 3, 1},  // CRLF counted once
      {"a\n\"x\ny\"z\n", 3, 1},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    csv::Reader reader(in);
    std::vector<std::string> fields;
    try {
      while (reader.read(fields)) {
      }
      ADD_FAILURE() << "no error for " << ::testing::PrintToString(c.input);
    } catch (const csv::Error& error) {
      EXPECT_EQ(error.line(), c.line) << ::testing::PrintToString(c.input);
      EXPECT_EQ(error.column(), c.column) << ::testing::PrintToString(c.input);
    }
  }
}

TEST(CsvReader, LimitsBoundARecordAndNameWhereTheyWerePassed) {
  // Limits of 4 bytes a field, 6 a record, 3 fields; what each input
  // gives: the records read before the error, and the error's place.
  struct Case {
    std::string input;
    std::size_t records;
    long line;
    long column;
    const char* message_start;
  };
  const Case cases[] = {
      {"abcd,ef\nabcde\n", 1, 2, 1, "a field longer than 4 bytes (--max-field)"},
      {"abc,def,g\n", 0, 1, 3, "a row longer than 6 bytes (--max-row)"},
      {"a,b,c\n,,,\n", 1, 2, 4, "a row of more than 3 fields (--max-fields)"},
      {"abcd,\"ef\ng\"\n", 0, 2, 2, "a row longer than 6 bytes (--max-row): is its quote, opened on line 1"},
      {",,\n", 1, 0, 0, nullptr},  // three empty fields: within every limit
  };
  for (const Case& c : cases) {
    for (const bool stream : {true, false}) {
      std::istringstream in(c.input);
      std::optional<csv::Reader> reader;
      if (stream) {
        reader.emplace(in, ',', 4, 6, 3);
      } else {
        reader.emplace(std::string_view(c.input), ',', 4, 6, 3);
      }
      std::vector<std::string> fields;
      std::size_t records = 0;
      try {
        while (reader->read(fields)) ++records;
        EXPECT_EQ(c.message_start, nullptr) << "no error for " << ::testing::PrintToString(c.input);
      } catch (const csv::Error& error) {
        ASSERT_NE(c.message_start, nullptr) << error.message();
        EXPECT_EQ(error.line(), c.line) << ::testing::PrintToString(c.input);
        EXPECT_EQ(error.column(), c.column) << ::testing::PrintToString(c.input);
        EXPECT_TRUE(error.message().starts_with(c.message_start)) << error.message();
      }
      EXPECT_EQ(records, c.records) << ::testing::PrintToString(c.input);
    }
  }
}

TEST(CsvReader, RecordLineIsWhereTheRecordStarts) {
  std::istringstream in("h\n\n\"a\nb\"\nc\n");
  csv::Reader reader(in);
  std::vector<std::string> fields;
  std::vector<long> lines;
  while (reader.read(fields)) lines.push_back(reader.record_line());
  EXPECT_EQ(lines, (std::vector<long>{1, 3, 5}));
}

TEST(CsvWriter, QuotesOnlyWhereNeeded) {
  struct Case {
    std::vector<std::string> fields;
    std::string expected;
    char delimiter = ',';
  };
  const Case cases[] = {
      {{"a", "", "b c", "-1.5"}, "a,,b c,-1.5\n"},
      {{"x,y", "say \"hi\"", "two\nlines", "cr\r"}, "\"x,y\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\"\n"},
      {{""}, "\"\"\n"},  // alone and empty: an empty line would be no record
      {{"", ""}, ",\n"},
      {{"1,5", "a;b"}, "1,5;\"a;b\"\n", ';'},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    csv::Writer writer(out, c.delimiter);
    writer.record(c.fields);
    EXPECT_EQ(out.str(), c.expected);
  }
}

TEST(CsvWriter, WhatItWritesReadsBackTheSame) {
  std::mt19937 random(11);
  const std::string alphabet = "ab ,;\"\r\n\xEF\xBB\xBF";
  for (const char delimiter : {',', ';', '\t'}) {
    // The first field starts with what would be a byte-order mark.
    Records records = {{"\xEF\xBB\xBF"}};
    for (int r = 0; r < 300; ++r) {
      std::vector<std::string> fields(1 + random() % 4);
      for (std::string& field : fields) {
        const std::size_t length = random() % 6;
        for (std::size_t i = 0; i < length; ++i) field += alphabet[random() % alphabet.size()];
      }
      records.push_back(fields);
    }
    std::ostringstream out;
    csv::Writer writer(out, delimiter);
    for (const auto& fields : records) writer.record(fields);
    EXPECT_EQ(read_all(out.str(), delimiter), records) << "delimiter " << delimiter;
  }
}

}  // namespace
