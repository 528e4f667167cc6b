// worksheet-batch: what reading and writing CSV add to evaluating
// properties on the headless application.
//
//   BM_ApplicationAlone  the properties' values, already split and in Tab
//                        order, entered into one headless application: the
//                        reset command (two clearing passes) before each
//                        property, one edit per value, failures collected
//   BM_ApplicationRestored  the same, with start-up's texts copied back
//                        before each property instead of the reset, as
//                        worksheet-batch does
//   BM_BatchCsv/N        the same properties as a CSV table in memory
//                        through batch::run with N jobs: reading, header,
//                        evaluation, and writing all 71 figures and the
//                        reports of each (to a sink that discards them);
//                        real time, since with N > 1 the work is on other
//                        threads
//   BM_BatchCsvAnalysis/1, BM_BatchJsonl/1, BM_BatchJsonlAnalysis/1
//                        the same with --analysis, as JSON Lines, and both
//   BM_CsvAlone          the CSV part alone: the same table read and its
//                        header resolved, and for each property the figures
//                        that it gives (computed beforehand) written
//
// items_per_second is properties a second; the two share their properties,
// so their ratio is what CSV costs. The table is the one that
// scripts/gen-properties writes (four rows, eight expenses, other income,
// the rate and the loan; every 97th deposit not a number), generated here.
#include <array>
#include <cstddef>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "calc/application.h"
#include "catalogue/cells.h"
#include "engine/failure.h"
#include "tools/batch.h"
#include "tools/layout.h"
#include "tools/csv.h"

namespace {

constexpr int kProperties = 1000;

// The same figures as scripts/gen-properties with seed 1, in its column
// order (the header names the cells).
std::string generated_table(int rows) {
  std::ostringstream out;
  out << "Address,\"no. of units, row 1\",\"sq m./unit, row 1\",\"rent/unit/month, row 1\",\"Vacancy % / year, row 1\","
         "\"no. of units, row 2\",\"sq m./unit, row 2\",\"rent/unit/month, row 2\",\"Vacancy % / year, row 2\","
         "\"no. of units, row 3\",\"sq m./unit, row 3\",\"rent/unit/month, row 3\",\"Vacancy % / year, row 3\","
         "\"no. of units, row 4\",\"sq m./unit, row 4\",\"rent/unit/month, row 4\",\"Vacancy % / year, row 4\","
         "Repairs&Maintenance,Utilities,Property Tax,Insurance,Replacement costs,"
         "Management/Rental Agency,Levy if charged,Diverse Expenses,Other income,"
         "Capitalization rate in %,Deposit,Interest in %,Loan period months\n";
  for (long i = 1; i <= rows; ++i) {
    const long k = i * 7919 + 104729;
    out << '"' << k % 900 + 1 << " Generated Road, Unit " << i << '"';
    for (long r = 0; r < 4; ++r) {
      out << ',' << (k + r) % 7 + 1 << ',' << 35 + (k / (r + 3)) % 80 << ',' << 600 + (k * (r + 1)) % 1400 << ','
          << (k + 3 * r) % 9 << '.' << (k + r) % 10;
    }
    out << ',' << 80 + k % 60 << ',' << 30 + k % 40 << '.' << k % 10 << ',' << 150 + k % 120 << ',' << 50 + k % 50
        << ',' << 40 + k % 30 << ',' << 90 + k % 70 << ',' << k % 45 << ',' << k % 25 << ',';
    if (k % 3) out << 1200 + k % 2400;
    out << ',' << 6 + (k % 40) / 10 << '.' << k % 10 << ',';
    if (i % 97) {
      out << 50000 + (k % 200) * 1000;
    } else {
      out << "n/a";
    }
    out << ',' << 3 + (k % 500) / 100 << '.' << k % 100 << ',' << 120 + 12 * (k % 26) << '\n';
  }
  return out.str();
}

// An output stream buffer that forgets what it is given.
class Sink : public std::streambuf {
 public:
  Sink() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

 protected:
  int_type overflow(int_type c) override {
    bytes_ += static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return 0; }

