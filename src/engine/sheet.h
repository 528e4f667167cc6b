// The worksheet: 71 cell texts, the set-text rule, the change handlers bound
// to the cells, and the failure boundary.
//
// Engine layer: standard library only, no Qt. The texts are the whole state;
// nothing here caches a number. Texts are UTF-8.
//
// Set-text rule: setting a cell to the text it holds does nothing. Otherwise
// the text is stored, the observer learns of it (the window shows it), and
// the cell's handler, if any, runs once, synchronously, to its end before
// the set returns: changes ripple depth first.
//
// Two delivery states. Until start_reporting(reporter) (start-up, before the
// window is shown) a failure in a handler passes out of the set to the
// outermost caller. From then on, every handler run
// that a change of text starts is a failure boundary: a failure ends that
// run, is reported at once through the reporter, and the set returns
// normally, so the writing handler goes on with its next step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/cells.h"
#include "engine/failure.h"
#include "engine/working.h"
#include "engine/xfloat.h"

namespace engine {

class Sheet {
 public:
  using Handler = std::function<void(Sheet&)>;
  // Called after a cell's text has been stored, before its handler runs.
  using Observer = std::function<void(int cell, const std::string& text)>;

  Sheet();
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  // --- texts -------------------------------------------------------------
  const std::string& text(int cell) const { return texts_[index(cell)]; }
  bool empty(int cell) const {
    const bool held = text(cell).empty();
    if (recording()) note_test(cell, working::Test::Kind::Empty, held);
    return held;
  }
  // The text is exactly "0" (a comparison of texts: "0.0", "00", " 0" are not).
  bool is_zero_text(int cell) const {
    const bool held = text(cell) == "0";
    if (recording()) note_test(cell, working::Test::Kind::ZeroText, held);
    return held;
  }

  // The set-text rule.
  void set_text(int cell, std::string_view text);

  // A user's edit of a cell (typing, deleting, cutting, pasting, undo): the
  // cell's whole new text. A read-only cell refuses it and nothing changes;
  // returns whether the edit was accepted.
  bool user_edit(int cell, std::string_view text);

  // Start-up: every cell gets its own number as its text ("1" in Edit1 ...)
  // without running any handler, as the layout stores them.
  void load_layout_texts();

  // --- the whole state ------------------------------------------------------
  // The 71 texts. Restoring stores them as they are: the observer learns
  // nothing and no handler runs, so a state taken once can be returned to
  // without replaying what led to it.
  using Texts = std::array<std::string, kLastCell + 1>;
  const Texts& texts() const { return texts_; }
  void restore_texts(const Texts& texts) {
    texts_ = texts;
    if (recorder_) recorder_->forget();
  }

  // --- numbers -------------------------------------------------------------
  // The cell's text read as a number with the current decimal separator;
  // a conversion failure naming the text otherwise.
  ext number(int cell) const;
  // The cell's text read as a 32-bit integer, or a conversion failure.
  std::int32_t integer(int cell) const;
  // The same integer as an extended value (exact).
  ext integer_value(int cell) const;
  // Sets the cell's text to the value written as a number.
  void set_number(int cell, ext value);

  // --- handlers ------------------------------------------------------------
  // Binds the cell's change handler. Bindings are made before any handler
  // runs and are not changed by a running handler.
  void bind(int cell, Handler handler);

  // ClearAllCells: sets Edit1 ... Edit71, in ascending order, to the empty
  // text, each by the set-text rule.
  void ClearAllCells();

  // --- the working of each figure (engine/working.h) ---------------------------
  // From now on every handler run records how it computes, and each cell
  // keeps the working of its current text. Off by default.
  // An empty cell's working then says that the sheet was cleared.
  void keep_working() {
    if (recorder_) return;
    recorder_ = std::make_unique<working::Recorder>(texts_.data());
    for (int cell = kFirstCell; cell <= kLastCell; ++cell) {
      if (empty(cell)) recorder_->cleared(cell);
    }
  }
  // The working of each cell, or null while the sheet keeps none.
  const working::Recorder* working() const { return recorder_.get(); }

  // --- delivery state and reporting ----------------------------------------
  // From now on every handler run that a change of text starts is a failure
  // boundary, and its failure is reported through `reporter`, which must
  // outlive the sheet (or a later start_reporting, which replaces it).
  void start_reporting(Reporter& reporter) {
    reporter_ = &reporter;
    reporting_ = true;
  }
  bool reporting() const { return reporting_; }
  void set_observer(Observer observer) { observer_ = std::move(observer); }

  // --- regional settings -----------------------------------------------------
  // One character as UTF-8. Texts already in cells are not rewritten.
  void set_decimal_separator(std::string separator) { separator_ = std::move(separator); }
  const std::string& decimal_separator() const { return separator_; }

 private:
  static std::size_t index(int cell) {
    if (!is_cell(cell)) throw_no_such_cell(cell);
    return static_cast<std::size_t>(cell);
  }
  [[noreturn]] static void throw_no_such_cell(int cell);
  void store(int cell, std::string_view text);
  int copied_from(std::string_view text) const;
  void run_changed_handler(int cell);
  bool recording() const { return recorder_ && recorder_->running(); }
  void note_test(int cell, working::Test::Kind kind, bool held) const { recorder_->test(cell, kind, held); }

  Texts texts_;
  std::array<Handler, kLastCell + 1> handlers_;
  Observer observer_;
  Reporter* reporter_ = nullptr;  // set whenever reporting_ is
  std::string separator_ = ".";
  bool reporting_ = false;
  std::unique_ptr<working::Recorder> recorder_;
};

}  // namespace engine
