// worksheet-batch: the program against small CSV fixtures with their exact
// output (tests/data/batch/NAME.in.csv, NAME.out.csv, NAME.err), and the
// batch evaluation against worksheet-replay, row for row.
#include "tools/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/cells.h"
#include "engine/cells.h"
#include "tools/csv.h"
#include "tools/replay.h"

namespace {

const std::string kData = std::string(BRACKWOOD_TEST_DATA) + "/batch/";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the program with `arguments` (a shell word list).
Outcome run_program(const std::string& arguments) {
  // Tests of this file run in parallel processes under ctest: a file of
  // each process's own.
  const std::string err_path = ::testing::TempDir() + "worksheet_batch_test." + std::to_string(getpid()) + ".err";
  const std::string command = std::string(WORKSHEET_BATCH) + " " + arguments + " 2>" + err_path;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "", "popen failed"};
  std::string out;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  Outcome outcome{WEXITSTATUS(status), out, slurp(err_path)};
  std::remove(err_path.c_str());
  return outcome;
}

TEST(WorksheetBatchProgram, FixturesGiveTheirExactOutput) {
  struct Case {
    const char* name;
    const char* options;
    int status;
  };
  const Case cases[] = {
      {"traced", "", 0},                  // the traced keystroke's inputs as one row, names mixed
      {"cell_names", "--cell-names", 0},  // label columns anywhere, an empty value, EditN header
      {"decimal_comma", "--decimal , --delimiter ';' --cell-names", 0},
      {"quoted", "--cell-names", 0},    // delimiters, quotes and line breaks inside quotes
      {"bom_crlf", "--cell-names", 0},  // byte-order mark, CRLF, an empty line, no final line end
      {"rejected", "--cell-names", 0},  // texts the worksheet rejects: the row's reports
      {"header_only", "", 0},
      {"empty", "", 2},
      {"blank", "", 2},  // a byte-order mark and empty lines only
      {"unterminated", "--cell-names", 2},
      {"after_quote", "--cell-names", 2},
      {"field_count", "--cell-names", 2},
      {"twice", "", 2},
      {"read_only", "", 2},
      {"cr_only", "--cell-names", 0},  // lone CRs end lines (one inside quotes is data)
      {"lone_cr", "--cell-names", 0},  // CRLF lines, the last ending in a lone CR
      {"blanks", "--cell-names", 0},   // runs of blanks, tabs and no-break spaces in names
      {"near_miss", "", 2},            // a name a letter off: did you mean
      {"near_edit", "", 2},            // EditN spelt another way
      {"label", "--label 'Loan Amout' --cell-names", 0},
      {"reports", "", 2},  // a label column that clashes with the output's own
      {"spreadsheet_safe", "--spreadsheet-safe --cell-names", 0},
      {"jsonl", "--format jsonl --cell-names", 0},
      {"jsonl_comma", "--format jsonl --decimal , --delimiter ';'", 0},
      {"jsonl_bytes", "--format jsonl --cell-names", 2},  // JSON needs UTF-8
      {"columns", "--columns 'Edit70,Loan Amount,\"sq m./unit, row 1\"'", 0},
  };
  for (const Case& c : cases) {
    const std::string input = kData + c.name + ".in.csv";
    const std::string expected_out = slurp(kData + c.name + ".out.csv");
    const std::string expected_err = slurp(kData + c.name + ".err");
    for (const std::string& from : {" " + input, " < " + input, " - < " + input}) {
      const Outcome run = run_program(std::string(c.options) + from);
      EXPECT_EQ(run.status, c.status) << c.name << from;
      EXPECT_EQ(run.out, expected_out) << c.name << from;
      EXPECT_EQ(run.err, expected_err) << c.name << from;
    }
  }
}

