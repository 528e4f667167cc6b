// The headless application: one worksheet with the six steps bound to it,
// its start-up and its reset. The window, worksheet-replay, the tests, the
// benchmarks and the fuzzers all start a worksheet through this object, so
// start-up and reset are written once.
//
// Start-up, in order:
//   1. construction: the change handlers are bound and every cell gets its
//      layout text (its own number, "1" in Edit1 ...); no handler runs;
//   2. start(): ClearAllCells twice, which leaves all 71 cells empty; a
//      failure here passes out to the caller (nothing is shown yet);
//   3. show(reporter): from here on every handler run that a change of text
//      starts is a failure boundary, and failures go to the reporter.
// A program without a window runs all three at once: Application(reporter).
#pragma once

#include <functional>
#include <string_view>

#include "engine/failure.h"
#include "engine/sheet.h"

namespace calc {

class Application {
 public:
  using Binder = std::function<void(engine::Sheet&)>;

  // Step 1 of start-up; `bind` binds the change handlers (the worksheet's
  // own when empty).
  explicit Application(const Binder& bind = {});
  // A headless worksheet after the whole start-up, reporting to `reporter`.
  explicit Application(engine::Reporter& reporter);

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  engine::Sheet& sheet() { return sheet_; }
  const engine::Sheet& sheet() const { return sheet_; }

  // Step 2 of start-up: the worksheet's part of FormCreate.
  void start();
  // Step 3 of start-up; the reporter must outlive the application.
  void show(engine::Reporter& reporter);

  // The reset command: ClearAllCells twice, which empties every cell from
  // any state (one pass lets later handlers refill a few earlier cells).
  void reset();

  // The worksheet as start-up left it (every cell empty), without running
  // the reset's handlers: the texts that start() left, copied back. What
  // reset() leaves is the same state, reached by the long way.
  void restore_start_state() { sheet_.restore_texts(started_); }

  // The regional decimal separator, one character as UTF-8. Texts already
  // in cells are not rewritten.
  void set_decimal_separator(std::string_view separator);

 private:
  void clear_twice();

  engine::Sheet sheet_;
  engine::Sheet::Texts started_;  // the texts after start()
};

}  // namespace calc
