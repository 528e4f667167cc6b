/*
 * Recognises encoding names and marks, and converts a stream to UTF-8 as it is read. underflow()
 * moves bytes from the source into in_, lets iconv turn them into UTF-8 in out_, and shows out_ as
 * the get area. What iconv could not use yet stays at the front of in_ for the next round. The
 * source must outlive the object, which keeps only a reference to it.
 */
#include "tools/decode.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace decode {

namespace {

// UTF-8, utf_8 and Utf8 all become utf8, so names compare whatever their case and separators.
std::string folded(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c != '-' && c != '_') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

}  // namespace

bool is_utf8_name(std::string_view name) { return folded(name) == "utf8"; }

std::pair<std::string, std::size_t> marked_encoding(std::string_view start) {
  if (start.starts_with("\xFF\xFE")) return {"UTF-16LE", 2};
  if (start.starts_with("\xFE\xFF")) return {"UTF-16BE", 2};
  return {"", 0};
}

Utf8Input::Utf8Input(std::streambuf& source, const std::string& encoding)
    : source_(source),
      converter_(iconv_open("UTF-8", encoding.c_str())),
      unit_(folded(encoding).starts_with("utf16") || folded(encoding).starts_with("ucs2")   ? 2
            : folded(encoding).starts_with("utf32") || folded(encoding).starts_with("ucs4") ? 4
                                                                                            : 1),
      in_(1 << 16),
      out_(1 << 18) {
  // Throwing here leaves the destructor unrun, so iconv_close() never gets the failed descriptor.
  if (converter_ == reinterpret_cast<iconv_t>(-1)) {
    throw std::invalid_argument("--encoding: iconv knows no encoding '" + encoding +
                                "' (iconv -l lists those it knows)");
  }
  setg(out_.data(), out_.data(), out_.data());
}

Utf8Input::~Utf8Input() { iconv_close(converter_); }

Utf8Input::int_type Utf8Input::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  char* out = out_.data();
  std::size_t out_left = out_.size();
  while (out == out_.data()) {
    // More bytes: those the source holds, after reading once if it holds none.
    if (!end_ && in_used_ < in_.size()) {
      if (traits_type::eq_int_type(source_.sgetc(), traits_type::eof())) {
        end_ = true;
      } else {
        // sgetc() has just shown that one byte is there, so asking for 1 cannot wait, even where
        // in_avail() knows of none.
        const std::streamsize held = std::max<std::streamsize>(1, source_.in_avail());
        const auto want = std::min<std::streamsize>(held, static_cast<std::streamsize>(in_.size() - in_used_));
        in_used_ += static_cast<std::size_t>(source_.sgetn(in_.data() + in_used_, want));
      }
    }
    char* in = in_.data();
    std::size_t in_left = in_used_;
    if (in_left == 0) {
      if (!end_) continue;
      iconv(converter_, nullptr, nullptr, &out, &out_left);  // the state's end
      break;
    }
    if (iconv(converter_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
      if (errno == EILSEQ || (errno == EINVAL && end_)) {
        // Not text: one marker byte for the unit it starts with.
        *out++ = '\xFF';
        --out_left;
        // A whole unit is skipped to stay aligned: 2 bytes in UTF-16, but 1 if a single odd byte
        // ends the input.
        const std::size_t skipped = std::min(unit_, in_left);
        in += skipped;
        in_left -= skipped;
      }
      // EINVAL: a sequence cut at the end of the bytes read; E2BIG: out_ full.
    }
    // With 3 bytes of UTF-16LE held, the third may be left over; it moves to the front and the
    // next bytes read follow it.
    std::memmove(in_.data(), in, in_left);
    in_used_ = in_left;
    if (out_left < 16) break;
  }
  setg(out_.data(), out_.data(), out);
  return out == out_.data() ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

std::streamsize Utf8Input::showmanyc() {
  const std::streamsize held = source_.in_avail();
  // A source at its end may give -1, but in_ can still hold bytes to decode, so 0 (not known) is
  // given instead.
  return held > 0 ? held : 0;
}

}  // namespace decode
