// worksheet-batch's evaluation: one property on one worksheet.
//
// Each property starts from a worksheet as start-up leaves it (every cell
// empty). The record's non-empty cell values are entered in the window's Tab
// order, each as one edit of the whole text, exactly as the field holds it;
// an empty field enters nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calc/application.h"
#include "tools/header_match.h"

namespace batch {

// One worksheet that evaluates properties one after the other.
class Evaluator {
 public:
  explicit Evaluator(const std::string& decimal = ".");
  ~Evaluator();
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // Returns the worksheet to its post-start-up state and enters the
  // record's values in Tab order. The failures reported meanwhile are in
  // reports(), one a line.
  void evaluate(const std::vector<std::string>& fields, const Columns& columns);

  const engine::Sheet& sheet() const { return application_.sheet(); }
  const std::string& reports() const;

 private:
  class Collector;
  std::unique_ptr<Collector> collector_;
  calc::Application application_;
};

}  // namespace batch