TEST(WorksheetBatchProgram, UsageAndFileErrorsGiveStatusTwo) {
  struct Case {
    const char* arguments;
    const char* first_err_line;
  };
  const Case cases[] = {
      {"/nonexistent/properties.csv",
       "worksheet-batch: cannot read /nonexistent/properties.csv: No such file or directory"},
      {"--decimal ab", "worksheet-batch: --decimal: needs exactly one character"},
      {"--decimal", "worksheet-batch: --decimal: 1 required C:one character missing"},
      {"--delimiter '\"'", "worksheet-batch: --delimiter: needs one ASCII character other than a quote, CR or LF"},
      {"--delimiter ab", "worksheet-batch: --delimiter: needs one ASCII character other than a quote, CR or LF"},
      {"--frobnicate", "worksheet-batch: The following argument was not expected: --frobnicate"},
      {"-x", "worksheet-batch: The following argument was not expected: -x"},
      {"a.csv b.csv", "worksheet-batch: The following argument was not expected: b.csv"},
      {"--jobs 0", "worksheet-batch: --jobs: Value 0 not in range 1 to 256"},
      {"--format xml", "worksheet-batch: --format: xml not in {csv,jsonl}"},
      {"--format jsonl --spreadsheet-safe",
       "worksheet-batch: --spreadsheet-safe is for CSV output, not --format jsonl"},
      {"--columns 'Edit3,Loan Amout'",
       "worksheet-batch: --columns: 'Loan Amout' names no cell; did you mean 'Loan Amount' (Edit63)?"},
      {"--columns Edit3,edit3", "worksheet-batch: --columns: Edit3 (sq m./unit, row 1) is named twice"},
      {"-o /nonexistent/out.csv", "worksheet-batch: cannot write /nonexistent/out.csv: No such file or directory"},
  };
  for (const Case& c : cases) {
    const Outcome run = run_program(std::string(c.arguments) + " </dev/null");
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_err_line) << c.arguments;
  }
  // A folder as input, and output that cannot be written, with their causes.
  const Outcome folder = run_program(kData);
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.err, "worksheet-batch: cannot read " + kData + ": Is a directory\n");
  const Outcome full = run_program(kData + "traced.in.csv >/dev/full");
  EXPECT_EQ(full.status, 2);
  EXPECT_TRUE(full.err.ends_with("\nworksheet-batch: line 2: cannot write the output: No space left on device\n"))
      << full.err;

  const Outcome help = run_program("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--delimiter C"), std::string::npos);
  EXPECT_EQ(run_program("--decimal=, '--delimiter=;' --cell-names " + kData + "decimal_comma.in.csv").out,
            slurp(kData + "decimal_comma.out.csv"));
}

