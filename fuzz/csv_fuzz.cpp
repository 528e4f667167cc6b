// The CSV reader of worksheet-batch, against a plain reading of the same
// bytes held whole in memory.
//
// Input: the first byte chooses the delimiter (',' ';' TAB '|') and how the
// stream hands out its bytes (all at once, or in pieces of 1 to 7 bytes, so
// that every record and the byte-order mark may straddle a refill); the rest
// is the CSV.
//
// Records end at LF, CRLF or a lone CR; the plain reading finds them by
// offsets.
//
// What must hold:
//   - csv::Reader gives exactly the records of the plain reading, with the
//     lines they start on, or fails where it fails, on the same line and
//     column: never a record lost, added or changed;
//   - with bounds on a record's bytes and fields, it gives the records
//     within them and fails at the first record past one, on its lines;
//   - what csv::Writer writes of those records reads back the same;
//   - every field that is UTF-8, written as a JSON string, decodes back to
//     itself; one that has the form of a written number becomes a JSON
//     number with its digits;
//   - for one input in eight (the top bits of the first byte zero) of at
//     most 8 records that reads, batch::run ends with 0 and one output
//     record per property (CSV, or JSON Lines for an odd count of records),
//     or with 2 and an error line; after 2 every record written is whole.
//     The worksheet is slow beside the reader, so it runs on few inputs;
//   - header matching: a field that names a cell names it in any case and
//     with blanks around it; the names that one naming none comes close
//     to each name a cell; a header
//     resolves (or is an error) with every column a cell or a label, no
//     cell twice, and the cells entered in Tab order;
//   - the text as UTF-16 (either order) decodes back to itself through
//     decode::Utf8Input, handed out in pieces; as cp1252 it decodes to
//     UTF-8 with one marker byte for each byte cp1252 leaves undefined;
//   - a message shows any bytes as UTF-8 without control characters, and
//     printable ASCII unchanged.
#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/json.h"
#include "fuzz/harness.h"
#include "tools/batch.h"
#include "tools/decode.h"
#include "tools/message.h"
#include "tools/csv.h"
#include "tools/json.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

struct Reading {
  Records records;
  std::vector<long> lines;  // where each record starts
  bool failed = false;
  long error_line = 0;
  long error_column = 0;
};

// The line of a byte offset: one more than the line ends before it, each
// LF, CRLF or lone CR counted once.
long line_of(std::string_view text, std::size_t offset) {
  long line = 1;
  for (std::size_t k = 0; k < offset; ++k) {
    if (text[k] == '\r' || (text[k] == '\n' && (k == 0 || text[k - 1] != '\r'))) ++line;
  }
  return line;
}

// The plain reading: the whole text at once, by offsets.
Reading plain_reading(std::string_view text, char delimiter) {
  Reading result;
  std::size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::size_t n = text.size();
  const auto line_end_at = [&](std::size_t k) {
    return text[k] == '\n' ? 1 : text[k] != '\r' ? 0 : (k + 1 < n && text[k + 1] == '\n') ? 2 : 1;
  };
  while (i < n) {
    // An empty line is no record.
    if (const int skip = line_end_at(i)) {
      i += static_cast<std::size_t>(skip);
      continue;
    }
    const std::size_t record_start = i;
    std::vector<std::string> fields;
    for (bool more = true; more;) {
      std::string field;
      if (i < n && text[i] == '"') {
        const std::size_t open = i;
        std::size_t k = i + 1;
        for (;;) {
          const std::size_t quote = text.find('"', k);
          if (quote == std::string_view::npos) {
            result.failed = true;
            result.error_line = line_of(text, open);
            result.error_column = static_cast<long>(fields.size() + 1);
            return result;
          }
          field.append(text.substr(k, quote - k));
          if (quote + 1 < n && text[quote + 1] == '"') {
            field += '"';
            k = quote + 2;
            continue;
          }
          i = quote + 1;
          break;
        }
        if (i == n) {
          more = false;
        } else if (text[i] == delimiter) {
          ++i;
        } else if (const int end = line_end_at(i)) {
          i += static_cast<std::size_t>(end);
          more = false;
        } else {
          result.failed = true;
          result.error_line = line_of(text, i);
          result.error_column = static_cast<long>(fields.size() + 1);
          return result;
        }
      } else {
        std::size_t k = i;
        while (k < n && text[k] != delimiter && !line_end_at(k)) ++k;
        field.assign(text.substr(i, k - i));
        if (k == n) {
          i = n;
          more = false;
        } else if (text[k] == delimiter) {
          i = k + 1;
        } else {
          i = k + static_cast<std::size_t>(line_end_at(k));
          more = false;
        }
      }
      fields.push_back(std::move(field));
    }
    result.records.push_back(std::move(fields));
    result.lines.push_back(line_of(text, record_start));
  }
  return result;
}

