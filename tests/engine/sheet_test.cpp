// The set-text rule, the two delivery states, failure boundaries and the
// clearing of the sheet, with small handler fixtures.
#include "engine/sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Failure;
using engine::FailureKind;
using engine::Sheet;

// Keeps the reports in the order they arrive, so a test can check both their order and their
// number.
struct RecordingReporter : engine::Reporter {
  std::vector<std::string> texts;
  void report(const std::string& text) override { texts.push_back(text); }
};

// The test library builds a new fixture for each test, so cells, handlers, reports and log start
// out empty.
class SheetTest : public ::testing::Test {
 protected:
  // Binds a handler to `cell` that logs "EditN:TEXT" and then runs `body`.
  void log_and(int cell, std::function<void(Sheet&)> body = {}) {
    // The body is captured by copy because the handler outlives this call. The entry is logged
    // before the body runs, so a handler that throws still leaves its trace, and anything the body
    // writes is logged after it.
    sheet.bind(cell, [this, cell, body](Sheet& s) {
      log.push_back("Edit" + std::to_string(cell) + ":" + s.text(cell));
      if (body) body(s);
    });
  }
  // A failure with its own message (the kind does not matter to the sheet).
  void fail_with(int cell, const char* message) {
    // Only the pointer to the message is captured, so it must outlive the handler; the string
    // literals passed here do.
    log_and(cell, [message](Sheet&) { throw Failure(FailureKind::Conversion, message); });
  }

  Sheet sheet;
  RecordingReporter reporter;
  std::vector<std::string> log;
};

// The comparison is of texts, not of numbers: "0", "0.0" and " 0" are three different texts.
// Emptying a filled cell is a change too, so seven writes give four runs.
TEST_F(SheetTest, EqualTextRunsNothingAndAnyDifferenceRunsTheHandlerOnce) {
  log_and(1);
  sheet.set_text(1, "0");
  sheet.set_text(1, "0");
  sheet.set_text(1, "0.0");
  sheet.set_text(1, " 0");
  sheet.set_text(1, " 0");
  sheet.set_text(1, "");
  sheet.set_text(1, "");
  EXPECT_EQ(log, (std::vector<std::string>{"Edit1:0", "Edit1:0.0", "Edit1: 0", "Edit1:"}));
}

// The second write of "7" is equal and reaches neither observer nor handler. Edit3 has no handler,
// yet its write is still shown to the observer.
TEST_F(SheetTest, TheObserverSeesTheNewTextBeforeTheHandlerRuns) {
  sheet.set_observer(
      [this](int cell, const std::string& text) { log.push_back("shown Edit" + std::to_string(cell) + ":" + text); });
  log_and(2, [](Sheet& s) { s.set_text(3, "x"); });
  sheet.set_text(2, "7");
  sheet.set_text(2, "7");
  EXPECT_EQ(log, (std::vector<std::string>{"shown Edit2:7", "Edit2:7", "shown Edit3:x"}));
}

// Edit1 writes Edit2, whose handler writes Edit4 before returning; only then does Edit1 write
// Edit3. A queue of pending writes would give the order 1, 2, 3, 4 instead.
TEST_F(SheetTest, WritesRippleDepthFirstBeforeTheWriterGoesOn) {
  log_and(1, [](Sheet& s) {
    s.set_text(2, "b");
    s.set_text(3, "c");
  });
  log_and(2, [](Sheet& s) { s.set_text(4, "d"); });
  log_and(3);
  log_and(4, [](Sheet& s) { EXPECT_EQ(s.text(3), ""); });  // not yet written
  sheet.set_text(1, "a");
  EXPECT_EQ(log, (std::vector<std::string>{"Edit1:a", "Edit2:b", "Edit4:d", "Edit3:c"}));
}

// With no reporter started, the failure unwinds from Edit2's handler through Edit1's, so the write
// to Edit3 is not reached. Nothing is rolled back: a text is stored before its handler runs, so
// "a" and "b" both stay.
TEST_F(SheetTest, BeforeShowAFailurePassesOutToTheOutermostWriter) {
  log_and(1, [](Sheet& s) {
    s.set_text(2, "b");
    s.set_text(3, "never");
  });
  fail_with(2, "boom");
  try {
    sheet.set_text(1, "a");
    FAIL() << "the failure was swallowed";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.message(), "boom");
  }
  EXPECT_EQ(sheet.text(1), "a");
  EXPECT_EQ(sheet.text(2), "b");
  EXPECT_EQ(sheet.text(3), "");
}

