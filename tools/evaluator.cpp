#include "tools/evaluator.h"

#include "engine/failure.h"

namespace batch {

class Evaluator::Collector : public engine::Reporter {
 public:
  void report(const std::string& text) override {
    if (!reports.empty()) reports.push_back('\n');
    reports += text;
  }
  std::string reports;
};

Evaluator::Evaluator(const std::string& decimal)
    : collector_(std::make_unique<Collector>()), application_(*collector_) {
  application_.set_decimal_separator(decimal);
}

Evaluator::~Evaluator() = default;

const std::string& Evaluator::reports() const { return collector_->reports; }

void Evaluator::evaluate(const std::vector<std::string>& fields, const Columns& columns) {
  // Start-up's state copied back: what the reset command would reach
  // through two passes of ClearAllCells, without the passes.
  application_.restore_start_state();
  collector_->reports.clear();
  for (const std::size_t column : columns.entry_order) {
    const std::string& value = fields[column];
    if (!value.empty()) application_.sheet().user_edit(columns.cell_of_column[column], value);
  }
}

}  // namespace batch
