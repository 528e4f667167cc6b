/*
 * Splits bytes into records of fields and joins fields back into records. Reading goes through
 * peek() and take(), which hide whether the bytes come from a stream buffer or from memory. read()
 * drops a leading byte-order mark, then calls read_record() until a line gives a record or the
 * input ends. line_ moves on at each line end passed, so that an Error can name its line. Writing
 * gathers a record in record_, which end() hands on whole.
 */
#include "tools/csv.h"

namespace csv {

Reader::Reader(std::istream& in, char delimiter, std::size_t max_field, std::size_t max_row, std::size_t max_fields)
    : source_(in.rdbuf()), delimiter_(delimiter), max_field_(max_field), max_row_(max_row), max_fields_(max_fields) {
  // A stream without a buffer reads as empty.
  if (source_ == nullptr) next_ = end_ = "";
}

Reader::Reader(std::string_view bytes, char delimiter, std::size_t max_field, std::size_t max_row,
               std::size_t max_fields)
    : next_(bytes.data()),
      end_(bytes.data() + bytes.size()),
      delimiter_(delimiter),
      max_field_(max_field),
      max_row_(max_row),
      max_fields_(max_fields) {}

// append() calls this once a limit is met, so a field still below max_field_ means that the row's
// limit was the one. An unquoted field passes 0 for `opened`, which no quoted one can, as lines
// count from 1.
void Reader::too_long(const std::string& field, long column, long opened) const {
  const bool field_long = field.size() >= max_field_;
  const std::string limit = field_long ? std::to_string(max_field_) + " bytes (--max-field)"
                                       : std::to_string(max_row_) + " bytes (--max-row)";
  const std::string what = field_long ? (opened == 0 ? "a field" : "a quoted field") : "a row";
  if (opened == 0) throw Error(line_, column, what + " longer than " + limit);
  throw Error(
      line_, column,
      what + " longer than " + limit + ": is its quote, opened on line " + std::to_string(opened) + ", left open?");
}

int Reader::peek() {
  // The cast keeps a byte 0xFF at 255, apart from the -1 that means the end.
  if (source_ == nullptr) return next_ == end_ ? -1 : static_cast<unsigned char>(*next_);
  try {
    const auto c = source_->sgetc();
    return c == std::char_traits<char>::eof() ? -1 : static_cast<unsigned char>(c);
  } catch (const std::exception& e) {
    throw Error(line_, 0, std::string("cannot read the input: ") + e.what());
  }
}

bool Reader::read(std::vector<std::string>& fields) {
  if (!started_) {
    started_ = true;
    // The byte-order mark EF BB BF. A start that only begins like it is data
    // of the first field.
    static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    // With EF BB 41 the loop stops at 41. EF and BB are taken by then and cannot be put back, so
    // lead_ keeps them for read_record() to start the first field with.
    while (lead_.size() < 3 && peek() == kMark[lead_.size()]) {
      take();
      lead_.push_back(static_cast<char>(kMark[lead_.size()]));
    }
    if (lead_.size() == 3) lead_.clear();
  }
  std::size_t count = 0;
  // An input of nothing but EF BB is at its end here, yet lead_ still holds a field to deliver.
  while (!lead_.empty() || peek() != -1) {
    if (read_record(fields, count)) {
      fields.resize(count);
      return true;
    }
  }
  return false;
}

bool Reader::read_record(std::vector<std::string>& fields, std::size_t& count) {
  record_line_ = line_;
  row_bytes_ = 0;
  count = 0;
  for (;;) {
    // Checked before the field is added: with a limit of 2, the row a,b, already fails, as its
    // last delimiter opens a third, empty field.
    if (count >= max_fields_) [[unlikely]] {
      throw Error(line_, static_cast<long>(count + 1),
                  "a row of more than " + std::to_string(max_fields_) + " fields (--max-fields)");
    }
    if (fields.size() <= count) fields.emplace_back();
    std::string& field = fields[count];
    field.clear();
    ++count;
    const long column = static_cast<long>(count);

    if (!lead_.empty()) {
      field = lead_;
      lead_.clear();
    } else if (peek() == '"') {
      const long opened = line_;
      bool after_cr = false;
      take();
      for (;;) {
        const int c = peek();
        if (c == -1) {
          throw Error(opened, column, "the quoted field is not closed before the end of the input");
        }
        take();
        if (c == '"') {
          // Of a doubled quote the second is taken here, and c, the first, is appended below.
          if (peek() != '"') break;
          take();
        } else if (c == '\r' || (c == '\n' && !after_cr)) {
          // CRLF is one line break, as are a lone CR and a lone LF.
          ++line_;
        }
        after_cr = c == '\r';
        append(field, static_cast<char>(c), column, opened);
      }
      // After the closing quote the field ends.
      const int c = peek();
      if (c == -1) return true;
      if (c == delimiter_) {
        take();
        continue;
      }
      if (c == '\n') {
        take();
        ++line_;
        return true;
      }
      if (c == '\r') {
        take();
        if (peek() == '\n') take();
        ++line_;
        return true;
      }
      throw Error(line_, column, "a closing quote must be followed by the delimiter or the line end");
    }

    for (;;) {
      const int c = peek();
      if (c == -1) return true;
      take();
      if (c == delimiter_) break;
      if (c == '\n') {
        ++line_;
        // A bare line end leaves one empty field and is no record; a line of one delimiter has a
        // count of 2 and is one. A line of two quotes is a record too: it returned true from the
        // quoted branch.
        return count > 1 || !field.empty();
      }
      if (c == '\r') {
        if (peek() == '\n') take();
        ++line_;
        return count > 1 || !field.empty();
      }
      append(field, static_cast<char>(c), column, 0);
    }
  }
}

void Reader::skip_line() {
  for (;;) {
    const int c = peek();
    if (c == -1) return;
    take();
    if (c == '\n') break;
    if (c == '\r') {
      if (peek() == '\n') take();
      break;
    }
  }
  ++line_;
}

void Writer::field(std::string_view text) {
  if (fields_ > 0) record_.push_back(delimiter_);
  ++fields_;
  if (text.empty()) {
    // A lone empty field leaves nothing in record_, so end() learns of it from this flag.
    if (fields_ == 1) first_empty_ = true;
    return;
  }
  // A byte-order mark at the very start of the output would be skipped.
  bool quote = !started_ && fields_ == 1 && text.starts_with("\xEF\xBB\xBF");
  for (const char c : text) {
    if (c == delimiter_ || c == '"' || c == '\n' || c == '\r') {
      quote = true;
      break;
    }
  }
  if (!quote) {
    record_.append(text);
    return;
  }
  record_.push_back('"');
  for (const char c : text) {
    if (c == '"') record_.push_back('"');
    record_.push_back(c);
  }
  record_.push_back('"');
}

void Writer::end() {
  // A record of one empty field would be an empty line, which is no record.
  if (fields_ == 1 && first_empty_) record_ += "\"\"";
  record_.push_back('\n');
  if (into_ != nullptr) {
    into_->append(record_);
  } else if (out_->sputn(record_.data(), static_cast<std::streamsize>(record_.size())) !=
             static_cast<std::streamsize>(record_.size())) {
    failed_ = true;
  }
  record_.clear();
  started_ = true;
  fields_ = 0;
  first_empty_ = false;
}

// An empty span writes a bare line end, which Reader skips as no record.
void Writer::record(std::span<const std::string> fields) {
  for (const std::string& text : fields) field(text);
  end();
}

}  // namespace csv