// A JSON string read back (RFC 8259), or kBad where it is not one.
const std::string kBad =
    "\x01"
    "bad";
std::string json_string_read(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return kBad;
  std::string out;
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    const char c = json[i];
    if (static_cast<unsigned char>(c) < 0x20 || c == '"') return kBad;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (i + 2 >= json.size()) return kBad;
    const char e = json[++i];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out.push_back(e);
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'u': {
        if (i + 5 >= json.size()) return kBad;
        const unsigned long code = std::stoul(std::string(json.substr(i + 1, 4)), nullptr, 16);
        if (code >= 0x20) return kBad;  // the writer escapes only control characters
        out.push_back(static_cast<char>(code));
        i += 4;
        break;
      }
      default:
        return kBad;
    }
  }
  return out;
}

// The JSON number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool json_number(std::string_view t) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - from;
  };
  if (i < t.size() && t[i] == '-') ++i;
  const std::size_t start = i;
  const std::size_t whole = digits();
  if (whole == 0 || (whole > 1 && t[start] == '0')) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

// A stream buffer that hands out its bytes in pieces of a few bytes.
class Trickle : public std::streambuf {
 public:
  Trickle(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}

 protected:
  int_type underflow() override {
    if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (next_ >= text_.size()) return traits_type::eof();
    char* begin = const_cast<char*>(text_.data()) + next_;
    const std::size_t size = std::min(piece_, text_.size() - next_);
    next_ += size;
    setg(begin, begin, begin + size);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string_view text_;
  std::size_t piece_;
  std::size_t next_ = 0;
};

Reading reader_reading(std::string_view text, char delimiter, std::size_t piece, std::size_t max_row = std::size_t(-1),
                       std::size_t max_fields = std::size_t(-1)) {
  Reading result;
  Trickle trickle(text, piece == 0 ? text.size() + 1 : piece);
  std::istream in(&trickle);
  csv::Reader reader(in, delimiter, std::size_t(-1), max_row, max_fields);
  std::vector<std::string> fields;
  try {
    while (reader.read(fields)) {
      result.records.push_back(fields);
      result.lines.push_back(reader.record_line());
    }
  } catch (const csv::Error& error) {
    result.failed = true;
    result.error_line = error.line();
    result.error_column = error.column();
  }
  return result;
}

// With bounds on a record's bytes and fields (chosen from the input), the
// reader gives the records of `expected` within them and stops at the
// first one past a bound, on a line of that record.
void check_bounds(std::string_view text, char delimiter, std::size_t piece, const Reading& expected) {
  // The bytes of a partial byte-order mark join the first field unchecked.
  if (expected.failed || text.starts_with('\xEF')) return;
  const std::size_t max_row = 1 + text.size() % 29;
  const std::size_t max_fields = 1 + text.size() % 7;
  const Reading got = reader_reading(text, delimiter, piece, max_row, max_fields);
  std::size_t within = 0;
  for (; within < expected.records.size(); ++within) {
    const std::vector<std::string>& fields = expected.records[within];
    std::size_t bytes = 0;
    for (const std::string& field : fields) bytes += field.size();
    if (bytes > max_row || fields.size() > max_fields) break;
  }
  const Records first(expected.records.begin(), expected.records.begin() + static_cast<long>(within));
  bool right = got.records == first && got.failed == (within < expected.records.size());
  if (right && got.failed) {
    const long next = within + 1 < expected.records.size() ? expected.lines[within + 1] : got.error_line + 1;
    right = got.error_line >= expected.lines[within] && got.error_line < next;
  }
  if (!right) {
    harness::broken("bounds of " + std::to_string(max_row) + " bytes and " + std::to_string(max_fields) +
                    " fields: " + std::to_string(got.records.size()) + " records read, " + std::to_string(within) +
                    " within them, error " + std::to_string(got.failed) + " on line " + std::to_string(got.error_line) +
                    " for " + harness::shown(text));
  }
}

// All that a Utf8Input decoding `bytes` (handed out in pieces) gives.
std::string decoded(std::string_view bytes, const std::string& encoding, std::size_t piece) {
  Trickle trickle(bytes, piece == 0 ? bytes.size() + 1 : piece);
  decode::Utf8Input input(trickle, encoding);
  std::string out;
  for (int c; (c = input.sbumpc()) != std::char_traits<char>::eof();) out.push_back(static_cast<char>(c));
  return out;
}

// `text` (UTF-8) in UTF-16 of the given byte order.
std::string utf16(std::string_view text, bool big_endian) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = tools::utf8_length(text, i);
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    char32_t code = length == 1   ? byte(0)
                    : length == 2 ? ((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F))
                    : length == 3
                        ? ((byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F))
                        : ((byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F));
    const auto unit = [&](char32_t u) {
      const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
      out.push_back(big_endian ? high : low);
      out.push_back(big_endian ? low : high);
    };
    if (code >= 0x10000) {
      code -= 0x10000;
      unit(0xD800 + (code >> 10));
      unit(0xDC00 + (code & 0x3FF));
    } else {
      unit(code);
    }
    i += length;
  }
  return out;
}