TEST(WorksheetBatchProgram, AnswersEachRowBeforeTheInputEnds) {
  // Through pipes: the header and one row go in, and that row's figures
  // come out while the input is still open.
  int to_child[2];
  int from_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(from_child), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (const int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  // Through the shell, since a cross build names the program with its
  // emulator in front.
  char shell[] = "/bin/sh";
  char dash_c[] = "-c";
  char command[] = "exec " WORKSHEET_BATCH " --cell-names";
  char* argv[] = {shell, dash_c, command, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, shell, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);

  const std::string rows = "Address,Edit3,Edit5,Edit1\nfirst,50,1000,4\n";
  ASSERT_EQ(write(to_child[1], rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::count(out.begin(), out.end(), '\n') < 2 && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{from_child[0], POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    std::array<char, 4096> buffer{};
    const ssize_t n = read(from_child[0], buffer.data(), buffer.size());
    if (n <= 0) break;
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(to_child[1]);
  int status = 0;
  waitpid(child, &status, 0);
  close(from_child[0]);
  ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  EXPECT_EQ(out.substr(out.find('\n') + 1, 21), "first,50,200,1000,120");
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// --- the batch evaluation against worksheet-replay ---------------------------

using Records = std::vector<std::vector<std::string>>;

Records read_csv(const std::string& text, char delimiter) {
  std::istringstream in(text);
  csv::Reader reader(in, delimiter);
  Records records;
  std::vector<std::string> fields;
  while (reader.read(fields)) records.push_back(fields);
  return records;
}

std::string write_csv(const Records& records, char delimiter) {
  std::ostringstream out;
  csv::Writer writer(out, delimiter);
  for (const auto& fields : records) writer.record(fields);
  return out.str();
}

struct Batch {
  int status;
  std::string out;
  std::string err;
};

Batch run_batch(const std::string& input, const batch::Options& options) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = batch::run(in, out, err, options);
  return {status, out.str(), err.str()};
}

// Properties with every input cell in play: plausible figures, texts that
// are not numbers, zeros that guards stop and figures that overflow or
// divide by zero, written with `separator`.
Records generated_properties(int count, unsigned seed, const std::string& separator) {
  std::vector<int> inputs;
  for (const int cell : catalogue::tab_order_cells()) {
    if (!engine::cell_read_only(cell)) inputs.push_back(cell);
  }
  std::mt19937 random(seed);
  const std::vector<std::string> odd = {"abc", "0", "0.0", "-3", " 7", "1e3", "1e4000", "12.", "2,5", "2.5", "", "00"};
  Records records(1);
  for (const int cell : inputs) records[0].push_back(engine::cell_name(cell));
  records[0].insert(records[0].begin() + 2, "Address");
  for (int row = 0; row < count; ++row) {
    std::vector<std::string> fields;
    for (const int cell : inputs) {
      std::string value;
      switch (random() % 8) {
        case 0:
        case 1:
        case 2:
          break;  // left empty
        case 3:
          value = odd[random() % odd.size()];
          break;
        default:
          value = std::to_string(1 + random() % (cell == 66 ? 400 : 3000));
          if (random() % 3 == 0) value += separator + std::to_string(random() % 100);
      }
      fields.push_back(value);
    }
    fields.insert(fields.begin() + 2, "No. " + std::to_string(row) + ", \"quoted\"");
    records.push_back(fields);
  }
  return records;
}

// The same properties as replay scripts, one per row: set in Tab order,
// then dump. Returns for each row the 71 texts in Tab order and the reports.
std::vector<std::vector<std::string>> replayed(const Records& input, const std::string& separator) {
  std::vector<std::pair<int, std::size_t>> entries;  // tab position, column
  const std::vector<int>& order = catalogue::tab_order_cells();
  for (std::size_t column = 0; column < input[0].size(); ++column) {
    if (const int cell = batch::cell_named(input[0][column])) {
      entries.emplace_back(std::find(order.begin(), order.end(), cell) - order.begin(), column);
    }
  }
  std::sort(entries.begin(), entries.end());
  std::vector<std::vector<std::string>> rows;
  for (std::size_t row = 1; row < input.size(); ++row) {
    std::string script = "decimal " + separator + "\n";
    for (const auto& [position, column] : entries) {
      const std::string& value = input[row][column];
      if (!value.empty())
        script += "set " + engine::cell_name(order[static_cast<std::size_t>(position)]) + " " + value + "\n";
    }
    script += "dump\n";
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_EQ(replay::play(in, out, err), 0) << err.str();
    std::vector<std::string> texts(engine::kLastCell + 1);
    std::string reports, line;
    std::istringstream lines(out.str());
    while (std::getline(lines, line)) {
      if (line.starts_with("! ")) {
        reports += (reports.empty() ? "" : "\n") + line.substr(2);
      } else {
        const std::size_t equals = line.find('=');
        texts[static_cast<std::size_t>(*engine::parse_cell_name(line.substr(0, equals)))] = line.substr(equals + 1);
      }
    }
    std::vector<std::string> result;
    for (const int cell : order) result.push_back(texts[static_cast<std::size_t>(cell)]);
    result.push_back(reports);
    rows.push_back(result);
  }
  return rows;
}

TEST(WorksheetBatch, AgreesWithReplayScriptsCellForCell) {
  struct Set {
    Records input;
    std::string separator;
  };
  std::vector<Set> sets = {
      {read_csv(slurp(std::string(BRACKWOOD_TEST_DATA) + "/../../examples/properties.csv"), ','), "."},
      {generated_properties(150, 1, "."), "."},
      {generated_properties(150, 2, ","), ","},
  };
  for (const Set& set : sets) {
    batch::Options options;
    options.decimal = set.separator;
    options.cell_names = true;
    const Batch batch_run = run_batch(write_csv(set.input, ','), options);
    ASSERT_EQ(batch_run.status, 0) << batch_run.err;
    const Records output = read_csv(batch_run.out, ',');
    const auto expected = replayed(set.input, set.separator);
    ASSERT_EQ(output.size(), set.input.size());
    long reports = 0;
    long loans = 0;
    for (std::size_t row = 1; row < output.size(); ++row) {
      const std::vector<std::string> figures(output[row].end() - engine::kCellCount - 1, output[row].end());
      EXPECT_EQ(figures, expected[row - 1]) << "row " << row << " of " << write_csv({set.input[row]}, ',');
      reports += !figures.back().empty();
      loans += !output[row][output[row].size() - 5].empty();  // Payback / month
    }
    // The generated sets exercise the failures and the whole ripple down to
    // the loan, not only the first steps.
    if (set.input.size() > 100) {
      EXPECT_GT(reports, 20);
      EXPECT_GT(loans, 30);
    }
  }
}

TEST(WorksheetBatch, EachRowStartsFromAFreshWorksheet) {
  // Row by row in one run, in the reverse order, and each row alone in a
  // run of its own give the same figures: nothing of a row reaches the next.
  const Records input = generated_properties(60, 3, ".");
  const Batch all = run_batch(write_csv(input, ','), {});
  Records reversed = {input[0]};
  reversed.insert(reversed.end(), input.rbegin(), input.rend() - 1);
  const Records forward = read_csv(all.out, ',');
  const Records backward = read_csv(run_batch(write_csv(reversed, ','), {}).out, ',');
  ASSERT_EQ(forward.size(), input.size());
  ASSERT_EQ(backward.size(), input.size());
  for (std::size_t row = 1; row < input.size(); ++row) {
    EXPECT_EQ(forward[row], backward[input.size() - row]) << "row " << row;
    const Records alone = read_csv(run_batch(write_csv({input[0], input[row]}, ','), {}).out, ',');
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(forward[row], alone[1]) << "row " << row;
  }
}

TEST(WorksheetBatch, HeaderNamesEveryCellOnceByEitherName) {
  // The names the output header uses read back as the same cells, in any
  // case and with blanks around them; no two cells share a name.
  const Batch run = run_batch("Edit1\n", {});
  const Records output = read_csv(run.out, ',');
  ASSERT_EQ(output[0].size(), engine::kCellCount + 1u);
  for (std::size_t i = 0; i < engine::kCellCount; ++i) {
    const int cell = catalogue::tab_order_cells()[i];
    std::string shouted = output[0][i];
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(batch::cell_named(output[0][i]), cell) << output[0][i];
    EXPECT_EQ(batch::cell_named(" \t" + shouted + " "), cell) << shouted;
    EXPECT_EQ(batch::cell_named(engine::cell_name(cell)), cell);
  }
  for (const char* label : {"Edit0", "Edit72", "Edit072", "Address", "", "sq m./unit", "Loan Amount x"}) {
    EXPECT_EQ(batch::cell_named(label), 0) << label;
  }
  // Every run of blanks inside a name is one space.
  for (const char* name : {"Loan  Amount", "Loan\tAmount",
                           "Loan\xC2\xA0"
                           "Amount",
                           " loan \xC2\xA0\t amount\t"}) {
    EXPECT_EQ(batch::cell_named(name), 63) << name;
  }
}

// --- the program on many rows ------------------------------------------------

class WorksheetBatchFile : public ::testing::Test {
 protected:
  // A table of generated properties in a file of its own.
  static void SetUpTestSuite() {
    path_ = new std::string(::testing::TempDir() + "worksheet_batch_rows." + std::to_string(getpid()) + ".csv");
    std::ofstream(*path_, std::ios::binary) << write_csv(generated_properties(700, 11, "."), ',');
  }
  static void TearDownTestSuite() {
    std::remove(path_->c_str());
    delete path_;
  }
  static std::string* path_;
};
std::string* WorksheetBatchFile::path_ = nullptr;

TEST_F(WorksheetBatchFile, EveryJobCountGivesTheSameBytesInInputOrder) {
  const Outcome one = run_program("--jobs 1 " + *path_);
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(read_csv(one.out, ',').size(), 701u);
  for (const char* jobs : {"--jobs 2", "--jobs 3", "--jobs 8", ""}) {
    const Outcome run = run_program(std::string(jobs) + " " + *path_);
    EXPECT_EQ(run.status, 0) << jobs;
    EXPECT_EQ(run.err, one.err) << jobs;
    EXPECT_TRUE(run.out == one.out) << jobs;
    const Outcome piped = run_program(std::string(jobs) + " < " + *path_);  // from standard input
    EXPECT_TRUE(piped.out == one.out) << jobs;
  }
  // An error after many rows: every row before it, whole, then the error.
  const std::string bad = *path_ + ".bad";
  std::ofstream(bad, std::ios::binary) << slurp(*path_) << "1,2\n";
  for (const char* jobs : {"--jobs 1", "--jobs 2", "--jobs 5"}) {
    const Outcome run = run_program(std::string(jobs) + " --quiet " + bad);
    EXPECT_EQ(run.status, 2) << jobs;
    EXPECT_TRUE(run.out == one.out) << jobs;
    EXPECT_EQ(run.err, "worksheet-batch: line 702: 2 fields, but the header has 40\n") << jobs;
  }
  std::remove(bad.c_str());
}

TEST_F(WorksheetBatchFile, ClosedPipeEndsTheRunQuietly) {
  // The reader takes one line and goes; far more than a pipe's buffer
  // remains to be written.
  const std::string status_path = ::testing::TempDir() + "worksheet_batch_status." + std::to_string(getpid());
  // Built by hand: the program's own stderr and status are the point.
  for (const char* jobs : {"--jobs 1", "--jobs 2"}) {
    const std::string err_path = status_path + ".err";
    const std::string command = std::string("{ ") + WORKSHEET_BATCH + " --quiet " + jobs + " " + *path_ + " 2>" +
                                err_path + "; echo $? >" + status_path + "; } | head -c 20 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(status_path), "0\n") << jobs;
    EXPECT_EQ(slurp(err_path), "") << jobs;
    std::remove(err_path.c_str());
  }
  std::remove(status_path.c_str());
}

TEST_F(WorksheetBatchFile, OutputFileAppearsOnlyWhenTheRunIsComplete) {
  const std::string folder = ::testing::TempDir() + "worksheet_batch_o." + std::to_string(getpid());
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string target = folder + "/figures.csv";
  const Outcome plain = run_program("--quiet " + *path_);

  const Outcome written = run_program("--quiet -o " + target + " " + *path_);
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_TRUE(slurp(target) == plain.out);

  // A run that fails leaves the earlier file as it was, whether it stops
  // at a bad row after some rows or before any row, and leaves nothing
  // beside it; one that skips bad rows (status 1) writes it.
  std::ofstream(target, std::ios::binary | std::ios::trunc) << "earlier\n";
  const Outcome stopped = run_program("--cell-names -o " + target + " " + kData + "field_count.in.csv");
  EXPECT_EQ(stopped.status, 2);
  EXPECT_EQ(slurp(target), "earlier\n");
  EXPECT_TRUE(stopped.err.ends_with("worksheet-batch: " + target + " is left as it was\n")) << stopped.err;
  const Outcome skipped =
      run_program("--quiet --cell-names --on-bad-row skip -o " + target + " " + kData + "field_count.in.csv");
  EXPECT_EQ(skipped.status, 1);
  EXPECT_EQ(slurp(target), slurp(kData + "field_count.out.csv"));
  std::ofstream(target, std::ios::binary | std::ios::trunc) << "earlier\n";
  std::ofstream(target, std::ios::binary | std::ios::trunc) << "earlier\n";
  const Outcome failed = run_program("-o " + target + " " + kData + "twice.in.csv");
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(slurp(target), "earlier\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"figures.csv"});
  std::filesystem::remove_all(folder);
}

// Whether a pseudo-terminal can be had here: a chroot or a container without
// /dev/pts has none, so the tests of what a terminal shows skip there.
bool terminal_available() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return false;
  const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
  const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
  if (slave >= 0) close(slave);
  close(master);
  return slave >= 0;
}
constexpr const char* kNoTerminal = "no pseudo-terminal can be had here (is /dev/pts mounted?)";

// What a terminal shows of a run whose standard error is that terminal
// (and standard output, with `both`), until the run ends.
std::string on_terminal(const std::string& arguments, bool both) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "(no terminal)";
  const std::string terminal = ptsname(master);
  const std::string command = std::string(WORKSHEET_BATCH) + " " + arguments + (both ? " >" : " >/dev/null 2>") +
                              terminal + (both ? " 2>&1" : "") + "; echo $? >" + terminal;
  FILE* shell = popen(command.c_str(), "r");
  if (shell == nullptr) return "(no shell)";
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The status echoed last ends what there is to read.
  while (!(shown.ends_with("0\r\n") || shown.ends_with("2\r\n")) && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    std::array<char, 4096> buffer{};
    const ssize_t n = read(master, buffer.data(), buffer.size());
    if (n <= 0) break;
    shown.append(buffer.data(), static_cast<std::size_t>(n));
  }
  pclose(shell);
  close(master);
  return shown;
}

TEST_F(WorksheetBatchFile, ProgressLineOnlyOnATerminal) {
  if (!terminal_available()) GTEST_SKIP() << kNoTerminal;
  // Piped, the error stream holds no progress (the fixtures hold its exact
  // bytes); on a terminal it shows rows, percentage and rate, and is
  // ended by a line break.
  const std::string shown = on_terminal(*path_, false);
  EXPECT_NE(shown.find("\r700 rows, 100 %, "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" rows/s \r\n"), std::string::npos) << shown;
  EXPECT_EQ(on_terminal("--quiet " + *path_, false).find(" rows/s"), std::string::npos);
}

TEST_F(WorksheetBatchFile, NoProgressInOutputThatSharesTheTerminal) {
  if (!terminal_available()) GTEST_SKIP() << kNoTerminal;
  // Output and progress on one terminal: the progress would be left
  // amid the rows, so none is drawn.
  const std::string shown = on_terminal("--columns Edit4 " + *path_, true);
  EXPECT_NE(shown.find("Address,\"total sq m, row 1\",reports"), std::string::npos) << shown.substr(0, 200);
  EXPECT_EQ(shown.find(" rows/s"), std::string::npos);
}

TEST(WorksheetBatch, AgreesWithReplayInCsvAndJsonLinesForEveryJobCount) {
  const Records input = generated_properties(200, 5, ".");
  const auto expected = replayed(input, ".");
  std::vector<std::string> keys;
  for (const int cell : batch::tab_order_cells()) keys.push_back(engine::cell_name(cell));
  for (const unsigned jobs : {1u, 2u, 3u, 7u}) {
    for (const batch::Format format : {batch::Format::csv, batch::Format::jsonl}) {
      batch::Options options;
      options.cell_names = true;
      options.jobs = jobs;
      options.format = format;
      const Batch run = run_batch(write_csv(input, ','), options);
      ASSERT_EQ(run.status, 0) << run.err;
      std::vector<std::vector<std::string>> rows;
      if (format == batch::Format::csv) {
        const Records output = read_csv(run.out, ',');
        for (std::size_t row = 1; row < output.size(); ++row) {
          rows.emplace_back(output[row].end() - engine::kCellCount - 1, output[row].end());
        }
      } else {
        // Each object in turn: the cells' texts (numbers as they are
        // written, strings unescaped) and the reports joined by lines.
        std::istringstream lines(run.out);
        std::string line;
        while (std::getline(lines, line)) {
          std::vector<std::string> texts;
          for (const std::string& key : keys) {
            const std::size_t at = line.find("\"" + key + "\":");
            if (at == std::string::npos) break;
            std::size_t value = at + key.size() + 3;
            if (line[value] == '"') {
              texts.push_back(line.substr(value + 1, line.find('"', value + 1) - value - 1));
            } else {
              const std::string number = line.substr(value, line.find_first_of(",}", value) - value);
              texts.push_back(number == "null" ? "" : number);  // an empty text
            }
          }
          const std::size_t reports = line.find("\"reports\":[") + 11;
          std::string joined = line.substr(reports, line.size() - reports - 2);
          std::string text;
          for (std::size_t i = 0; i < joined.size(); ++i) {
            if (joined.compare(i, 3, "\",\"") == 0) {
              text += '\n';
              i += 2;
            } else if (joined[i] != '"') {
              text += joined[i];
            }
          }
          texts.push_back(text);
          rows.push_back(texts);
        }
      }
      ASSERT_EQ(rows.size(), expected.size()) << jobs;
      for (std::size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(rows[row], expected[row]) << "jobs " << jobs << ", row " << row + 1;
      }
    }
  }
}

TEST(WorksheetBatch, NearNamesOfHeadersThatNameNoCell) {
  struct Case {
    const char* header;
    std::vector<std::string> near;
  };
  const Case cases[] = {
      {"Edit 3", {"Edit3"}},
      {"edit_03", {"Edit3"}},
      {"EDIT-71", {"Edit71"}},
      {"Loan Amout", {"'Loan Amount' (Edit63)"}},
      {"Utilties", {"'Utilities' (Edit19)"}},
      {"Edit72", {"Edit2", "Edit7", "Edit12", "Edit22", "Edit32", "Edit42", "Edit52", "Edit62", "Edit70", "Edit71"}},
      {"Address", {}},
      {"sq m./unit", {}},
      {"notes", {}},
      {"Edit 0", {"Edit10", "Edit20", "Edit30", "Edit40", "Edit50", "Edit60", "Edit70"}},
      {"Edit 300", {}},
      // Two edits at either end of a long name, two apart in its middle,
      // and three, which is too far.
      {"oan Amoun", {"'Loan Amount' (Edit63)"}},
      {"Loan Amuont", {"'Loan Amount' (Edit63)"}},
      {"Lxan Axxunt", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> near = batch::near_names(c.header);
    std::sort(near.begin(), near.end());
    std::vector<std::string> expected = c.near;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(near, expected) << c.header;
  }
}

}  // namespace
