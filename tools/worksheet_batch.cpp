// worksheet-batch: reads a CSV table of properties and writes every figure
// of each, as the window shows it after the user typed that row's values.
// See batch.h.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/utf8.h"
#include "tools/batch.h"

namespace {

constexpr std::string_view kUsage =
    "usage: worksheet-batch [--decimal C] [--delimiter C] [--cell-names] [FILE]\n";

constexpr std::string_view kHelp =
    "Reads a CSV table of rental properties from FILE (or standard input when\n"
    "FILE is absent or '-') and writes every figure of each property as CSV to\n"
    "standard output.\n"
    "\n"
    "The first row is the header. A header field names a cell by its name\n"
    "(Edit3) or by the name the window gives it (\"sq m./unit, row 1\",\n"
    "\"Loan Amount\"), in any case, with blanks around it ignored. A column that\n"
    "names no cell is a label column (an address, a link): it is copied to the\n"
    "output unchanged, and standard error gets one line that lists the label\n"
    "columns. Each later row is one property on a fresh worksheet: its non-empty\n"
    "values are entered in the window's Tab order, each as one edit of the\n"
    "whole text. The output has the label columns, then the 71 cells in Tab\n"
    "order, then \"reports\": every failure the worksheet reported for the row,\n"
    "as its message box shows it, one a line.\n"
    "\n"
    "Input is RFC 4180 CSV: quoted fields may hold the delimiter, doubled quotes\n"
    "and line breaks; lines end with LF or CRLF; a UTF-8 byte-order mark at the\n"
    "start is skipped; empty lines are skipped. Output lines end with LF and a\n"
    "field is quoted only where CSV needs it.\n"
    "\n"
    "Options:\n"
    "  --decimal C     the regional decimal separator, one character (default .)\n"
    "  --delimiter C   the field separator of input and output, one ASCII\n"
    "                  character other than a quote, CR or LF (default ,);\n"
    "                  with --decimal , use --delimiter ;\n"
    "  --cell-names    name the output's cell columns Edit1 to Edit71\n"
    "  --help          print this text and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Exit status: 0 when every row was evaluated (a value that the worksheet\n"
    "rejects is not an error: the row's reports say why); 2 on an error, after\n"
    "one line on standard error that names the input line (and the column):\n"
    "an unterminated quoted field, text after a closing quote, a row with a\n"
    "different number of fields from the header, a header that names a cell\n"
    "twice, a column for a computed (read-only) cell, an input without a header,\n"
    "an input that cannot be read, or output that cannot be written; nothing\n"
    "after the error is evaluated and every output row written before it is\n"
    "complete. A file that cannot be opened and wrong options also give 2.\n";

int usage_error(const std::string& message) {
  std::cerr << "worksheet-batch: " << message << '\n' << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  batch::Options options;
  std::string file;
  bool have_file = false;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_end && arg.starts_with("--") && arg.size() > 2) {
      std::string_view name = arg;
      std::string_view value;
      bool has_value = false;
      if (const std::size_t equals = arg.find('='); equals != std::string_view::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
        has_value = true;
      }
      if (name == "--help" || name == "--version" || name == "--cell-names") {
        if (has_value) return usage_error(std::string(name) + " takes no value");
        if (name == "--help") {
          std::cout << kUsage << '\n' << kHelp;
          return 0;
        }
        if (name == "--version") {
          std::cout << "worksheet-batch (Brackwood) " << BRACKWOOD_VERSION << '\n';
          return 0;
        }
        options.cell_names = true;
        continue;
      }
      if (name != "--decimal" && name != "--delimiter") return usage_error("unknown option " + std::string(name));
      if (!has_value) {
        if (++i == argc) return usage_error(std::string(name) + " needs a character");
        value = argv[i];
      }
      if (name == "--decimal") {
        if (!engine::utf8::is_one_char(value)) return usage_error("--decimal needs exactly one character");
        options.decimal = std::string(value);
      } else {
        if (value.size() != 1 || static_cast<unsigned char>(value[0]) >= 0x80 || value[0] == '"' ||
            value[0] == '\r' || value[0] == '\n') {
          return usage_error("--delimiter needs one ASCII character other than a quote, CR or LF");
        }
        options.delimiter = value[0];
      }
      continue;
    }
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && arg.size() > 1 && arg.starts_with('-')) return usage_error("unknown option " + std::string(arg));
    if (have_file) return usage_error("only one FILE may be given");
    file = arg;
    have_file = true;
  }

  if (have_file && file != "-") {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "worksheet-batch: cannot read " << file << ": " << std::strerror(errno) << '\n';
      return 2;
    }
    return batch::run(in, std::cout, std::cerr, options);
  }
  return batch::run(std::cin, std::cout, std::cerr, options);
}
