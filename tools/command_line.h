// The command line of a tool, read by CLI11 as both tools read it.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <sys/ioctl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

namespace tools {

// The width --help is written to: the terminal's, or $COLUMNS, or 80;
// within 60 to 120 columns: the options' names take a column of their
// own, and lines longer than that are hard to read.
inline std::size_t help_width() {
  std::size_t width = 80;
  winsize size{};
  if (isatty(1) && ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    width = size.ws_col;
  } else if (const char* columns = std::getenv("COLUMNS"); columns != nullptr && std::atoi(columns) > 0) {
    width = static_cast<std::size_t>(std::atoi(columns));
  }
  return std::clamp<std::size_t>(width, 60, 120);
}

// `text` with its paragraphs filled to `width` columns: lines that start
// with a blank (a list of commands, say) stay as they are; the others of a
// paragraph are joined and broken at blanks. A word longer than the width
// keeps a line of its own.
inline std::string wrapped(const std::string& text, std::size_t width) {
  std::istringstream lines(text);
  std::string out, words, line;
  const auto flush = [&] {
    std::istringstream in(words);
    std::string word, current;
    while (in >> word) {
      if (!current.empty() && current.size() + 1 + word.size() > width) {
        out += current + '\n';
        current.clear();
      }
      current += (current.empty() ? "" : " ") + word;
    }
    if (!current.empty()) out += current + '\n';
    words.clear();
  };
  while (std::getline(lines, line)) {
    if (line.empty() || line.front() == ' ') {
      flush();
      // An entry of a list ("  dump   print ..."): its text goes on under
      // the text, after the first gap of two blanks.
      const std::size_t gap = line.find("  ", line.find_first_not_of(' '));
      const std::size_t indent = gap == std::string::npos ? std::string::npos : line.find_first_not_of(' ', gap);
      if (line.size() <= width || indent == std::string::npos || indent + 20 > width) {
        out += line + '\n';
        continue;
      }
      const std::string text = wrapped(line.substr(indent), width - indent);
      std::istringstream parts(text);
      std::string part;
      for (bool first = true; std::getline(parts, part); first = false) {
        out += (first ? line.substr(0, indent) : std::string(indent, ' ')) + part + '\n';
      }
    } else {
      words += (words.empty() ? "" : " ") + line;
    }
  }
  flush();
  if (!text.ends_with('\n') && out.ends_with('\n')) out.pop_back();
  return out;
}

// CLI11's formatter, with every text filled to the terminal's width.
class WrappingFormatter : public CLI::Formatter {
 public:
  WrappingFormatter() : width_(help_width()) {}

  std::string make_description(const CLI::App* app) const override {
    return wrapped(CLI::Formatter::make_description(app), width_);
  }
  std::string make_footer(const CLI::App* app) const override {
    return wrapped(CLI::Formatter::make_footer(app), width_);
  }
  std::string make_option_desc(const CLI::Option* option) const override {
    // Beside the column of names; under it where the names are as wide.
    const std::size_t room = width_ > get_column_width() + 20 ? width_ - get_column_width() : 20;
    return wrapped(CLI::Formatter::make_option_desc(option), room);
  }

 private:
  std::size_t width_;
};

// Parses argv into `app`. --help and --version print to standard output and
// end the program with 0, or with 2 and a line on standard error (that
// starts with `program`) where the text cannot be written; a wrong option
// ends it with what `usage_error` returns for CLI11's message. Nothing when
// the program goes on.
template <typename UsageError>
std::optional<int> parse_command_line(CLI::App& app, int argc, char** argv, std::string_view program,
                                      UsageError usage_error) {
  const auto printed = [program](const std::string& text) {
    errno = 0;
    std::cout << text << std::flush;
    if (std::cout) return 0;
    std::cerr << program << ": cannot write the output" << (errno != 0 ? ": " : "")
              << (errno != 0 ? std::strerror(errno) : "") << '\n';
    return 2;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return printed(app.help());
  } catch (const CLI::CallForVersion&) {
    return printed(app.version() + '\n');
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what());
  }
  return std::nullopt;
}

}  // namespace tools
