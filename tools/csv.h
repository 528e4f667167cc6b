// Comma-separated values, read and written one record at a time.
//
// Reading (RFC 4180, with the usual relaxations):
//   - fields are separated by the delimiter (',' unless told otherwise) and
//     records end at a line end: LF, CRLF or a lone CR (old Macintosh
//     exports), whichever each line uses; the last record need not end
//     with one, and a CR just before the end of the input is one;
//   - a field that starts with '"' is quoted: it runs to the next lone '"',
//     a doubled '""' inside it is one '"', and delimiters, CR and LF inside
//     it are data. After the closing quote the field must end (delimiter,
//     line end or end of input), or the input is malformed;
//   - in a field that does not start with '"' every byte other than the
//     delimiter and line ends is data, a '"' included;
//   - a UTF-8 byte-order mark at the very start is skipped;
//   - an empty line (nothing between two line ends) is no record;
//   - a quoted field still open at the end of the input is malformed.
// Fields are bytes: nothing is trimmed, decoded or checked as UTF-8.
// Memory holds one record, whatever the input's length, and the limits
// below bound the record itself (its fields' bytes, its own and theirs
// together, and how many fields it has); bytes are taken
// from the stream's buffer as they arrive, so a record is delivered as soon
// as its line end has been read.
//
// Writing: a field is quoted only where the reader needs it, that is when it
// holds the delimiter, '"', CR or LF, when it is the only field of its
// record and empty (an empty line would be no record), or when it would put
// a byte-order mark at the start of the output. Records end with LF.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

// Malformed input, or input that cannot be read. `line` counts physical
// lines from 1 (each LF, CRLF or lone CR ends one, inside quotes too);
// `column` counts fields of the record from 1 (0: none).
class Error : public std::runtime_error {
 public:
  Error(long line, long column, const std::string& message)
      : std::runtime_error(message), message_(message), line_(line), column_(column) {}
  long line() const noexcept { return line_; }
  long column() const noexcept { return column_; }
  // The whole message: what() ends at a NUL byte that a quoted text holds.
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
  long line_;
  long column_;
};

class Reader {
 public:
  // A field longer than `max_field` bytes, a record whose fields hold more
  // than `max_row` bytes together, or one of more than `max_fields` fields
  // is an Error, so that memory stays bounded whatever the input (a quote
  // left open, a binary file, a line of nothing but delimiters).
  Reader(std::istream& in, char delimiter = ',', std::size_t max_field = std::size_t(-1),
         std::size_t max_row = std::size_t(-1), std::size_t max_fields = std::size_t(-1));
  // Reads `bytes`, which must outlive the reader, with no stream (whose
  // locale a WebAssembly module would have to carry).
  Reader(std::string_view bytes, char delimiter = ',', std::size_t max_field = std::size_t(-1),
         std::size_t max_row = std::size_t(-1), std::size_t max_fields = std::size_t(-1));
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads the next record into `fields` (reusing its strings); false at the
  // end of the input. Throws Error for malformed or unreadable input.
  bool read(std::vector<std::string>& fields);

  // The line on which the record last read starts.
  long record_line() const { return record_line_; }

  // After an Error: drops the rest of the line it was met on, so that
  // reading goes on with the next line. (A quoted field left open runs to
  // the end of the input: nothing is left to read.)
  void skip_line();

 private:
  // The next byte without taking it, or -1 at the end of the input.
  int peek();
  void take() {
    if (source_ != nullptr) {
      source_->sbumpc();
    } else {
      ++next_;
    }
  }
  // Appends a byte to a field, or throws past a limit.
  void append(std::string& field, char c, long column, long opened) {
    if (field.size() >= max_field_ || row_bytes_ >= max_row_) [[unlikely]]
      too_long(field, column, opened);
    ++row_bytes_;
    field.push_back(c);
  }
  [[noreturn]] void too_long(const std::string& field, long column, long opened) const;
  // Reads one record; false when it was an empty line.
  bool read_record(std::vector<std::string>& fields, std::size_t& count);

  std::streambuf* source_ = nullptr;
  const char* next_ = nullptr;  // without a stream: the bytes not yet taken
  const char* end_ = nullptr;
  char delimiter_;
  std::size_t max_field_;
  std::size_t max_row_;
  std::size_t max_fields_;
  std::size_t row_bytes_ = 0;  // of the record being read
  bool started_ = false;
  std::string lead_;  // bytes at the start that began like a byte-order mark
  long line_ = 1;
  long record_line_ = 0;
};

class Writer {
 public:
  // Writes each record whole into the stream's buffer at its end; the
  // stream's state is not touched, failed() tells whether any byte could
  // not be written.
  Writer(std::ostream& out, char delimiter = ',') : out_(out.rdbuf()), delimiter_(delimiter) {}
  // Appends each record to `out` instead; `at_start`: the first record
  // appended starts the output.
  Writer(std::string& out, char delimiter, bool at_start) : into_(&out), delimiter_(delimiter), started_(!at_start) {}

  // Fields of one record, one at a time, then end().
  void field(std::string_view text);
  void end();

  // A whole record.
  void record(std::span<const std::string> fields);

  bool failed() const { return failed_; }

 private:
  std::streambuf* out_ = nullptr;
  std::string* into_ = nullptr;
  std::string record_;  // the record being written
  bool failed_ = false;
  char delimiter_;
  long fields_ = 0;           // fields written so far in this record
  bool first_empty_ = false;  // the first field was empty
  bool started_ = false;      // a record has been written
};

}  // namespace csv
