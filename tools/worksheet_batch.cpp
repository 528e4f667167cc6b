// worksheet-batch: reads a CSV table of properties and writes every figure
// of each, as the window shows it after the user typed that row's values.
// See batch.h.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "engine/utf8.h"
#include "tools/batch.h"
#include "tools/command_line.h"
#include "tools/fd_stream.h"

namespace {

constexpr std::string_view kUsage =
    "usage: worksheet-batch [OPTIONS] [FILE]\n";

constexpr std::string_view kAbout =
    "Reads a CSV table of rental properties from FILE (or standard input when\n"
    "FILE is absent or '-') and writes every figure of each property as CSV to\n"
    "standard output.\n"
    "\n"
    "The first row is the header. A header field names a cell by its name\n"
    "(Edit3) or by the name the window gives it (\"sq m./unit, row 1\",\n"
    "\"Loan Amount\"), in any case, with blanks around it ignored and each run of\n"
    "blanks inside it (spaces, tabs, no-break spaces) read as one space. A column\n"
    "that names no cell is a label column (an address, a link): it is copied to\n"
    "the output unchanged, and standard error gets one line that lists the label\n"
    "columns. A header that comes close to a cell's name (Edit 3, Loan Amout) is\n"
    "an error that says which cell it may mean; --label declares it a label.\n"
    "Each later row is one property on a fresh worksheet: its non-empty values\n"
    "are entered in the window's Tab order, each as one edit of the whole text.\n"
    "The output has the label columns, then the 71 cells in Tab order (or those\n"
    "of --columns), then \"reports\": every failure the worksheet reported for\n"
    "the row, as its message box shows it, one a line.\n"
    "\n"
    "Input is RFC 4180 CSV: quoted fields may hold the delimiter, doubled quotes\n"
    "and line breaks; lines end with LF, CRLF or a lone CR; a UTF-8 byte-order\n"
    "mark at the start is skipped; empty lines are skipped. Output lines end\n"
    "with LF and a field is quoted only where CSV needs it.\n";

constexpr std::string_view kExit =
    "\n"
    "Exit status: 0 when every row was evaluated (a value that the worksheet\n"
    "rejects is not an error: the row's reports say why), and when the reader of\n"
    "the output went away (a closed pipe). 2 on an error, after a line on\n"
    "standard error that starts with \"worksheet-batch:\": wrong options; a FILE\n"
    "that cannot be opened or is a folder; an input without a header; an\n"
    "unterminated quoted field; text after a closing quote; a header that names\n"
    "a cell twice, names a computed (read-only) cell, comes close to a cell's\n"
    "name, or names a label column \"reports\"; a --label that names no column;\n"
    "a row with a different number of fields from the header; with --format\n"
    "jsonl a text that is not UTF-8; input that cannot be read; output that\n"
    "cannot be written (with the cause). Nothing after the error is evaluated,\n"
    "and every output row written before it is complete; with -o FILE, FILE is\n"
    "left as it was.\n";

int usage_error(const std::string& message) {
  std::cerr << "worksheet-batch: " << message << '\n' << kUsage;
  return 2;
}

// The line on a terminal: rows done, how far through the file, rows a
// second; redrawn at most four times a second.
class ProgressLine {
 public:
  ProgressLine(const fdio::Input& input) : input_(input), start_(Clock::now()), last_(start_) {}
  ~ProgressLine() { end_line(); }

  // Ends the line drawn, so that a message starts on a line of its own.
  void end_line() {
    if (shown_) std::cerr << '\n' << std::flush;
    shown_ = false;
  }

