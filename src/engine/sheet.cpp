/*
 * Moves every change of a cell's text through one path: public setters tell the recorder, if there
 * is one, what kind of write is coming, then store() compares, assigns, notifies the observer and
 * runs the cell's handler. Handlers write through the same setters, so one set can nest many
 * others before it returns. Reads convert the stored text afresh and are logged only while a
 * recorded run is in progress.
 */
#include "engine/sheet.h"

#include <stdexcept>
#include <utility>

#include "engine/number_text.h"

namespace engine {

Sheet::Sheet() = default;

void Sheet::throw_no_such_cell(int cell) { throw std::out_of_range("no cell Edit" + std::to_string(cell)); }

void Sheet::set_text(int cell, std::string_view text) {
  // Must come before store(): copied_from compares addresses, and the assignment can change the
  // buffers they point into.
  if (recorder_) recorder_->wrote_text(cell, copied_from(text));
  store(cell, text);
}

// A copy handler hands over another cell's own text: the cell whose text
// `text` is, or 0. A short text lies inside its string, a long one beside.
int Sheet::copied_from(std::string_view text) const {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* first = reinterpret_cast<const unsigned char*>(texts_.data());
  const auto* last = reinterpret_cast<const unsigned char*>(texts_.data() + texts_.size());
  if (p >= first && p < last) {
    // Whole-object division gives the cell: with 32-byte strings, a text starting 176 bytes in
    // gives 176 / 32 = 5. The address and size test then rejects a mere part of that cell's text.
    const auto k = static_cast<std::size_t>(p - first) / sizeof(std::string);
    return texts_[k].data() == text.data() && text.size() == texts_[k].size() ? static_cast<int>(k) : 0;
  }
  if (text.size() < sizeof(std::string)) return 0;
  for (int source = kFirstCell; source <= kLastCell; ++source) {
    const std::string& t = texts_[static_cast<std::size_t>(source)];
    if (t.data() == text.data() && t.size() == text.size()) return source;
  }
  return 0;
}

void Sheet::store(int cell, std::string_view text) {
  std::string& stored = texts_[index(cell)];
  // Also ends a ripple: handlers that write to each other stop once a write repeats the text
  // already held.
  if (stored == text) return;
  stored.assign(text);
  if (observer_) observer_(cell, stored);
  run_changed_handler(cell);
}

// True means accepted, not changed: retyping the same text returns true, yet no handler runs.
bool Sheet::user_edit(int cell, std::string_view text) {
  if (cell_read_only(cell)) return false;
  if (recorder_) recorder_->typed(cell);
  store(cell, text);
  return true;
}

void Sheet::load_layout_texts() {
  for (int cell = kFirstCell; cell <= kLastCell; ++cell) {
    texts_[index(cell)] = std::to_string(cell);
    if (observer_) observer_(cell, texts_[index(cell)]);
  }
}

ext Sheet::number(int cell) const {
  const ext value = read_number(text(cell), separator_);
  if (recording()) return recorder_->read(working::Op::Number, cell, text(cell), value);
  return value;
}

std::int32_t Sheet::integer(int cell) const { return read_integer(text(cell)); }

ext Sheet::integer_value(int cell) const {
  const ext value = read_integer(text(cell));
  if (recording()) return recorder_->read(working::Op::Integer, cell, text(cell), value);
  return value;
}

// Only the written text is kept, so a later number() reads that text back, not the value itself.
void Sheet::set_number(int cell, ext value) {
  const std::string text = write_number(value, separator_);
  if (recorder_) recorder_->wrote_number(cell, value);
  store(cell, text);
}

void Sheet::bind(int cell, Handler handler) { handlers_[index(cell)] = std::move(handler); }

namespace {

// A handler run as its working's recorder sees it: begun, and ended
// normally, by a failure, or by one passing through (start-up).
class RecordedRun {
 public:
  RecordedRun(working::Recorder* recorder, int trigger) : recorder_(recorder), activation_(recorder) {
    if (recorder_) recorder_->begin_run(trigger);
  }
  ~RecordedRun() {
    // Reached with ended_ false only when an exception leaves the handler uncaught.
    if (recorder_ && !ended_) recorder_->end_run(&kPassedThrough);
  }
  RecordedRun(const RecordedRun&) = delete;
  RecordedRun& operator=(const RecordedRun&) = delete;
  void end(const std::string* failure) {
    // Set first, so the destructor cannot end the run a second time.
    ended_ = true;
    if (recorder_) recorder_->end_run(failure);
  }

 private:
  static inline const std::string kPassedThrough = "a failure before the window was shown";
  working::Recorder* recorder_;
  working::Activation activation_;
  bool ended_ = false;
};

}  // namespace

void Sheet::run_changed_handler(int cell) {
  const Handler& handler = handlers_[index(cell)];
  if (!handler) return;
  RecordedRun run(recorder_.get(), cell);
  if (!reporting_) {
    handler(*this);
    run.end(nullptr);
    return;
  }
  try {
    handler(*this);
    run.end(nullptr);
  } catch (const Failure& failure) {
    // The new text stays stored after a failure; only the rest of this handler is skipped.
    // Exceptions of other types still pass through.
    const std::string report = report_text(failure.message());
    run.end(&report);
    reporter_->report(report);
  }
}

void Sheet::ClearAllCells() {
  // A handler started here may refill a cell already passed, and the loop does not return to it.
  for (int cell = kFirstCell; cell <= kLastCell; ++cell) {
    if (recorder_) recorder_->cleared(cell);
    store(cell, {});
  }
}

}  // namespace engine
