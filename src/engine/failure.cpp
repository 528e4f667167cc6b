#include "engine/failure.h"

namespace engine {

void throw_not_a_number(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 40);
  message += '\'';
  message += text;
  message += "' is not a valid floating point value";
  throw Failure(FailureKind::Conversion, std::move(message));
}

void throw_not_an_integer(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 32);
  message += '\'';
  message += text;
  message += "' is not a valid integer value";
  throw Failure(FailureKind::Conversion, std::move(message));
}

void throw_division_by_zero() {
  throw Failure(FailureKind::DivisionByZero, "Floating point division by zero");
}

void throw_invalid_operation() {
  throw Failure(FailureKind::InvalidOperation, "Invalid floating point operation");
}

void throw_overflow() { throw Failure(FailureKind::Overflow, "Floating point overflow"); }

namespace {

// The code point that ends a UTF-8 text; bytes that do not form one count
// as themselves.
char32_t last_code_point(std::string_view text) {
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 &&
         (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  auto lead = static_cast<unsigned char>(text[start]);
  std::size_t length = text.size() - start;
  std::size_t expected = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (expected != length) return static_cast<unsigned char>(text.back());
  if (length == 1) return lead;
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = start + 1; i < text.size(); ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  return code;
}

}  // namespace

std::string report_text(std::string_view message) {
  std::string text(message);
  if (!message.empty() && last_code_point(message) > U'.') text += '.';
  return text;
}

}  // namespace engine