 private:
  std::array<char, 1 << 16> buffer_{};
  std::size_t bytes_ = 0;
};

class Collector : public engine::Reporter {
 public:
  void report(const std::string& text) override {
    if (!reports.empty()) reports.push_back('\n');
    reports += text;
  }
  std::string reports;
};

// The table's properties as (cell, value) edits in Tab order, empty values
// left out, as worksheet-batch enters them.
std::vector<std::vector<std::pair<int, std::string>>> split_properties(const std::string& table) {
  std::istringstream in(table);
  csv::Reader reader(in);
  std::vector<std::string> fields;
  reader.read(fields);
  const batch::Columns columns = batch::resolve_header(fields, 1);
  std::vector<std::vector<std::pair<int, std::string>>> properties;
  while (reader.read(fields)) {
    std::vector<std::pair<int, std::string>> edits;
    for (const std::size_t column : columns.entry_order) {
      if (!fields[column].empty()) edits.emplace_back(columns.cell_of_column[column], fields[column]);
    }
    properties.push_back(std::move(edits));
  }
  return properties;
}

template <bool restore>
void BM_Application(benchmark::State& state) {
  const auto properties = split_properties(generated_table(kProperties));
  Collector collector;
  calc::Application application(collector);
  long reports = 0;
  for (auto _ : state) {
    for (const auto& edits : properties) {
      if (restore) {
        application.restore_start_state();
      } else {
        application.reset();
      }
      collector.reports.clear();
      for (const auto& [cell, value] : edits) application.sheet().user_edit(cell, value);
      reports += !collector.reports.empty();
    }
    benchmark::DoNotOptimize(application.sheet().text(70));
  }
  state.SetItemsProcessed(state.iterations() * kProperties);
  state.counters["reports/property"] =
      static_cast<double>(reports) / static_cast<double>(state.iterations() * kProperties);
}
void BM_ApplicationAlone(benchmark::State& state) { BM_Application<false>(state); }
void BM_ApplicationRestored(benchmark::State& state) { BM_Application<true>(state); }
BENCHMARK(BM_ApplicationAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplicationRestored)->Unit(benchmark::kMillisecond);

template <bool analysis, batch::Format format = batch::Format::csv>
void BM_Batch(benchmark::State& state) {
  const std::string table = generated_table(kProperties);
  Sink sink;
  std::ostream out(&sink);
  std::ostringstream err;
  batch::Options options;
  options.jobs = static_cast<unsigned>(state.range(0));
  options.analysis = analysis;
  options.format = format;
  for (auto _ : state) {
    std::istringstream in(table);
    if (batch::run(in, out, err, options) != 0) state.SkipWithError("batch::run failed");
    err.str({});
  }
  state.SetItemsProcessed(state.iterations() * kProperties);
  state.SetBytesProcessed(state.iterations() * static_cast<long>(table.size()));
}
void BM_BatchCsv(benchmark::State& state) { BM_Batch<false>(state); }
BENCHMARK(BM_BatchCsv)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
// With the hold-and-sell analysis of each property (its inputs' defaults:
// a 10-year hold), as CSV and as JSON Lines with every year's figures.
void BM_BatchCsvAnalysis(benchmark::State& state) { BM_Batch<true>(state); }
BENCHMARK(BM_BatchCsvAnalysis)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_BatchJsonl(benchmark::State& state) { BM_Batch<false, batch::Format::jsonl>(state); }
BENCHMARK(BM_BatchJsonl)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_BatchJsonlAnalysis(benchmark::State& state) { BM_Batch<true, batch::Format::jsonl>(state); }
BENCHMARK(BM_BatchJsonlAnalysis)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CsvAlone(benchmark::State& state) {
  const std::string table = generated_table(kProperties);
  // Each property's 71 figures and reports, as batch::run writes them.
  std::vector<std::vector<std::string>> figures;
  {
    std::istringstream in(table);
    csv::Reader reader(in);
    std::vector<std::string> fields;
    reader.read(fields);
    const batch::Columns columns = batch::resolve_header(fields, 1);
    batch::Evaluator evaluator;
    while (reader.read(fields)) {
      evaluator.evaluate(fields, columns);
      std::vector<std::string> texts;
      for (const int cell : catalogue::tab_order_cells()) texts.push_back(evaluator.sheet().text(cell));
      texts.push_back(batch::reports_field(evaluator.reports()));
      figures.push_back(std::move(texts));
    }
  }
  Sink sink;
  std::ostream out(&sink);
  std::vector<std::string> fields;
  for (auto _ : state) {
    std::istringstream in(table);
    csv::Reader reader(in);
    csv::Writer writer(out);
    reader.read(fields);
    const batch::Columns columns = batch::resolve_header(fields, 1);
    for (const std::size_t column : columns.labels) writer.field(fields[column]);
    for (const int cell : catalogue::tab_order_cells()) writer.field(catalogue::cell(cell).accessible_name);
    writer.field("reports");
    writer.end();
    for (std::size_t row = 0; reader.read(fields); ++row) {
      for (const std::size_t column : columns.labels) writer.field(fields[column]);
      for (const std::string& text : figures[row]) writer.field(text);
      writer.end();
    }
  }
  state.SetItemsProcessed(state.iterations() * kProperties);
  state.SetBytesProcessed(state.iterations() * static_cast<long>(table.size()));
}
BENCHMARK(BM_CsvAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
