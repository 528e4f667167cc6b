// Extended arithmetic and its failures, and the powers of
// ten that reading and writing scale by.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "engine/failure.h"
#include "engine/number_text.h"
#include "engine/pow10_table.h"
#include "engine/xfloat.h"
#include "tests/engine/ext_testing.h"

namespace {

using engine::ext;
using engine::FailureKind;
using ext_testing::hex;
using ext_testing::same;

constexpr ext kMax = std::numeric_limits<ext>::max();
constexpr ext kMinNormal = std::numeric_limits<ext>::min();
constexpr ext kDenormMin = std::numeric_limits<ext>::denorm_min();

void expect_failure(const std::function<void()>& operation, FailureKind kind, const char* message) {
  try {
    operation();
    ADD_FAILURE() << "no failure, expected \"" << message << "\"";
  } catch (const engine::Failure& failure) {
    EXPECT_EQ(failure.kind(), kind);
    EXPECT_EQ(failure.message(), message);
  }
}

constexpr const char* kDivisionByZero = "Floating point division by zero";
constexpr const char* kInvalid = "Invalid floating point operation";
constexpr const char* kOverflow = "Floating point overflow";

TEST(Arithmetic, RoundsToExtended) {
  EXPECT_TRUE(same(engine::add(1, 0x1p-64L), 1.0L));            // a tie, to even
  EXPECT_TRUE(same(engine::add(1, 0x1.8p-64L), 1 + 0x1p-63L));  // above the tie
  EXPECT_TRUE(same(engine::sub(1, 0x1p-65L), 1.0L));
  EXPECT_TRUE(same(engine::mul(3, 0x1.5555555555555556p-2L), 1.0L));  // 1 + 2^-65
  EXPECT_TRUE(same(engine::div(1, 3), 0x1.5555555555555556p-2L));
  EXPECT_TRUE(same(engine::div(2, 3), 0x1.5555555555555556p-1L));
  EXPECT_TRUE(same(engine::sub(1, 1), 0.0L));
  EXPECT_TRUE(same(engine::mul(-1, 0), -0.0L));
}

TEST(Arithmetic, DivisionFailures) {
  expect_failure([] { engine::div(5, 0); }, FailureKind::DivisionByZero, kDivisionByZero);
  expect_failure([] { engine::div(-5, -0.0L); }, FailureKind::DivisionByZero, kDivisionByZero);
  expect_failure([] { engine::div(kDenormMin, 0); }, FailureKind::DivisionByZero, kDivisionByZero);
  expect_failure([] { engine::div(0, 0); }, FailureKind::InvalidOperation, kInvalid);
  expect_failure([] { engine::div(-0.0L, 0); }, FailureKind::InvalidOperation, kInvalid);
  expect_failure([] { engine::div(0, -0.0L); }, FailureKind::InvalidOperation, kInvalid);
  EXPECT_TRUE(same(engine::div(0, 5), 0.0L));
  EXPECT_TRUE(same(engine::div(0, -5), -0.0L));
}

TEST(Arithmetic, OverflowFails) {
  expect_failure([] { engine::add(kMax, kMax); }, FailureKind::Overflow, kOverflow);
  expect_failure([] { engine::sub(-kMax, kMax); }, FailureKind::Overflow, kOverflow);
  expect_failure([] { engine::mul(1e4000L, -1e4000L); }, FailureKind::Overflow, kOverflow);
  expect_failure([] { engine::div(kMax, 0.5L); }, FailureKind::Overflow, kOverflow);
  expect_failure([] { engine::div(1, kDenormMin); }, FailureKind::Overflow, kOverflow);
  // The largest value itself, and sums that round back to it, do not fail.
  EXPECT_TRUE(same(engine::add(kMax, 0x1p16318L), kMax));  // a quarter unit
  EXPECT_TRUE(same(engine::mul(kMax, 1), kMax));
}

TEST(Arithmetic, UnderflowIsSilent) {
  EXPECT_TRUE(same(engine::mul(kMinNormal, kMinNormal), 0.0L));
  EXPECT_TRUE(same(engine::mul(-kMinNormal, kMinNormal), -0.0L));
  EXPECT_TRUE(same(engine::div(kMinNormal, 4), 0x0.4p-16382L));  // a denormal, exact
  EXPECT_TRUE(same(engine::div(kDenormMin, 2), 0.0L));           // a tie, to even
  EXPECT_TRUE(same(engine::div(kDenormMin * 3, 2), kDenormMin * 2));
  EXPECT_TRUE(same(engine::sub(kMinNormal, kMinNormal * 0.75L), kMinNormal / 4));
}

TEST(Arithmetic, FailuresLeaveNoTrace) {
  expect_failure([] { engine::div(5, 0); }, FailureKind::DivisionByZero, kDivisionByZero);
  expect_failure([] { engine::exp(20000); }, FailureKind::Overflow, kOverflow);
  EXPECT_TRUE(same(engine::div(1, 4), 0.25L));
  EXPECT_TRUE(same(engine::add(0.1L, 0.2L), 0.1L + 0.2L));
}

TEST(AsDouble, NearestTiesToEven) {
  EXPECT_EQ(engine::as_double(1.0L / 3), 1.0 / 3);
  EXPECT_EQ(engine::as_double(1 + 0x1p-53L), 1.0);                     // tie, to even
  EXPECT_EQ(engine::as_double(1 + 0x1.8p-52L), 1 + 0x1p-51);           // tie, to even (up)
  EXPECT_EQ(engine::as_double(1 + 0x1p-53L + 0x1p-63L), 1 + 0x1p-52);  // above the tie
  EXPECT_TRUE(std::signbit(static_cast<double>(engine::as_double(-0.0L))));
  // Too small: a denormal double or zero, without failure.
  EXPECT_EQ(engine::as_double(0x1p-1074L), 0x1p-1074);
  EXPECT_EQ(engine::as_double(0x1p-1075L), 0.0);
  EXPECT_EQ(engine::as_double(0x1.0000000000000002p-1075L), 0x1p-1074);
  EXPECT_EQ(engine::as_double(kMinNormal), 0.0);
}

TEST(AsDouble, OverflowFails) {
  constexpr ext kDoubleMax = std::numeric_limits<double>::max();
  constexpr ext kHalfUlp = 0x1p970L;  // half the spacing of doubles at the top
  EXPECT_EQ(engine::as_double(kDoubleMax), std::numeric_limits<double>::max());
  EXPECT_EQ(engine::as_double(kDoubleMax + kHalfUlp - 0x1p960L), std::numeric_limits<double>::max());
  expect_failure([&] { engine::as_double(kDoubleMax + kHalfUlp); }, FailureKind::Overflow, kOverflow);
  expect_failure([] { engine::as_double(-1e309L); }, FailureKind::Overflow, kOverflow);
  // 1E600 reads without failure and fails where it is rounded to a double.
  ext big = engine::read_number("1E600", ".");
  expect_failure([&] { engine::as_double(big); }, FailureKind::Overflow, kOverflow);
  EXPECT_FALSE(engine::parse_number("1E5000", "."));
}

TEST(Truncate, TowardZero) {
  EXPECT_TRUE(same(engine::truncate(2.7L), 2.0L));
  EXPECT_TRUE(same(engine::truncate(-2.7L), -2.0L));
  EXPECT_TRUE(same(engine::truncate(-0.5L), -0.0L));
  EXPECT_EQ(engine::write_number(engine::truncate(-0.5L), "."), "0");
  EXPECT_TRUE(same(engine::truncate(0.999999999999999999L), 0.0L));
  EXPECT_TRUE(same(engine::truncate(123456789.99L), 123456789.0L));
  EXPECT_TRUE(same(engine::truncate(0x1.fffffffffffffffep62L), 0x1.fffffffffffffffcp62L));
  EXPECT_TRUE(same(engine::truncate(1e30L), 1e30L));
  EXPECT_TRUE(same(engine::truncate(-kMax), -kMax));
  EXPECT_TRUE(same(engine::truncate(kDenormMin), 0.0L));
}

TEST(Ln, Failures) {
  expect_failure([] { engine::ln(0); }, FailureKind::DivisionByZero, kDivisionByZero);
  expect_failure([] { engine::ln(-0.0L); }, FailureKind::DivisionByZero, kDivisionByZero);
  expect_failure([] { engine::ln(-1); }, FailureKind::InvalidOperation, kInvalid);
  expect_failure([] { engine::ln(-kDenormMin); }, FailureKind::InvalidOperation, kInvalid);
}

TEST(Ln, LnTwoTimesLogTwo) {
  constexpr ext kLn2 = 0x1.62e42fefa39ef358p-1L;  // ln 2 rounded to extended
  EXPECT_TRUE(same(engine::ln(1), 0.0L));
  EXPECT_TRUE(same(engine::ln(2), kLn2));
  EXPECT_TRUE(same(engine::ln(0.5L), -kLn2));
  EXPECT_TRUE(same(engine::ln(8), kLn2 * 3));
  EXPECT_TRUE(same(engine::ln(0x1p-16000L), kLn2 * -16000));
  EXPECT_TRUE(same(engine::ln(kDenormMin), kLn2 * -16445));
  // Elsewhere within one unit in the last place of the true logarithm of
  // the (exact) argument.
  const ext cases[][2] = {
      {10, 2.30258509299404568401799145468436421L},           {1.25L, 0.223143551314209755766295090309834503L},
      {0.75L, -0.287682072451780927439219005993827432L},      {100000, 11.5129254649702284200899572734218210L},
      {0x1.8p-999L, -692.048568271277199725836876221254042L}, {kMax, 11356.5234062941439494918768678621406L},
  };
  for (const auto& c : cases) {
    ext got = engine::ln(c[0]);
    EXPECT_LE(abs(got - c[1]), abs(c[1]) * 0x1p-63L) << hex(c[0]) << " gave " << hex(got);
  }
}

TEST(Exp, Steps) {
  EXPECT_TRUE(same(engine::exp(0), 1.0L));
  EXPECT_TRUE(same(engine::exp(-0.0L), 1.0L));
  // Close to the true value of the (exact) argument. Step 1 rounds t = x
  // log2 e, and the constant log2 e is itself rounded: each contributes up
  // to |t| 2^-64 to the error of t, so the relative error of the result
  // grows with |x|; f2xm1 and the last steps add about one unit.
  const ext cases[][2] = {
      {1, 2.71828182845904523536028747135266250L},        {-1, 0.367879441171442321595523770161460867L},
      {0.25L, 1.28402541668774148407342056806243646L},    {-0.75L, 0.472366552741014707138046550943267913L},
      {0.5L, 1.64872127070012814684865078781416357L},     {100, 2.68811714181613544841262555158001359e43L},
      {-100, 3.72007597602083596295969580386313834e-44L}, {11356, 7.04914579998566243846196748833784963e4931L},
  };
  for (const auto& c : cases) {
    ext got = engine::exp(c[0]);
    ext tolerance = (abs(c[0]) * 1.4427L + 2) * 0x1p-63L;
    EXPECT_LE(abs(got - c[1]), abs(c[1]) * tolerance) << hex(c[0]) << " gave " << hex(got);
  }
  // ln then exp comes back within a few units in the last place.
  for (ext x : {1.0001L, 1.05L, 2.5L, 1000.0L, 123456.789L}) {
    EXPECT_LE(abs(engine::exp(engine::ln(x)) - x), x * 0x1p-58L) << hex(x);
  }
}

TEST(Exp, RangeEdges) {
  expect_failure([] { engine::exp(11357); }, FailureKind::Overflow, kOverflow);
  expect_failure([] { engine::exp(1e10L); }, FailureKind::Overflow, kOverflow);
  expect_failure([] { engine::exp(kMax); }, FailureKind::Overflow, kOverflow);
  // x log2 e itself beyond the extended range: the multiplication overflows.
  expect_failure([] { engine::exp(-kMax); }, FailureKind::Overflow, kOverflow);
  EXPECT_LT(engine::exp(11356.5L), kMax);
  // Too small: denormal, then zero, without failure.
  ext denormal = engine::exp(-11390);
  EXPECT_GT(denormal, 0);
  EXPECT_LT(denormal, kMinNormal);
  EXPECT_TRUE(same(engine::exp(-11399), kDenormMin));  // 0.82 of the smallest denormal
  EXPECT_TRUE(same(engine::exp(-11400), 0.0L));        // 0.30 of it
  EXPECT_TRUE(same(engine::exp(-1e10L), 0.0L));
}

TEST(PowersOfTen, NearestExtendedValues) {
  // The C library's strtold rounds correctly: its values are the nearest.
  auto nearest = [](int k) { return std::strtold(("1e" + std::to_string(k)).c_str(), nullptr); };
  for (int k = 0; k < 32; ++k) EXPECT_TRUE(same(engine::pow10::F1[k], nearest(k))) << "10^" << k;
  for (int k = 0; k < 16; ++k) EXPECT_TRUE(same(engine::pow10::F2[k], nearest(32 * k))) << "10^" << 32 * k;
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(same(engine::pow10::F3[k], nearest(512 * k))) << "10^" << 512 * k;
}

}  // namespace
