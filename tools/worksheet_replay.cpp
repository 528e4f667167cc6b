// worksheet-replay: plays a script of user actions against a fresh headless
// worksheet and prints what the window would show. See replay.h.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/cells.h"
#include "tools/command_line.h"
#include "tools/fd_stream.h"
#include "tools/message.h"
#include "tools/replay.h"

namespace {

constexpr std::string_view kUsage = "usage: worksheet-replay [--explain CELL]... [--json] [SCRIPT]\n";

constexpr std::string_view kAbout =
    "Plays a script of user actions from SCRIPT (or standard input when SCRIPT\n"
    "is absent or '-') against a fresh worksheet and prints what the window\n"
    "would show. One command a line, its words separated by a space or a tab;\n"
    "'#' lines and blank lines are skipped:\n"
    "  type CELL TEXT   type TEXT at the end of CELL, one character a keystroke\n"
    "  set CELL TEXT    replace CELL's whole text in one edit\n"
    "  back CELL N      press Backspace N times at the end of the text\n"
    "  clear CELL       select all and delete\n"
    "  reset            the reset command\n"
    "  decimal C        the decimal separator becomes the one character C\n"
    "  dump             print EditN=TEXT for N = 1..71\n"
    "Each failure the worksheet reports prints \"! MESSAGE\" when it happens.\n"
    "A UTF-8 byte-order mark at the start of the script is skipped.\n"
    "With --explain CELL, after the script the worksheet prints how CELL's\n"
    "text was computed: each step with its operands, its exact result and its\n"
    "rounding, from a record kept while the script ran (--json: one JSON object\n"
    "a line). CELL is Edit1 to Edit71, or all.\n";

constexpr std::string_view kExit =
    "\n"
    "Exit status: 0 when the whole script ran, and when the reader of the output\n"
    "went away (a closed pipe). 2 after a line on standard error that starts\n"
    "with \"worksheet-replay:\": wrong options; a SCRIPT that cannot be read or is\n"
    "a folder, or output that cannot be written (with the cause); a malformed\n"
    "script line (\"line N: MESSAGE\"; nothing after it runs).\n";

}  // namespace

// Plays the whole script first and judges the outcome afterwards, in a fixed order: a failed
// output, then a failed input, then a script error. The earlier causes win because they can cut a
// script short without play itself returning an error.
int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::string file = "-";
  CLI::App app(std::string(kAbout), "worksheet-replay");
  app.footer(std::string(kExit));
  app.set_version_flag("--version", std::string("worksheet-replay (Brackwood) ") + BRACKWOOD_VERSION,
                       "print the version and exit");
  app.set_help_flag("--help", "print this text and exit");
  app.add_option("SCRIPT", file, "the script (default: standard input)");
  std::vector<std::string> explain_names;
  replay::Explain explain;
  // Each occurrence takes exactly one name and the names add up, so in "--explain Edit3 run.txt"
  // the last word is still the SCRIPT.
  app.add_option("--explain", explain_names, "after the script, print how CELL's text was computed (all: every cell)")
      ->type_name("CELL")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->check([](const std::string& name) {
        // Only whether the name parses matters here; the cell's number is read again below. An
        // empty string accepts the value.
        return name == "all" || engine::parse_cell_name(name) ? std::string() : "no cell " + name;
      });
  app.add_flag("--json", explain.json, "print each --explain working as one JSON object a line");
  app.formatter(std::make_shared<tools::WrappingFormatter>());
  const auto usage_error = [](const char* message) {
    std::cerr << "worksheet-replay: " << message << '\n' << kUsage;
    return 2;
  };
  if (const std::optional<int> done = tools::parse_command_line(app, argc, argv, "worksheet-replay", usage_error)) {
    return *done;
  }
  // Cells keep the order in which they were named, and repeats are kept too: Edit3 followed by
  // "all" gives 72 entries, with Edit3 twice.
  for (const std::string& name : explain_names) {
    if (name != "all") {
      // The option's check has already accepted this name, so the result holds a value and can be
      // dereferenced.
      explain.cells.push_back(*engine::parse_cell_name(name));
      continue;
    }
    for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) explain.cells.push_back(cell);
  }
  // A reader that has gone away shows as EPIPE on the write, which ends
  // the run quietly.
  std::signal(SIGPIPE, SIG_IGN);

  const std::string name = file == "-" ? "standard input" : file;
  const int fd = fdio::open_input(file);
  if (fd < 0) {
    std::cerr << "worksheet-replay: cannot read " << name << ": " << std::strerror(errno) << '\n';
    return 2;
  }
  fdio::Input input(fd);
  std::istream script(&input);
  fdio::Output output(1);
  std::ostream out(&output);
  // Collects play's messages instead of sending them to standard error at once, because they still
  // need the program's prefix and escaping, and are dropped when reading or writing failed.
  std::ostringstream messages;
  const int status = replay::play(script, out, messages, explain);
  // Has to come before the error tests: text still in the buffer meets a full disk or a closed
  // pipe only when it is written out.
  out.flush();
  // A reader that has gone away gives 0 even when the script also had an error; its message is
  // then not shown.
  if (output.error() == EPIPE) return 0;
  if (output.error() != 0) {
    std::cerr << "worksheet-replay: cannot write the output: " << std::strerror(output.error()) << '\n';
    return 2;
  }
  // A read error looks to the stream like the end of the script, so play may well have returned 0.
  // Without this test a script read in part would count as complete.
  if (input.error() != 0) {
    std::cerr << "worksheet-replay: cannot read " << name << ": " << std::strerror(input.error()) << '\n';
    return 2;
  }
  // The script's bytes in it shown as text: escaped where unshowable.
  if (std::string message = messages.str(); !message.empty()) {
    // Takes off the final line break before escaping, which could otherwise show it as text; the
    // output line adds its own.
    if (message.ends_with('\n')) message.pop_back();
    std::cerr << "worksheet-replay: " << tools::shown(message) << '\n';
  }
  // Either 0, or 2 for a script error whose message was just printed.
  return status;
}
