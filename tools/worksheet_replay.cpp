// worksheet-replay: plays a script of user actions against a fresh headless
// worksheet and prints what the window would show. See replay.h.
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "tools/command_line.h"
#include "tools/replay.h"

namespace {

constexpr std::string_view kUsage = "usage: worksheet-replay [SCRIPT]\n";

constexpr std::string_view kAbout =
    "Plays a script of user actions from SCRIPT (or standard input when SCRIPT\n"
    "is absent or '-') against a fresh worksheet and prints what the window\n"
    "would show. One command a line; '#' lines and blank lines are skipped:\n"
    "  type CELL TEXT   type TEXT at the end of CELL, one character a keystroke\n"
    "  set CELL TEXT    replace CELL's whole text in one edit\n"
    "  back CELL N      press Backspace N times at the end of the text\n"
    "  clear CELL       select all and delete\n"
    "  reset            the reset command\n"
    "  decimal C        the decimal separator becomes the one character C\n"
    "  dump             print EditN=TEXT for N = 1..71\n"
    "Each failure the worksheet reports prints \"! MESSAGE\" when it happens.\n";

constexpr std::string_view kExit =
    "\n"
    "Exit status: 0 when the whole script ran; 2 after a line on standard error\n"
    "for wrong options, a SCRIPT that cannot be read, or a malformed script line\n"
    "(\"line N: MESSAGE\"; nothing after it runs).\n";

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::string file = "-";
  CLI::App app(std::string(kAbout), "worksheet-replay");
  app.footer(std::string(kExit));
  app.set_version_flag("--version", std::string("worksheet-replay (Brackwood) ") + BRACKWOOD_VERSION,
                       "print the version and exit");
  app.set_help_flag("--help", "print this text and exit");
  app.add_option("SCRIPT", file, "the script (default: standard input)");
  const auto usage_error = [](const char* message) {
    std::cerr << "worksheet-replay: " << message << '\n' << kUsage;
    return 2;
  };
  if (const std::optional<int> done = tools::parse_command_line(app, argc, argv, usage_error)) return *done;
  if (file != "-") {
    std::ifstream script(file, std::ios::binary);
    if (!script) {
      std::cerr << "worksheet-replay: cannot read " << file << '\n';
      return 2;
    }
    return replay::play(script, std::cout, std::cerr);
  }
  return replay::play(std::cin, std::cout, std::cerr);
}
