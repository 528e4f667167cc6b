// Reading an integer: the table and the edges of the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/failure.h"
#include "engine/number_text.h"

namespace {

// Pins down which texts read as a signed 32-bit integer, in decimal or hexadecimal, and which are
// refused. Tables of texts and results go through one checker that calls the parser returning an
// optional, while the last test takes the throwing reader and checks the kind and message of its
// failure.
struct IntegerRow {
  const char* text;
  std::optional<std::int32_t> expected;  // nullopt: rejected
};

void check_rows(const std::vector<IntegerRow>& rows) {
  for (const IntegerRow& row : rows) {
    std::optional<std::int32_t> got = engine::parse_integer(row.text);
    if (!row.expected) {
      // The message dereferences the result only when the expectation fails, which is exactly when
      // a value is present.
      EXPECT_FALSE(got) << "text [" << row.text << "] read as " << *got;
    } else if (!got) {
      ADD_FAILURE() << "text [" << row.text << "] rejected, expected " << *row.expected;
    } else {
      EXPECT_EQ(*got, *row.expected) << "text [" << row.text << "]";
    }
  }
}

// Built by subtraction because 2147483648 does not fit a 32-bit int, so the minimum cannot be
// written as one negated int literal.
constexpr std::int32_t kMin = -2147483647 - 1;

TEST(ReadInteger, ReferenceTable) {
  check_rows({
      {" 360", 360},
      {"+360", 360},
      {"0360", 360},
      {"-12", -12},
      {"$1F", 31},
      {"x1F", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$FFFFFFFF", -1},
      {"-$10", -16},
      {"360 ", std::nullopt},
      {"12.5", std::nullopt},
      {"1e3", std::nullopt},
      {"2147483648", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
  });
}

// The decimal limit depends on the sign: 2147483648 is refused but -2147483648 is read.
// Hexadecimal digits fill a 32-bit pattern that is then negated with wrap-around, so -$FFFFFFFF
// turns -1 into 1 and -$80000000 stays the minimum. Leading zeros never count towards overflow,
// and a sign must stand before the prefix.
TEST(ReadInteger, EdgeCases) {
  check_rows({
      {"$168", 360},
      {"0x168", 360},
      {"2147483647", 2147483647},
      {"-2147483648", kMin},
      {"-2147483649", std::nullopt},
      {"00000000000000000000002147483647", 2147483647},
      {"99999999999999999999999", std::nullopt},
      {"-0", 0},
      {"+0", 0},
      {"0", 0},
      {"$80000000", kMin},
      {"-$80000000", kMin},
      {"-$FFFFFFFF", 1},
      {"-$1", -1},
      {"$0000000000FFFFFFFF", -1},
      {"X7fffffff", 2147483647},
      {"+x10", 16},
      {"  -0x10", -16},
      {"0x-1", std::nullopt},
      {"$ 1", std::nullopt},
      {"$G", std::nullopt},
      {"$1G", std::nullopt},
      {"0x0x1", std::nullopt},
      {"00x1", std::nullopt},
      {"  ", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"- 1", std::nullopt},
      {"--1", std::nullopt},
      {"\t1", std::nullopt},
      {"1\t", std::nullopt},
      {"1,000", std::nullopt},
      {"12abc", std::nullopt},
      {"h10", std::nullopt},
      {"10h", std::nullopt},
  });
}

TEST(ReadInteger, FailureCarriesTheWholeText) {
  const char* texts[] = {"360 ", "12.5", "", "  ", "$"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    try {
      engine::read_integer(text);
      // Reached only when nothing was thrown; it records the failure without leaving the loop, so
      // the remaining texts are still tried.
      ADD_FAILURE() << "not rejected";
    } catch (const engine::Failure& failure) {
      EXPECT_EQ(failure.kind(), engine::FailureKind::Conversion);
      EXPECT_EQ(failure.message(), std::string("'") + text + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(engine::read_integer(" 360"), 360);
}

}  // namespace
