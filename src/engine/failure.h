// The failures of the worksheet: exceptions that carry one message.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace engine {

enum class FailureKind {
  Conversion,        // a text that is not a number, or not an integer
  DivisionByZero,    // "Floating point division by zero"
  InvalidOperation,  // "Invalid floating point operation"
  Overflow,          // "Floating point overflow"
};

class Failure : public std::exception {
 public:
  Failure(FailureKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
  FailureKind kind() const noexcept { return kind_; }
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  FailureKind kind_;
  std::string message_;
};

// "'TEXT' is not a valid floating point value", TEXT exactly as the cell holds it.
[[noreturn]] void throw_not_a_number(std::string_view text);
// "'TEXT' is not a valid integer value".
[[noreturn]] void throw_not_an_integer(std::string_view text);
[[noreturn]] void throw_division_by_zero();
[[noreturn]] void throw_invalid_operation();
[[noreturn]] void throw_overflow();

// The text a report shows: the message, with a full stop appended when the
// message is not empty and its last character's code is above that of ".".
// Messages are UTF-8; the last character is the last code point.
std::string report_text(std::string_view message);

// Where failures are reported once the window is shown. The window shows a
// modal message box; tests and tools record the texts.
class Reporter {
 public:
  virtual ~Reporter() = default;
  // `text` already carries the full stop of report_text. Returns when the
  // user has closed the report.
  virtual void report(const std::string& text) = 0;
};

}  // namespace engine