  void update(long rows, bool last = false) {
    const Clock::time_point now = Clock::now();
    if (!last && now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const long long size = input_.size();
    const int percent = size > 0 ? static_cast<int>(100 * input_.consumed() / size) : 100;
    char line[96];
    std::snprintf(line, sizeof line, "\r%ld rows, %d %%, %.0f rows/s ", rows, percent,
                  seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
    std::cerr << line << std::flush;
    shown_ = true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  const fdio::Input& input_;
  Clock::time_point start_;
  Clock::time_point last_;
  bool shown_ = false;
};

// Standard error for the run's messages: each write first ends the
// progress line, if one is drawn.
class MessageBuffer : public std::streambuf {
 public:
  MessageBuffer(std::streambuf* to, std::optional<ProgressLine>& progress) : to_(to), progress_(progress) {}

 protected:
  int_type overflow(int_type c) override {
    if (progress_) progress_->end_line();
    return traits_type::eq_int_type(c, traits_type::eof()) ? traits_type::not_eof(c) : to_->sputc(traits_type::to_char_type(c));
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    if (progress_) progress_->end_line();
    return to_->sputn(data, count);
  }
  int sync() override { return to_->pubsync(); }

 private:
  std::streambuf* to_;
  std::optional<ProgressLine>& progress_;
};

// The temporary file of -o, removed when the run is interrupted.
char g_temporary[4096] = "";

extern "C" void remove_temporary(int signal) {
  if (g_temporary[0] != '\0') unlink(g_temporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // A reader that has gone away shows as EPIPE on the write, which ends
  // the run quietly.
  std::signal(SIGPIPE, SIG_IGN);

  batch::Options options;
  std::string file = "-";
  std::string output;
  std::string decimal = ".";
  std::string delimiter = ",";
  std::string format = "csv";
  std::string columns;
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  CLI::App app(std::string(kAbout), "worksheet-batch");
  app.footer(std::string(kExit));
  app.set_version_flag("--version", std::string("worksheet-batch (Brackwood) ") + BRACKWOOD_VERSION,
                       "print the version and exit");
  app.set_help_flag("--help", "print this text and exit");
  app.add_option("--decimal", decimal, "the regional decimal separator, one character (default .)")
      ->type_name("C");
  app.add_option("--delimiter", delimiter,
                 "the field separator of input and output, one ASCII character other than a quote, CR or LF "
                 "(default ,); with --decimal , use --delimiter ;")
      ->type_name("C");
  app.add_flag("--cell-names", options.cell_names, "name the output's cell columns Edit1 to Edit71");
  app.add_option("--label", options.labels,
                 "the column of this header name is a label column, even where the name comes close to a "
                 "cell's (repeatable)")
      ->type_name("NAME")
      ->take_all()
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--columns", columns,
                 "output only these cells, in this order: names as in the header, or EditN, separated by "
                 "commas (a name with a comma in double quotes)")
      ->type_name("LIST");
  app.add_option("--format", format, "csv (the default) or jsonl: one JSON object a property")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"csv", "jsonl"}));
  app.add_flag("--spreadsheet-safe", options.spreadsheet_safe,
               "CSV output for a spreadsheet: a field that is not a number and starts with = + - @, a tab or "
               "a CR gets a leading ' so that it cannot run as a formula");
  app.add_option("-o,--output", output,
                 "write to FILE: through a temporary file beside it, renamed to FILE when the run is complete")
      ->type_name("FILE");
  app.add_option("--jobs", jobs, "rows evaluated at once, each worksheet on its own thread (default: the cores)")
      ->type_name("N")
      ->check(CLI::Range(1, 256));
  app.add_flag("--analysis", options.analysis,
               "add the hold-and-sell analysis: input columns price_paid ... extra_principal, its figures out");
  app.add_flag("--quiet", options.quiet, "no line about the label columns on standard error");
  app.add_option("FILE", file, "the table (default: standard input)");
  app.get_formatter()->column_width(24);

  if (const std::optional<int> done = tools::parse_command_line(app, argc, argv, usage_error)) return *done;

  if (!engine::utf8::is_one_char(decimal)) return usage_error("--decimal needs exactly one character");
  options.decimal = decimal;
  if (delimiter.size() != 1 || static_cast<unsigned char>(delimiter[0]) >= 0x80 || delimiter[0] == '"' ||
      delimiter[0] == '\r' || delimiter[0] == '\n') {
    return usage_error("--delimiter needs one ASCII character other than a quote, CR or LF");
  }
  options.delimiter = delimiter[0];
  options.format = format == "jsonl" ? batch::Format::jsonl : batch::Format::csv;
  if (options.spreadsheet_safe && options.format != batch::Format::csv) {
    return usage_error("--spreadsheet-safe is for CSV output, not --format jsonl");
  }
  options.jobs = static_cast<unsigned>(jobs);
  try {
    if (app.count("--columns") > 0) options.cells = batch::cells_listed(columns);
  } catch (const batch::UsageError& error) {
    return usage_error(error.what());
  }

  int in_fd = 0;
  if (file != "-") {
    in_fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (in_fd >= 0 && fstat(in_fd, &status) == 0 && S_ISDIR(status.st_mode)) errno = EISDIR, in_fd = -1;
    if (in_fd < 0) {
      std::cerr << "worksheet-batch: cannot read " << file << ": " << std::strerror(errno) << '\n';
      return 2;
    }
  }
  fdio::Input input(in_fd);
  std::istream in(&input);

  int out_fd = 1;
  std::string temporary;
  if (!output.empty()) {
    // Beside FILE, so that the rename stays on one file system.
    const std::size_t slash = output.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : output.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    temporary = folder + "." + name + ".XXXXXX";
    if (temporary.size() >= sizeof g_temporary) return usage_error("-o: the file name is too long");
    out_fd = mkstemp(temporary.data());
    if (out_fd < 0) {
      std::cerr << "worksheet-batch: cannot write " << output << ": " << std::strerror(errno) << '\n';
      return 2;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(out_fd, 0666 & ~mask);
    std::strcpy(g_temporary, temporary.c_str());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, remove_temporary);
  }

  int status = 0;
  {
    fdio::Output sink(out_fd);
    std::ostream out(&sink);
    std::optional<ProgressLine> progress;
    long done = 0;
    if (isatty(2) && input.regular()) {
      progress.emplace(input);
      options.progress = [&](long rows) {
        done = rows;
        progress->update(rows);
      };
    }
    MessageBuffer messages(std::cerr.rdbuf(), progress);
    std::ostream err(&messages);
    status = batch::run(in, out, err, options);
    err.flush();
    if (progress && status == 0) progress->update(done, true);
  }
  if (!temporary.empty()) {
    if (status == 0 && (fsync(out_fd) != 0 || close(out_fd) != 0 || rename(temporary.c_str(), output.c_str()) != 0)) {
      std::cerr << "worksheet-batch: cannot write " << output << ": " << std::strerror(errno) << '\n';
      status = 2;
    }
    if (status != 0) {
      unlink(temporary.c_str());
    }
    g_temporary[0] = '\0';
  }
  return status;
}
