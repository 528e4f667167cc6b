// Worked examples that tests and benchmarks type into the worksheet, key by
// key, in this order.
#pragma once

#include <array>
#include <string_view>

namespace replay::sample {

struct Input {
  int cell;
  std::string_view text;
};

// Row 1 without its units, the repairs, the capitalisation rate and the
// loan: what stands in the sheet before 4 is typed into Edit1 and the whole
// worksheet ripples from one keystroke.
inline constexpr std::array<Input, 8> kTraceInputs = {{
    {3, "50"}, {5, "1000"}, {2, "5"}, {10, "100"},
    {61, "8"}, {64, "100000"}, {65, "10"}, {66, "240"},
}};

// A whole property: four rows, eight expenses, other income, then the
// capitalisation rate and the loan.
inline constexpr std::array<Input, 29> kWholeProperty = {{
    {1, "4"},    {3, "50"},    {5, "1000"},  {2, "5"},
    {12, "6"},   {16, "65"},   {24, "1250"}, {40, "4"},
    {13, "3"},   {17, "80"},   {25, "1500"}, {41, "3.5"},
    {14, "2"},   {18, "95"},   {26, "1800"}, {42, "6"},
    {10, "100"}, {19, "50.5"}, {27, "220"},  {31, "80"},
    {43, "60"},  {51, "120"},  {52, "35"},   {53, "15"},
    {57, "2400"},
    {61, "7.5"}, {64, "150000"}, {65, "5.25"}, {66, "300"},
}};

}  // namespace replay::sample
