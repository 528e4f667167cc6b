// The worksheet-replay script format, and the program's output and exit
// status. Cells without a change handler (Edit9, Edit67, Edit69, Edit70,
// Edit71) show the texts exactly as the script leaves them.
#include "tools/replay.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The script format is tested in this process: play feeds a text to replay::play through string
// streams and returns the status and both outputs as an Outcome. The tests of the program itself
// start the built binary through popen and look at its exit status and output. Both kinds use
// cell_line to pick one cell's text out of a dump.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The call has to finish before the streams are read, since it fills them.
Outcome play(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  int status = replay::play(in, out, err);
  return {status, out.str(), err.str()};
}

// The dump line of one cell from a run's output.
std::string cell_line(const std::string& out, int cell) {
  // The equals sign belongs to the key, so that Edit1 does not match the line of Edit10.
  std::string key = "Edit" + std::to_string(cell) + "=";
  std::istringstream lines(out);
  // The start value tells a cell that was not dumped from one that is empty, which gives "".
  std::string line, found = "(missing)";
  while (std::getline(lines, line)) {
    // There is no break, so with several dumps the last one counts.
    if (line.rfind(key, 0) == 0) found = line.substr(key.size());
  }
  return found;
}

TEST(ReplayScript, EditsShowTheTextsExactly) {
  const Outcome run = play(
      "# comment line\n"
      "\n"
      "set Edit9 12.5\n"
      "type Edit9 7\n"
      "type Edit67 a b\n"  // blanks are typed too
      "back Edit67 2\n"
      "set Edit69  two  blanks \n"  // everything after the single space
      "type Edit70 \xE2\x82\xAC"
      "5\n"  // one keystroke for the euro sign
      "back Edit70 1\n"
      "set Edit71 gone\n"
      "clear Edit71\n"
      "back Edit71 3\n"  // on an empty text: nothing
      "type Edit4 9\n"   // read-only: refused, prints nothing
      "decimal ,\n"
      "dump\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(cell_line(run.out, 9), "12.57");
  EXPECT_EQ(cell_line(run.out, 67), "a");
  EXPECT_EQ(cell_line(run.out, 69), " two  blanks ");
  EXPECT_EQ(cell_line(run.out, 70), "\xE2\x82\xAC");
  EXPECT_EQ(cell_line(run.out, 71), "");
  EXPECT_EQ(cell_line(run.out, 4), "");
}

TEST(ReplayScript, ATabSeparatesWordsAsASpaceDoes) {
  // One blank, space or tab, after the command and after the cell; the
  // text is all after it, tabs and spaces included.
  const Outcome run = play("set\tEdit9\t12\ntype Edit9\t3\nset\tEdit69\t a\tb\nback\tEdit9\t1\ndump\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(cell_line(run.out, 9), "12");
  EXPECT_EQ(cell_line(run.out, 69), " a\tb");
}

TEST(ReplayScript, ADumpListsAllCellsInOrderOnAFreshWorksheet) {
  const Outcome run = play("dump\n");
  // Comparing the whole output also shows that a dump has no heading and nothing after Edit71.
  std::string expected;
  for (int cell = 1; cell <= 71; ++cell) expected += "Edit" + std::to_string(cell) + "=\n";
  EXPECT_EQ(run.out, expected);
}

TEST(ReplayScript, EachKeystrokeIsOneChangeAndFailuresPrintWhenReported) {
  // "-" alone is not a number: the expense handler reports it at the first
  // keystroke and computes from the second on.
  const Outcome run = play("type Edit10 -3\ndump\n");
  // Edit1= starts the dump, so the part before it is what the typing printed: one message for '-'
  // and none for '-3'.
  EXPECT_EQ(run.out.substr(0, run.out.find("Edit1=")), "! '-' is not a valid floating point value.\n");
  EXPECT_EQ(cell_line(run.out, 54), "-3");
}

// Typing into Edit19 makes its handler read Edit10 again, and the text 1.5 left there is no number
// once the comma is the separator.
TEST(ReplayScript, SeparatorChangesDoNotRewriteCells) {
  const Outcome run = play("type Edit10 1.5\ndecimal ,\ntype Edit19 2\ndump\n");
  EXPECT_EQ(cell_line(run.out, 10), "1.5");
  EXPECT_NE(run.out.find("! '1.5' is not a valid floating point value."), std::string::npos);
}

TEST(ReplayScript, MalformedLinesStopTheScriptWithStatusTwo) {
  struct Case {
    const char* script;
    const char* error;
  };
  // The count is a long: 64 bits here, 32 in WebAssembly.
  const std::string too_large =
      "line 1: 'back' has a count too large: at most " + std::to_string(std::numeric_limits<long>::max()) + "\n";
  const Case cases[] = {
      {"dump\nfrobnicate Edit1 4\ndump\n", "line 2: unknown command 'frobnicate'\n"},
      {"set Edit72 4\n", "line 1: unknown cell 'Edit72'\n"},
      {"set edit1 4\n", "line 1: unknown cell 'edit1'\n"},
      {"type\n", "line 1: 'type' needs a cell\n"},
      {"back Edit1\n", "line 1: 'back' needs a count of zero or more\n"},
      {"back Edit1 x\n", "line 1: 'back' needs a count of zero or more\n"},
      {"back Edit1 -1\n", "line 1: 'back' needs a count of zero or more\n"},
      {"back Edit1 99999999999999999999\n", too_large.c_str()},
      {"set\tEdit72\t4\n", "line 1: unknown cell 'Edit72'\n"},
      {"decimal ab\n", "line 1: 'decimal' needs exactly one character\n"},
      {"decimal\n", "line 1: 'decimal' needs exactly one character\n"},
      {"reset now\n", "line 1: 'reset' takes nothing after it\n"},
      {"# ok\nclear Edit1 x\n", "line 2: 'clear' takes only a cell\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = play(c.script);
    EXPECT_EQ(run.status, 2) << c.script;
    EXPECT_EQ(run.err, c.error) << c.script;
  }
  // Nothing after the bad line runs: one dump, not two.
  EXPECT_EQ(play("dump\nfrobnicate\ndump\n").out, play("dump\n").out);
}

TEST(WorksheetReplayProgram, ReadsAFileOrStandardInputAndReportsScriptErrors) {
  const std::string script_path = ::testing::TempDir() + "replay_program_test.replay";
  {
    std::ofstream script(script_path);
    script << "set Edit9 42\ndump\nbogus\n";
  }
  const std::string command = std::string(WORKSHEET_REPLAY) + " " + script_path + " 2>" + script_path + ".err";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 4096> buffer{};
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(cell_line(out, 9), "42");
  std::ifstream err(script_path + ".err");
  std::string err_text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(err_text, "worksheet-replay: line 3: unknown command 'bogus'\n");
}

TEST(WorksheetReplayProgram, HelpVersionAndWrongOptions) {
  struct Case {
    const char* arguments;
    int status;
    // Comparing the start alone leaves the version number and the rest of the help free to change.
    const char* out_start;  // the start of standard output, or of standard error
  };
  const Case cases[] = {
      {"--help", 0, "Plays a script of user actions"},
      {"--version", 0, "worksheet-replay (Brackwood) "},
      {"--frobnicate", 2, "worksheet-replay: The following argument was not expected: --frobnicate"},
      {"a.replay b.replay", 2, "worksheet-replay: The following argument was not expected: b.replay"},
      {"/nonexistent.replay", 2, "worksheet-replay: cannot read /nonexistent.replay"},
  };
  for (const Case& c : cases) {
    // Merging the two streams lets one comparison serve both. The empty standard input ends a run
    // at once if it gets as far as reading a script.
    const std::string command = std::string(WORKSHEET_REPLAY) + " " + c.arguments + " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), c.status) << c.arguments;
    EXPECT_TRUE(out.starts_with(c.out_start)) << c.arguments << ": " << out;
  }
}

}  // namespace