// Once reporting has started, the write that ran a failing handler reports the failure and returns
// normally, which is why Edit1 gets as far as Edit4.
TEST_F(SheetTest, AfterShowEachChangedHandlerRunIsABoundaryAndReportsInOrder) {
  // Edit1 writes Edit2 and Edit3, both of which fail; Edit1 goes on to Edit4.
  log_and(1, [](Sheet& s) {
    s.set_text(2, "b");
    s.set_text(3, "c");
    s.set_text(4, "d");
  });
  log_and(2, [](Sheet& s) {
    s.set_text(5, "e");
    throw Failure(FailureKind::DivisionByZero, "Floating point division by zero");
  });
  fail_with(3, "'abc' is not a valid floating point value");
  log_and(4);
  sheet.start_reporting(reporter);
  sheet.set_text(1, "a");
  EXPECT_EQ(reporter.texts, (std::vector<std::string>{"Floating point division by zero.",
                                                      "'abc' is not a valid floating point value."}));
  EXPECT_EQ(log, (std::vector<std::string>{"Edit1:a", "Edit2:b", "Edit3:c", "Edit4:d"}));
  EXPECT_EQ(sheet.text(5), "e");  // written before the failure: stands
}

// A handler that runs another routine by a plain call (as the steps do)
// shares its run: there is no boundary between the two.
TEST_F(SheetTest, APlainCallIsNoBoundaryAndRunsWhetherOrNotTextChanged) {
  // An ordinary function object, not bound to a cell, so its log entry is a fixed text. As no
  // write stands between it and Edit1's handler, its failure is caught only at the write of Edit1.
  const auto inner = [this](Sheet&) {
    log.push_back("Edit2:");
    throw Failure(FailureKind::Conversion, "inner");
  };
  log_and(1, [inner](Sheet& s) {
    inner(s);
    s.set_text(3, "never");
  });
  sheet.start_reporting(reporter);
  sheet.set_text(1, "a");
  // The plain call's failure ends Edit1's whole run, reported once.
  EXPECT_EQ(reporter.texts, (std::vector<std::string>{"inner."}));
  EXPECT_EQ(log, (std::vector<std::string>{"Edit1:a", "Edit2:"}));
  EXPECT_EQ(sheet.text(3), "");
}

// The read-only rule sits in user_edit alone: it returns false and leaves text and handler
// untouched, while set_text writes the same cell and runs its handler.
TEST_F(SheetTest, TheUserCannotEditAReadOnlyCellButTheProgramCan) {
  log_and(4);
  ASSERT_TRUE(engine::cell_read_only(4));
  EXPECT_FALSE(sheet.user_edit(4, "9"));
  EXPECT_EQ(sheet.text(4), "");
  EXPECT_TRUE(log.empty());
  sheet.set_text(4, "9");
  EXPECT_EQ(sheet.text(4), "9");
  EXPECT_TRUE(sheet.user_edit(3, "50"));
  EXPECT_EQ(sheet.text(3), "50");
}

TEST(Cells, ThirtyTwoReadOnlyCellsAndTheirNames) {
  std::vector<int> read_only;
  for (int cell = engine::kFirstCell; cell <= engine::kLastCell; ++cell) {
    if (engine::cell_read_only(cell)) read_only.push_back(cell);
  }
  // The loop covers the whole cell range, so a cell that gains or loses the read-only mark changes
  // this list and fails the test.
  EXPECT_EQ(read_only, (std::vector<int>{4,  6,  7,  8,  11, 15, 20, 21, 22, 23, 28, 29, 30, 32, 33, 34,
                                         35, 36, 37, 38, 39, 44, 45, 46, 47, 54, 55, 56, 58, 59, 60, 62}));
  EXPECT_EQ(engine::cell_name(12), "Edit12");
  EXPECT_EQ(engine::parse_cell_name("Edit71"), 71);
  EXPECT_EQ(engine::parse_cell_name("Edit1"), 1);
  // A name must match exactly: numbers 1 to 71 with no leading zero, sign, trailing blank or other
  // case.
  for (const char* bad : {"Edit0", "Edit72", "Edit01", "edit1", "Edit", "Edit1 ", "E1", "Edit+1"}) {
    EXPECT_FALSE(engine::parse_cell_name(bad).has_value()) << bad;
  }
}

