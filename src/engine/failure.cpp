/*
 * Builds the worksheet's failures, each thrown with its kind and finished message, and prepares a
 * message for display by closing it with a full stop where needed.
 */
#include "engine/failure.h"

#include "engine/utf8.h"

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

void throw_division_by_zero() { throw Failure(FailureKind::DivisionByZero, "Floating point division by zero"); }

void throw_invalid_operation() { throw Failure(FailureKind::InvalidOperation, "Invalid floating point operation"); }

void throw_overflow() { throw Failure(FailureKind::Overflow, "Floating point overflow"); }

std::string report_text(std::string_view message) {
  std::string text(message);
  // The empty test must come first, since only a non-empty message has a last character. "zero"
  // gains a stop because "o" lies above "."; endings such as ")", "!" or "." itself stay.
  if (!message.empty() && utf8::code_point(message, utf8::last_char_start(message)) > U'.') text += '.';
  return text;
}

}  // namespace engine