void check_header_matching(const std::vector<std::string>& header, char delimiter) {
  for (const std::string& field : header) {
    const int cell = batch::cell_named(field);
    if (cell != 0) {
      std::string shouted = " \t" + field + " ";
      for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (batch::cell_named(shouted) != cell)
        harness::broken("a cell's name in capitals names another: " + harness::shown(field));
    }
    if (cell != 0) continue;
    for (const std::string& name : batch::near_names(field)) {
      // "Edit7" or "'Loan Amount' (Edit63)": the EditN names a cell.
      const std::size_t edit = name.rfind("Edit");
      if (edit == std::string::npos || batch::cell_named(name.substr(edit, name.find(')', edit) - edit)) == 0) {
        harness::broken("near name " + harness::shown(name) + " names no cell");
      }
    }
  }
  try {
    const batch::Columns columns = batch::resolve_header(header, 1, {}, false, delimiter);
    if (columns.cell_of_column.size() != header.size() || columns.entry_order.empty()) {
      harness::broken("resolved header of another width, or with no cell: " + harness::shown(header.front()));
    }
    std::vector<int> seen;
    std::size_t labels = 0;
    for (std::size_t column = 0; column < header.size(); ++column) {
      const int cell = columns.cell_of_column[column];
      if (cell == 0) {
        ++labels;
        continue;
      }
      if (cell != batch::cell_named(header[column]) || std::find(seen.begin(), seen.end(), cell) != seen.end()) {
        harness::broken("column " + std::to_string(column + 1) + " resolved to the wrong cell");
      }
      seen.push_back(cell);
    }
    if (labels != columns.labels.size() || seen.size() != columns.entry_order.size()) {
      harness::broken("resolved header miscounts its columns");
    }
    const std::vector<int>& order = batch::tab_order_cells();
    for (std::size_t i = 1; i < columns.entry_order.size(); ++i) {
      const auto position = [&](std::size_t column) {
        return std::find(order.begin(), order.end(), columns.cell_of_column[column]) - order.begin();
      };
      if (position(columns.entry_order[i - 1]) >= position(columns.entry_order[i])) {
        harness::broken("cells not entered in Tab order");
      }
    }
  } catch (const csv::Error& error) {
    if (error.line() != 1 || error.message().empty()) harness::broken("header error without line or message");
  }
}

