// worksheet-batch: reads a CSV table of properties and writes every figure
// of each, as the window shows it after the user typed that row's values.
// See batch.h.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "engine/utf8.h"
#include "tools/batch.h"
#include "tools/command_line.h"
#include "tools/decode.h"
#include "tools/fd_stream.h"
#include "tools/output_file.h"

namespace {

constexpr std::string_view kUsage = "usage: worksheet-batch [OPTIONS] [FILE]\n";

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
    "the output unchanged, and standard error always gets one line that lists the\n"
    "label columns. A header in which no column names a cell is an error (is the\n"
    "--delimiter right?). A header that comes close to a cell's name (Edit 3, Loan Amout) is\n"
    "an error that says which cell it may mean; --label declares it a label.\n"
    "Each later row is one property on a fresh worksheet: its non-empty values\n"
    "are entered in the window's Tab order, each as one edit of the whole text.\n"
    "The output has the label columns, then the 71 cells in Tab order (or those\n"
    "of --columns), then \"reports\": every failure the worksheet reported for\n"
    "the row, as its message box shows it, one a line (a report's own line\n"
    "breaks and backslashes written \\n, \\r and \\\\).\n"
    "\n"
    "Input is RFC 4180 CSV: quoted fields may hold the delimiter, doubled quotes\n"
    "and line breaks; lines end with LF, CRLF or a lone CR; empty lines are\n"
    "skipped. It is UTF-8 (a byte-order mark is skipped), UTF-16 where a\n"
    "byte-order mark says so, or the encoding of --encoding. Output is UTF-8;\n"
    "its lines end with LF and a field is quoted only where CSV needs it.\n";

constexpr std::string_view kExit =
    "\n"
    "Exit status: 0 when every row was evaluated (a value that the worksheet\n"
    "rejects is not an error: the row's reports say why), and when the reader of\n"
    "the output went away (a closed pipe). 1 when --on-bad-row skip skipped bad\n"
    "rows, each reported on standard error with its line. 2 on an error, after a\n"
    "line on standard error that starts with \"worksheet-batch:\": wrong options;\n"
    "a FILE that cannot be opened or is a folder; an input without a header; a\n"
    "header that names a cell twice, names a computed cell, comes close to a\n"
    "cell's name, names no cell at all, or names a label column \"reports\"; a\n"
    "--label that names no column; a bad row (a field count other than the\n"
    "header's, malformed CSV, a field past --max-field, a row past --max-row or\n"
    "--max-fields, bytes that are not text);\n"
    "input that cannot be read; output that cannot be written (with the cause);\n"
    "an -o FILE that may not be written or is the input.\n"
    "Nothing after the error is evaluated, and every row written before it is\n"
    "complete; with -o FILE, FILE is left as it was.\n";

// Returns the exit status, so that main can end with "return usage_error(...)"; it is also the
// callback that parse_command_line gets for wrong options.
int usage_error(const std::string& message) {
  std::cerr << "worksheet-batch: " << message << '\n' << kUsage;
  return 2;
}

// The line on a terminal: rows done, how far through the file, rows a
// second; redrawn at most four times a second.
class ProgressLine {
 public:
  // last_ starts equal to start_, so a run shorter than 250 ms draws nothing until its final
  // update. The input is held by reference and must outlive this object.
  ProgressLine(const fdio::Input& input) : input_(input), start_(Clock::now()), last_(start_) {}
  ~ProgressLine() { end_line(); }

  // Ends the line drawn, so that a message starts on a line of its own.
  void end_line() {
    // The newline is written only when a line is drawn, so repeated calls, and the destructor
    // after them, add no blank lines.
    if (shown_) std::cerr << '\n' << std::flush;
    shown_ = false;
  }

