/*
 * Stores cell texts and runs the bound handler on a change, which may set further cells before the
 * first set returns. User edits, numbers and clearing go through set_text; the layout load
 * bypasses it. Numbers are parsed from the text at each read.
 */
#include "engine/sheet.h"

#include <stdexcept>
#include <utility>

#include "engine/number_text.h"

namespace engine {

Sheet::Sheet() = default;

void Sheet::throw_no_such_cell(int cell) {
  throw std::out_of_range("no cell Edit" + std::to_string(cell));
}

void Sheet::set_text(int cell, std::string_view text) {
  std::string& stored = texts_[index(cell)];
  // Also stops a cycle of handlers once one writes the text already stored.
  if (stored == text) return;
  stored.assign(text);
  if (observer_) observer_(cell, stored);
  run_changed_handler(cell);
}

bool Sheet::user_edit(int cell, std::string_view text) {
  if (cell_read_only(cell)) return false;
  set_text(cell, text);
  return true;
}

void Sheet::load_layout_texts() {
  for (int cell = kFirstCell; cell <= kLastCell; ++cell) {
    texts_[index(cell)] = std::to_string(cell);
    if (observer_) observer_(cell, texts_[index(cell)]);
  }
}

ext Sheet::number(int cell) const { return read_number(text(cell), separator_); }

std::int32_t Sheet::integer(int cell) const { return read_integer(text(cell)); }

void Sheet::set_number(int cell, ext value) { set_text(cell, write_number(value, separator_)); }

void Sheet::bind(int cell, Handler handler) { handlers_[index(cell)] = std::move(handler); }

void Sheet::run_changed_handler(int cell) {
  const Handler& handler = handlers_[index(cell)];
  if (!handler) return;
  if (!reporting_) {
    handler(*this);
    return;
  }
  // Only a Failure ends here; the out_of_range of a bad cell number passes on to the caller.
  try {
    handler(*this);
  } catch (const Failure& failure) {
    reporter_->report(report_text(failure.message()));
  }
}

void Sheet::ClearAllCells() {
  // A handler run on the way may refill a cell already emptied, which is not visited again.
  for (int cell = kFirstCell; cell <= kLastCell; ++cell) set_text(cell, {});
}

}  // namespace engine
