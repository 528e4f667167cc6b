// Input in another encoding than UTF-8, decoded to UTF-8 as it is read,
// through the C library's iconv.
#pragma once

#include <cstddef>
#include <iconv.h>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace decode {

// Whether `name` is UTF-8 under one of its usual names, which needs no
// decoding.
bool is_utf8_name(std::string_view name);

// The encoding that a byte-order mark at the start of `start` names
// ("UTF-16LE" or "UTF-16BE"), with the mark's length; {"", 0} for none. A
// UTF-8 mark is UTF-8: the CSV reader skips it.
std::pair<std::string, std::size_t> marked_encoding(std::string_view start);

// Reads `source` in `encoding` and gives UTF-8. A byte sequence that is
// not text in that encoding becomes the byte 0xFF, which is never part of
// UTF-8, so that the reader of the text finds it where its line is known.
// Only the bytes `source` holds already are taken, so that a table fed
// line by line through a pipe is decoded line by line.
class Utf8Input : public std::streambuf {
 public:
  // Throws std::invalid_argument for an encoding that iconv does not know.
  Utf8Input(std::streambuf& source, const std::string& encoding);
  ~Utf8Input() override;
  Utf8Input(const Utf8Input&) = delete;
  Utf8Input& operator=(const Utf8Input&) = delete;

 protected:
  int_type underflow() override;
  std::streamsize showmanyc() override;

 private:
  std::streambuf& source_;
  iconv_t converter_;
  std::size_t unit_;  // bytes skipped past a sequence that is not text
  std::vector<char> in_;
  std::size_t in_used_ = 0;  // bytes of in_ not yet decoded
  std::vector<char> out_;
  bool end_ = false;  // of the source
};

}  // namespace decode