  // Redraws the line in place, or does nothing when the last drawing is too recent. With `last`
  // the time limit is ignored, so that the final count is shown however soon it follows.
  void update(long rows, bool last = false) {
    const Clock::time_point now = Clock::now();
    if (!last && now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const long long size = input_.size();
    // Multiplies before dividing, since the whole-number quotient alone would stay 0 until the
    // end: 1 byte of 3 gives 100 / 3 = 33. An empty file counts as 100, which also avoids dividing
    // by zero.
    const int percent = size > 0 ? static_cast<int>(100 * input_.consumed() / size) : 100;
    char line[96];
    // The carriage return goes back to the start of the line, so each drawing covers the one
    // before. At a clock reading of zero seconds the rate is shown as 0 rather than divided.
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
  // Takes the optional by reference because it may be empty, in which case messages pass straight
  // through. ProgressLine itself writes to std::cerr and not through this buffer; otherwise each
  // drawing would end its own line.
  MessageBuffer(std::streambuf* to, std::optional<ProgressLine>& progress) : to_(to), progress_(progress) {}

 protected:
  // No put area is ever set, so single characters arrive here one by one. An end-of-file argument
  // carries no character: nothing is written and a value other than eof reports success.
  int_type overflow(int_type c) override {
    if (progress_) progress_->end_line();
    return traits_type::eq_int_type(c, traits_type::eof()) ? traits_type::not_eof(c)
                                                           : to_->sputc(traits_type::to_char_type(c));
  }
  // Blocks of text take this path and not overflow, so both have to end the progress line before
  // they forward anything.
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    if (progress_) progress_->end_line();
    return to_->sputn(data, count);
  }
  // Flushing writes no new text, so a drawn progress line stays as it is.
  int sync() override { return to_->pubsync(); }

 private:
  std::streambuf* to_;
  std::optional<ProgressLine>& progress_;
};

// The temporary file of -o, removed when the run is interrupted.
char g_temporary[4096] = "";

// Runs as a signal handler, so it keeps to calls allowed there and reads the name from a plain
// array instead of a std::string. Raising the signal again with its default action makes the
// process end by that signal, which its parent can then see.
extern "C" void remove_temporary(int signal) {
  if (g_temporary[0] != '\0') unlink(g_temporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

namespace {
// The largest --max-field and --max-row: 1 TiB, or what a size holds where
// it is 32 bits (WebAssembly).
constexpr std::size_t kMostBytes =
    static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{1} << 40, std::numeric_limits<std::size_t>::max()));
}  // namespace

// Checks the options, opens the input, then the output, picks a decoder, hands the streams to
// batch::run, and finally commits or drops the output. The order matters: wrong options or an
// unreadable input end the run before any output target is made.
int main(int argc, char** argv) {
  // Has to come before any input or output, since a later call has an implementation-defined
  // effect.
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
  // hardware_concurrency may return 0 when the number is not known; the maximum with 1 keeps at
  // least one job.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  CLI::App app(std::string(kAbout), "worksheet-batch");
  app.footer(std::string(kExit));
  app.set_version_flag("--version", std::string("worksheet-batch (Brackwood) ") + BRACKWOOD_VERSION,
                       "print the version and exit");
  app.set_help_flag("--help", "print this text and exit");
  // The rules of the values, which --help shows beside the options.
  const CLI::Validator one_character(
      [](std::string& value) {
        // A CLI11 validator accepts a value by returning an empty string; any other string is the
        // error message. The two checks below follow the same convention.
        return engine::utf8::is_one_char(value) ? std::string() : std::string("needs exactly one character");
      },
      "one character");
  const CLI::Validator delimiter_character(
      [](std::string& value) {
        // The cast is needed where char is signed: a byte such as 0xC3 would be negative there and
        // pass as less than 0x80. The quote, CR and LF are refused because CSV gives them meanings
        // of their own.
        const bool fits = value.size() == 1 && static_cast<unsigned char>(value[0]) < 0x80 && value[0] != '"' &&
                          value[0] != '\r' && value[0] != '\n';
        return fits ? std::string() : std::string("needs one ASCII character other than a quote, CR or LF");
      },
      "ASCII, not \" CR LF");
  const CLI::Validator cell_list(
      [](std::string& value) {
        // Tries the real parser on the value and drops the result; main parses the same text again
        // once all options are accepted.
        try {
          batch::cells_listed(value);
          return std::string();
        } catch (const batch::UsageError& error) {
          // Cuts the 11 characters of "--columns: ", because CLI11 puts the option's name before a
          // validator's message. This relies on each UsageError of cells_listed starting with that
          // prefix; a text shorter than it would make substr throw.
          return std::string(error.what()).substr(std::string_view("--columns: ").size());
        }
      },
      "");
  app.add_option("--decimal", decimal, "the regional decimal separator (default .)")
      ->type_name("C")
      ->check(one_character);
  app.add_option("--delimiter", delimiter,
                 "the field separator of input and output (default ,); with --decimal , use --delimiter ;")
      ->type_name("C")
      ->check(delimiter_character);
  app.add_flag("--cell-names", options.cell_names, "name the output's cell columns Edit1 to Edit71");
  app.add_option("--label", options.labels,
                 "the column of this header name is a label column, even where the name comes close to a "
                 "cell's (repeatable)")
      ->type_name("NAME")
      ->allow_extra_args(false)  // one NAME an occurrence: a FILE after it stays the FILE
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--columns", columns,
                 "output only these cells, in this order: names as in the header, or EditN, separated by "
                 "commas (a name with a comma in double quotes)")
      ->type_name("LIST")
      ->check(cell_list);
  app.add_option("--format", format, "csv (the default) or jsonl: one JSON object a property")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"csv", "jsonl"}));
  app.add_flag("--spreadsheet-safe", options.spreadsheet_safe,
               "CSV output for a spreadsheet: a field that is not a number and starts with = + - @, a tab or "
               "a CR gets a leading ' so that it cannot run as a formula");
  app.add_option("-o,--output", output,
                 "write to FILE (- : standard output). A regular file is written as FILE.partial-XXXXXX beside "
                 "it and renamed to FILE when the run is complete, keeping FILE's mode and owner; a symbolic "
                 "link's target is written; a device or FIFO is written directly")
      ->type_name("FILE");
  app.add_option("--jobs", jobs, "rows evaluated at once, each worksheet on its own thread (default: the cores)")
      ->type_name("N")
      ->check(CLI::Range(1, 256));
  std::string on_bad_row = "stop";
  app.add_option("--on-bad-row", on_bad_row,
                 "stop (the default): a bad row (a field count other than the header's, malformed CSV, a field "
                 "or row past its bound, bytes that are not text) stops the run; skip: each is reported on "
                 "standard error with its line and gone past, and the run ends with status 1 and their count")
      ->type_name("ACTION")
      ->check(CLI::IsMember({"stop", "skip"}));
  app.add_option("--max-field", options.max_field,
                 "the most bytes a field may hold (default 1048576, 1 MiB); a longer field is a bad row, so that "
                 "memory stays bounded")
      ->type_name("BYTES")
      ->check(CLI::Range(std::size_t{1}, kMostBytes));
  app.add_option("--max-row", options.max_row,
                 "the most bytes the fields of a row may hold together (default 16777216, 16 MiB); a longer row "
                 "is a bad row, a longer header an error")
      ->type_name("BYTES")
      ->check(CLI::Range(std::size_t{1}, kMostBytes));
  // At least one field must be allowed; the upper bound is 2 to the power 30, or 1073741824.
  app.add_option("--max-fields", options.max_fields,
                 "the most fields a row may have (default 16384); a row with more is a bad row, a header with "
                 "more an error")
      ->type_name("N")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 30));
  std::string encoding;
  app.add_option("--encoding", encoding,
                 "the input's encoding, as iconv names it (cp1252, latin1, ...); by default UTF-8, or UTF-16 where "
                 "a byte-order mark says so")
      ->type_name("NAME");
  bool quiet = false;
  app.add_flag("--quiet", quiet, "no progress line on a terminal, and no line listing the label columns");
  app.add_flag("--strict", options.strict,
               "a column that names no cell is an error unless --label declares it a label column");
  app.add_flag("--analysis", options.analysis,
               "add the hold-and-sell analysis: input columns price_paid ... extra_principal, its figures out");
  app.add_option("FILE", file, "the table (default: standard input)");
  app.formatter(std::make_shared<tools::WrappingFormatter>());
  // Has to follow the line above: the width belongs to the formatter object, so setting it earlier
  // would change the one that gets replaced.
  app.get_formatter()->column_width(26);

  // A value means that the run is over, as after --help or a wrong option, and is the exit status;
  // an empty result means go on.
  if (const std::optional<int> done = tools::parse_command_line(app, argc, argv, "worksheet-batch", usage_error)) {
    return *done;
  }
  // An absent -o also leaves `output` empty, and means standard output. Only the count tells that
  // from an empty name given by the user, for example through an unset shell variable.
  if (app.count("--output") > 0 && output.empty()) {
    return usage_error("-o: needs a file name ('-' for standard output)");
  }
  options.decimal = decimal;
  // The default and the validator both guarantee exactly one byte here, so taking the first loses
  // nothing.
  options.delimiter = delimiter[0];
  // IsMember has already refused other words, so whatever is not "jsonl" is "csv". The choice of
  // on_bad_row below works the same way.
  options.format = format == "jsonl" ? batch::Format::jsonl : batch::Format::csv;
  if (options.spreadsheet_safe && options.format != batch::Format::csv) {
    return usage_error("--spreadsheet-safe is for CSV output, not --format jsonl");
  }
  options.jobs = static_cast<unsigned>(jobs);
  options.on_bad_row = on_bad_row == "skip" ? batch::BadRow::skip : batch::BadRow::stop;
  options.list_labels = !quiet;
  if (app.count("--columns") > 0) options.cells = batch::cells_listed(columns);  // checked: a list of cells

  const int in_fd = fdio::open_input(file);
  if (in_fd < 0) {
    std::cerr << "worksheet-batch: cannot read " << (file == "-" ? "standard input" : file) << ": "
              << std::strerror(errno) << '\n';
    return 2;
  }
  // Replacing the input would lose it, even after a run that succeeds.
  struct stat in_status {
  }, out_status{};
  // Compares device and inode rather than names, so the same file is found through another path, a
  // hard link, a symbolic link or redirected standard input. Only a regular file is checked: a
  // terminal or /dev/null may well be both ends. When stat fails on the output, as for a file not
  // yet there, the check is passed over.
  if (!output.empty() && output != "-" && fstat(in_fd, &in_status) == 0 && S_ISREG(in_status.st_mode) &&
      stat(output.c_str(), &out_status) == 0 && in_status.st_dev == out_status.st_dev &&
      in_status.st_ino == out_status.st_ino) {
    std::cerr << "worksheet-batch: -o " << output << " is the input "
              << (file == "-" ? std::string("(standard input)") : "file " + file)
              << ", which the output would replace; write to another file\n";
    return 2;
  }
  fdio::Input input(in_fd);

  std::optional<output_file::Target> target;
  struct stat existing {};
  // Has to be looked up before the target is made, which may itself create a file. It only chooses
  // the wording of the message after a failed run.
  const bool output_existed = !output.empty() && stat(output.c_str(), &existing) == 0;
  try {
    // The target knows standard output as "-", so an absent -o is turned into that.
    target.emplace(output.empty() ? "-" : output);
  } catch (const std::system_error& error) {
    std::cerr << "worksheet-batch: cannot write " << output << ": " << std::strerror(error.code().value()) << '\n';
    return 2;
  }
  // An empty temporary name means that there is nothing to remove on an interrupt, so the signals
  // keep their default action.
  if (!target->temporary().empty()) {
    // The array must also hold the closing NUL, so names of up to 4095 bytes fit; this check is
    // what keeps the strcpy below within bounds.
    if (target->temporary().size() >= sizeof g_temporary) return usage_error("-o: the file name is too long");
    // The name is copied before the handlers are installed, so that a signal never finds it half
    // written.
    std::strcpy(g_temporary, target->temporary().c_str());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, remove_temporary);
  }

  // Another encoding than UTF-8 is decoded as it is read: one given, or
  // UTF-16 that a byte-order mark names.
  std::optional<decode::Utf8Input> decoder;
  try {
    // There are three cases: a named encoding other than UTF-8 gets a decoder; no name means
    // looking for a byte-order mark; and UTF-8 given by name takes neither branch, so no mark is
    // looked for here.
    if (!encoding.empty() && !decode::is_utf8_name(encoding)) {
      decoder.emplace(input, encoding);
      options.encoding = encoding;
    } else if (encoding.empty()) {
      try {
        // sgetc fills the buffer without consuming a byte, which lets the next step look at the
        // opening bytes while they are still there to be read.
        input.sgetc();
      } catch (const std::system_error&) {
        // Met again, and reported, by the run's first read.
      }
      if (const auto [marked, length] = decode::marked_encoding(input.buffered()); length > 0) {
        // Consumes the mark itself, so that the decoder starts at the text: the UTF-16 mark FF FE
        // takes two steps.
        for (std::size_t i = 0; i < length; ++i) input.sbumpc();
        decoder.emplace(input, marked);
        options.encoding = marked;
      }
    }
  } catch (const std::invalid_argument& error) {
    // An encoding refused with invalid_argument is treated as a wrong option: message, usage line
    // and status 2.
    return usage_error(error.what());
  }
  // Both arms must have one type for the conditional, hence the cast to the common base. Reading
  // through `in` after this is the same with or without a decoder.
  std::istream in(decoder ? static_cast<std::streambuf*>(&*decoder) : &input);

  int status = 0;
  batch::Outcome outcome;
  {
    // The streams and the progress line live only in this block. They are gone before the output
    // is committed and before the last messages, which go to std::cerr directly and so would not
    // end a drawn line themselves.
    fdio::Output sink(target->fd());
    std::ostream out(&sink);
    std::optional<ProgressLine> progress;
    // Keeps the latest count that the callback was given, for the final drawing after the run.
    long done = 0;
    // Never where the output goes to the same terminal: the line would be
    // left amid the rows.
    struct stat out_status {
    }, err_status{};
    // Two descriptors on one terminal share the same st_rdev. Output to a file or a pipe fails the
    // first test, so the line may then be drawn.
    const bool shared = isatty(target->fd()) && fstat(target->fd(), &out_status) == 0 && fstat(2, &err_status) == 0 &&
                        out_status.st_rdev == err_status.st_rdev;
    // The percentage needs a known size, so a pipe or a terminal as input gets no progress line.
    if (!quiet && isatty(2) && !shared && input.regular()) {
      progress.emplace(input);
      // The callback refers to `done` and `progress`, so it may be called only while this block
      // lasts, although `options` outlives it.
      options.progress = [&](long rows) {
        done = rows;
        progress->update(rows);
      };
    }
    MessageBuffer messages(std::cerr.rdbuf(), progress);
    std::ostream err(&messages);
    status = batch::run(in, out, err, options, &outcome);
    err.flush();
    // Skipped after an error, so that no progress line appears below the error message.
    if (progress && status != 2) progress->update(done, true);
  }
  // A run that fails leaves FILE as it was: its output, partial, goes.
  if (status == 0 || status == 1) {
    // commit returns 0 on success and otherwise an errno value. A failure here turns even a
    // complete run into status 2.
    if (const int error = target->commit()) {
      std::cerr << "worksheet-batch: cannot write " << output << ": " << std::strerror(error) << '\n';
      status = 2;
    }
  } else if (target->replaces()) {
    std::cerr << "worksheet-batch: " << output << (output_existed ? " is left as it was\n" : " is not made\n");
  }
  target.reset();  // a temporary file not renamed goes
  // Cleared only after the file is gone: cleared sooner, an interrupt in between would leave the
  // temporary file behind. In this order the handler can at worst unlink a name that no longer
  // exists.
  g_temporary[0] = '\0';
  return status;
}
