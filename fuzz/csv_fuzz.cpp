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
//   - what csv::Writer writes of those records reads back the same;
//   - every field that is UTF-8, written as a JSON string, decodes back to
//     itself; one that has the form of a written number becomes a JSON
//     number with its digits;
//   - for one input in eight (the top bits of the first byte zero) of at
//     most 8 records that reads, batch::run ends with 0 and one output
//     record per property (CSV, or JSON Lines for an odd count of records),
//     or with 2 and an error line; after 2 every record written is whole.
//     The worksheet is slow beside the reader, so it runs on few inputs.
#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "tools/batch.h"
#include "tools/csv.h"
#include "tools/json.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

struct Reading {
  Records records;
  std::vector<long> lines;   // where each record starts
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
const std::string kBad = "\x01" "bad";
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
      case '"': case '\\': case '/': out.push_back(e); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'u': {
        if (i + 5 >= json.size()) return kBad;
        const unsigned long code = std::stoul(std::string(json.substr(i + 1, 4)), nullptr, 16);
        if (code >= 0x20) return kBad;  // the writer escapes only control characters
        out.push_back(static_cast<char>(code));
        i += 4;
        break;
      }
      default: return kBad;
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

Reading reader_reading(std::string_view text, char delimiter, std::size_t piece) {
  Reading result;
  Trickle trickle(text, piece == 0 ? text.size() + 1 : piece);
  std::istream in(&trickle);
  csv::Reader reader(in, delimiter);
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
                    std::to_string(got.error_column) + ", plain reading " + std::to_string(expected.failed) +
                    " at " + std::to_string(expected.error_line) + ":" + std::to_string(expected.error_column) +
                    " for " + harness::shown(text));
  }
  // Up to an error both give the same records.
  if (got.records != expected.records || got.lines != expected.lines) {
    harness::broken("records differ (" + std::to_string(got.records.size()) + " read, " +
                    std::to_string(expected.records.size()) + " expected) for " + harness::shown(text));
  }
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
        json::append_string(json, field);
        if (json_string_read(json) != field) harness::broken("JSON string does not read back: " + harness::shown(json));
      }
      for (const std::string_view separator : {".", ",", "\xD9\xAB"}) {
        if (!json::written_number(field, separator)) continue;
        std::string number;
        json::append_number(number, field, separator);
        std::string digits = field;
        if (const std::size_t at = digits.find(separator); at != std::string::npos) digits.replace(at, separator.size(), ".");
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
        if (!line.starts_with('{') || !line.ends_with("]}")) harness::broken("batch JSON line: " + harness::shown(line));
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
      if (fields.size() != width) harness::broken("batch wrote a record of another width: " + harness::shown(out.str()));
    }
  }
  return 0;
}