void check_encodings(std::string_view text, std::size_t piece) {
  if (json::is_utf8(text) && text.find('\0') == std::string_view::npos) {
    for (const bool big_endian : {false, true}) {
      const std::string back = decoded(utf16(text, big_endian), big_endian ? "UTF-16BE" : "UTF-16LE", piece);
      if (back != text)
        harness::broken("UTF-16 does not decode back: " + harness::shown(text) + " as " + harness::shown(back));
    }
  }
  const std::string cp1252 = decoded(text, "CP1252", piece);
  std::size_t undefined = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    undefined += byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
  }
  if (static_cast<std::size_t>(std::count(cp1252.begin(), cp1252.end(), '\xFF')) != undefined) {
    harness::broken("cp1252 markers miscounted for " + harness::shown(text));
  }
  std::string without_markers = cp1252;
  std::erase(without_markers, '\xFF');
  if (!json::is_utf8(without_markers))
    harness::broken("cp1252 decoded to bytes that are not UTF-8: " + harness::shown(text));

  const std::string message = tools::shown(text);
  if (!json::is_utf8(message)) harness::broken("a message is not UTF-8 for " + harness::shown(text));
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto byte = static_cast<unsigned char>(message[i]);
    if (byte < 0x20 || byte == 0x7F ||
        (byte == 0xC2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) < 0xA0)) {
      harness::broken("a message holds a control character for " + harness::shown(text));
    }
  }
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  if (printable && message != text) harness::broken("printable ASCII changed in a message: " + harness::shown(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr char kDelimiters[] = {',', ';', '\t', '|'};
  const char delimiter = kDelimiters[data[0] & 3];
  const std::size_t piece = (data[0] >> 2) & 7;  // 0: all at once
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const Reading expected = plain_reading(text, delimiter);
  const Reading got = reader_reading(text, delimiter, piece);
  if (got.failed != expected.failed || got.error_line != expected.error_line ||
      got.error_column != expected.error_column) {
    harness::broken("error: reader " + std::to_string(got.failed) + " at " + std::to_string(got.error_line) + ":" +
                    std::to_string(got.error_column) + ", plain reading " + std::to_string(expected.failed) + " at " +
                    std::to_string(expected.error_line) + ":" + std::to_string(expected.error_column) + " for " +
                    harness::shown(text));
  }
  // Up to an error both give the same records.
  if (got.records != expected.records || got.lines != expected.lines) {
    harness::broken("records differ (" + std::to_string(got.records.size()) + " read, " +
                    std::to_string(expected.records.size()) + " expected) for " + harness::shown(text));
  }
  check_bounds(text, delimiter, piece, expected);
  check_encodings(text.substr(0, 4096), piece);
  if (!expected.records.empty()) check_header_matching(expected.records.front(), delimiter);
  if (expected.failed) return 0;

  std::ostringstream written;
  csv::Writer writer(written, delimiter);
  for (const auto& fields : expected.records) writer.record(fields);
  const Reading again = reader_reading(written.str(), delimiter, 0);
  if (again.failed || again.records != expected.records) {
    harness::broken("written records do not read back: " + harness::shown(written.str()));
  }

  for (const auto& fields : expected.records) {
    for (const std::string& field : fields) {
      if (json::is_utf8(field)) {
        std::string json;
        analysis::append_json_string(json, field);
        if (json_string_read(json) != field) harness::broken("JSON string does not read back: " + harness::shown(json));
      }
      for (const std::string_view separator : {".", ",", "\xD9\xAB"}) {
        if (!json::written_number(field, separator)) continue;
        std::string number;
        json::append_number(number, field, separator);
        std::string digits = field;
        if (const std::size_t at = digits.find(separator); at != std::string::npos)
          digits.replace(at, separator.size(), ".");
        if (!json_number(number) || number != digits) {
          harness::broken("written number " + harness::shown(field) + " is JSON " + harness::shown(number));
        }
      }
    }
  }

  if ((data[0] & 0xE0) == 0 && expected.records.size() <= 8) {
    std::istringstream in{std::string(text)};
    std::ostringstream out, err;
    batch::Options options;
    options.delimiter = delimiter;
    options.format = expected.records.size() % 2 ? batch::Format::jsonl : batch::Format::csv;
    const int status = batch::run(in, out, err, options);
    Reading output;
    if (options.format == batch::Format::csv) {
      output = reader_reading(out.str(), delimiter, 0);
      if (output.failed) harness::broken("batch output is not CSV: " + harness::shown(out.str()));
    } else {
      // One object a line; the header record has none.
      std::istringstream lines(out.str());
      std::string line;
      output.records.emplace_back();
      while (std::getline(lines, line)) {
        if (!line.starts_with('{') || !line.ends_with("]}"))
          harness::broken("batch JSON line: " + harness::shown(line));
        output.records.emplace_back();
      }
      if (!out.str().empty() && !out.str().ends_with('\n')) harness::broken("batch JSON line not ended");
    }
    const std::string error = err.str();
    // The error is the last line on err; a line listing label columns may
    // come before it.
    const std::size_t last_line = error.rfind('\n', error.size() >= 2 ? error.size() - 2 : 0);
    const std::string_view last = std::string_view(error).substr(last_line == std::string::npos ? 0 : last_line + 1);
    if (status == 0) {
      if (output.records.size() != expected.records.size()) {
        harness::broken("batch wrote " + std::to_string(output.records.size()) + " records for " +
                        std::to_string(expected.records.size()) + ": " + harness::shown(text));
      }
    } else if (status != 2 || error.find("worksheet-batch: line ") == std::string::npos ||
               !last.starts_with("worksheet-batch: ") || output.records.size() > expected.records.size()) {
      harness::broken("batch status " + std::to_string(status) + " with " + harness::shown(error));
    }
    for (const auto& fields : output.records) {
      const std::size_t width = output.records.front().size();
      if (fields.size() != width)
        harness::broken("batch wrote a record of another width: " + harness::shown(out.str()));
    }
  }
  return 0;
}