TEST_F(SheetTest, ClearAllCellsEmptiesInAscendingOrderAndLaterHandlersRefillEarlierCells) {
  sheet.load_layout_texts();
  EXPECT_EQ(sheet.text(1), "1");
  EXPECT_EQ(sheet.text(71), "71");
  // Clearing Edit5 refills Edit2, which was cleared before it.
  log_and(5, [](Sheet& s) { s.set_text(2, "0"); });
  log_and(2);
  sheet.ClearAllCells();
  EXPECT_EQ(log, (std::vector<std::string>{"Edit2:", "Edit5:", "Edit2:0"}));
  EXPECT_EQ(sheet.text(2), "0");
  for (int cell = 3; cell <= engine::kLastCell; ++cell) EXPECT_EQ(sheet.text(cell), "") << cell;
  log.clear();
  sheet.ClearAllCells();
  EXPECT_EQ(log, (std::vector<std::string>{"Edit2:"}));
  EXPECT_EQ(sheet.text(2), "");
}

// The handler is bound before loading, so a load that went through the set-text rule would show up
// in the log.
TEST_F(SheetTest, LoadingTheLayoutTextsRunsNoHandler) {
  log_and(1);
  sheet.load_layout_texts();
  EXPECT_TRUE(log.empty());
}

// Edit10 fails in the middle of the pass; the cells after it must still be emptied, and the
// failure is reported once.
TEST_F(SheetTest, AFailingHandlerDoesNotStopAClearingPass) {
  sheet.load_layout_texts();
  fail_with(10, "bad");
  sheet.start_reporting(reporter);
  sheet.ClearAllCells();
  EXPECT_EQ(reporter.texts, (std::vector<std::string>{"bad."}));
  for (int cell = 1; cell <= engine::kLastCell; ++cell) EXPECT_EQ(sheet.text(cell), "") << cell;
}

// The last byte decides, compared with the full stop (0x2E): "-" is 0x2D and gets none, "/" is
// 0x2F and gets one. Bytes count as unsigned, or the final A9 of the accented letter would compare
// as negative and get no stop. An empty message stays empty.
TEST(ReportText, AFullStopFollowsAMessageThatEndsAboveTheFullStop) {
  struct Case {
    const char* message;
    const char* shown;
  };
  for (const Case& c : {Case{"Invalid floating point operation", "Invalid floating point operation."},
                        Case{"'  ' is not a valid floating point value", "'  ' is not a valid floating point value."},
                        Case{"", ""}, Case{"done.", "done."}, Case{"dash-", "dash-"}, Case{"slash/", "slash/."},
                        Case{"digit 9", "digit 9."}, Case{"caf\xC3\xA9", "caf\xC3\xA9."}}) {
    EXPECT_EQ(engine::report_text(c.message), c.shown) << c.message;
  }
}

// The separator applies when a cell is read, not when it is set: the same stored "1,5" fails under
// the default and reads as 1.5 after the change. The failure message quotes the text with its
// blanks untrimmed.
TEST_F(SheetTest, NumbersAreReadWithTheCurrentSeparatorAndFailuresNameTheText) {
  sheet.set_text(1, "1,5");
  sheet.set_text(2, "  ");
  EXPECT_THROW(sheet.number(1), Failure);
  sheet.set_decimal_separator(",");
  EXPECT_EQ(sheet.number(1), 1.5L);
  sheet.set_number(3, 1234.5L);
  EXPECT_EQ(sheet.text(3), "1234,5");
  try {
    sheet.number(2);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::Conversion);
    EXPECT_EQ(failure.message(), "'  ' is not a valid floating point value");
  }
  // A whole number may have blanks in front but none behind, unlike read_number, which takes
  // blanks at both ends.
  sheet.set_text(4, " 360");
  EXPECT_EQ(sheet.integer(4), 360);
  sheet.set_text(4, "360 ");
  EXPECT_THROW(sheet.integer(4), Failure);
}

}  // namespace
