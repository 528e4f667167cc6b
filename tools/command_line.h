// The command line of a tool, read by CLI11 as both tools read it.
#pragma once

#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>

namespace tools {

// Parses argv into `app`. --help and --version print to standard output and
// end the program with 0; a wrong option ends it with what `usage_error`
// returns for CLI11's message. Nothing when the program goes on.
template <typename UsageError>
std::optional<int> parse_command_line(CLI::App& app, int argc, char** argv, UsageError usage_error) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << app.version() << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what());
  }
  return std::nullopt;
}

}  // namespace tools
