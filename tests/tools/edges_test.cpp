// Both programs at the edges where data is lost or a fault passes
// silently: each case a small fixture made by a shell snippet in a folder
// of its own, run through the real program, with the snippet's exact
// standard output and the program's exact standard error. In a snippet $B
// is worksheet-batch, $R worksheet-replay; `in.csv` holds a two-row
// table (Edit3, Edit5, Edit1) unless the snippet writes its own.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the file's bytes unchanged. A file that can't be opened gives an empty string rather
// than an error, because the stream iterator then equals the end iterator at once.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // istreambuf_iterator takes raw characters and skips no white space, so the final newline of a
  // message counts in the comparison.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The four pointers own nothing. A snippet put together from std::string pieces is passed as
// .c_str() of a temporary, which lives until the end of the full expression, that is, until the
// run_cases call has returned. Keeping a Case longer than that call would leave its pointer
// dangling.
struct Case {
  // Serves only as the label of a failed comparison. It reaches neither the shell nor a path, so
  // it may hold quotes and spaces.
  const char* name;
  // Escapes are read twice: the C++ literal turns \\377 into \377, and the shell's printf turns
  // that into the single byte 0xFF. A \\n inside a printf format thus ends as a real line break in
  // the input.
  const char* snippet;
  // Exit statuses appear in here as lines of their own, because the snippets print them with `echo
  // $?`. The text ends at its first NUL, so output that holds a NUL byte can't match.
  const char* out;  // the snippet's standard output
  // Covers each command of the snippet whose standard error isn't redirected, and the shell's own
  // messages too. An empty text therefore demands silence.
  const char* err;  // its standard error
};

// Runs each case in a fresh folder; the snippet runs under `set -u`.
void run_cases(const char* suite, std::initializer_list<Case> cases) {
  // The suite name keeps the tests apart and the process id keeps parallel runs of the test
  // program apart. The path is put between single quotes in the shell command below, so it must
  // not contain one itself.
  const std::string folder = ::testing::TempDir() + "tools_edges." + suite + "." + std::to_string(getpid());
  for (const Case& c : cases) {
    // Clears what the case before left, or a run that ended early. Many snippets end in `ls` and
    // expect an exact listing, so a single stray file would fail them. Removing a folder that
    // doesn't exist is no error.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Edit4, the total of row 1, comes out as Edit3 times Edit1: 50 * 4 = 200 and 60 * 2 = 120,
    // the figures many cases expect. The stream is a temporary, destroyed at the end of the
    // statement, so the file is flushed and closed before the shell reads it.
    std::ofstream(folder + "/in.csv") << "Edit3,Edit5,Edit1\n50,1000,4\n60,1500,2\n";
    // With -u a misspelt variable stops the snippet instead of expanding to nothing. There is no
    // -e on purpose of the cases' form: a command that fails must let the snippet go on, so that
    // the following `echo $?` can print its status.
    std::ofstream(folder + "/snippet.sh") << "set -u\n" << c.snippet << '\n';
    // The redirection belongs to the inner sh, so it gathers the standard error of the whole
    // snippet. It also creates stderr.txt before the snippet starts, which is why the listings
    // name that file beside snippet.sh. The assignments before sh put B and R into its
    // environment; snippets use $B unquoted, so a value of several words splits into a command and
    // its arguments.
    const std::string command =
        "cd '" + folder + "' && B='" + WORKSHEET_BATCH + "' R='" + WORKSHEET_REPLAY + "' sh snippet.sh 2>stderr.txt";
    // Only standard output comes through this pipe. The reading below ends when every process that
    // holds its write end has closed it, background ones included, so a snippet that leaves a
    // process running on that output would keep the test waiting.
    FILE* pipe = popen(command.c_str(), "r");
    // A fatal assertion returns from this function, which must therefore return void. The cases
    // after it are then not run, and the folder stays until a later run_cases call with the same
    // path.
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    // Waits for the shell to end, so stderr.txt is complete before it is read below. The shell's
    // own status is not compared; what matters about statuses is in the expected output.
    pclose(pipe);
    // EXPECT rather than ASSERT, so one mismatch still lets standard error be compared and the
    // remaining cases run.
    EXPECT_EQ(out, c.out) << c.name;
    // The full path is needed because the `cd` took place in the child shell; this process has not
    // changed its folder.
    EXPECT_EQ(slurp(folder + "/stderr.txt"), c.err) << c.name;
  }
  // Removes the folder of the last case; those before it were cleared at the start of the next
  // round.
  std::filesystem::remove_all(folder);
}

// The listings and link checks show how the output was put in place, not just what it holds. A
// link count still 2 after the run proves that the file behind both names was written, and `test
// -L` proves that a link was not replaced by a plain file. For a new file the mode is worked out
// in octal: 0666 with the bits of umask 027 taken away is 0640.
TEST(ToolsEdges, OutputFile) {
  // In the signal cases `exec 3>p` blocks until the program opens the FIFO for reading, and the
  // open descriptor then keeps its input from ending, so the signal finds it in mid-run. TERM lets
  // it remove its temporary file; KILL can't be caught, so that file remains and sed masks the six
  // varying characters of its name. In the FIFO output case `timeout 10` bounds the reader, which
  // would otherwise wait for ever if the program wrote elsewhere.
  run_cases(
      "output",
      {
          {"-o - is standard output, no file named '-'", "$B --quiet --columns Edit4 -o - in.csv; echo $?; ls",
           "\"total sq m, row 1\",reports\n200,\n120,\n0\nin.csv\nsnippet.sh\nstderr.txt\n", ""},
          {"an existing file keeps its mode",
           "echo old >f; chmod 600 f; $B --quiet -o f in.csv; echo $?; stat -c %a f; ls",
           "0\n600\nf\nin.csv\nsnippet.sh\nstderr.txt\n", ""},
          {"a new file: 0666 less the umask", "umask 027; $B --quiet -o f in.csv; stat -c %a f", "640\n", ""},
          {"a symlink is followed: the link stays, its target is written",
           "echo old >t; ln -s t l; $B --quiet --columns Edit4 -o l in.csv; test -L l && echo link; cat t",
           "link\n\"total sq m, row 1\",reports\n200,\n120,\n", ""},
          {"a dangling symlink's target is made",
           "ln -s made l; $B --quiet --columns Edit4 -o l in.csv; test -L l && cat made",
           "\"total sq m, row 1\",reports\n200,\n120,\n", ""},
          {"a FIFO is written, not replaced",
           "mkfifo p; timeout 10 cat p & $B --quiet --columns Edit4 -o p in.csv; wait; test -p p && echo fifo",
           "\"total sq m, row 1\",reports\n200,\n120,\nfifo\n", ""},
          {"a path that is standard output already (as /dev/stdout) is standard output",
           "ln -s /proc/self/fd/1 out; $B --quiet --columns Edit4 -o out in.csv | cat; test -L out && echo kept",
           "\"total sq m, row 1\",reports\n200,\n120,\nkept\n", ""},
          {"a folder is an error", "mkdir d; $B --quiet -o d in.csv; echo $?", "2\n",
           "worksheet-batch: cannot write d: Is a directory\n"},
          {"an interrupted run leaves FILE as it was and removes its temporary file",
           "echo old >f; mkfifo p; $B --quiet -o f p & exec 3>p; sleep 0.5; kill -TERM $!; wait; exec 3>&-; "
           "cat f; ls",
           "old\nf\nin.csv\np\nsnippet.sh\nstderr.txt\n", ""},
          {"-o onto the input is refused, named or as standard input or through a link, and the input kept",
           "cp in.csv keep; $B --quiet -o in.csv in.csv; echo $?; $B --quiet -o in.csv <in.csv; echo $?; "
           "ln -s in.csv l; $B --quiet -o l in.csv; echo $?; cmp in.csv keep && echo kept",
           "2\n2\n2\nkept\n",
           "worksheet-batch: -o in.csv is the input file in.csv, which the output would replace; write to another "
           "file\n"
           "worksheet-batch: -o in.csv is the input (standard input), which the output would replace; write to another "
           "file\n"
           "worksheet-batch: -o l is the input file in.csv, which the output would replace; write to another file\n"},
          {"a file of two hard links: both names get the output, as with a redirection; a failed run changes neither",
           "echo old >f; ln f g; $B --quiet --columns Edit4 -o f in.csv; cat g; stat -c %h f; "
           "printf 'Edit3\\n1,2\\n' | $B -o g; cat f; ls",
           "\"total sq m, row 1\",reports\n200,\n120,\n2\n\"total sq m, row 1\",reports\n200,\n120,\n"
           "f\ng\nin.csv\nsnippet.sh\nstderr.txt\n",
           "worksheet-batch: line 2: 2 fields, but the header has 1\nworksheet-batch: g is left as it was\n"},
          {"-o '' is a usage error, not standard output", "$B -o '' in.csv; echo $?", "2\n",
           "worksheet-batch: -o: needs a file name ('-' for standard output)\nusage: worksheet-batch [OPTIONS] "
           "[FILE]\n"},
          {"a killed run's temporary file says whose it is",
           "echo old >f; mkfifo p; $B --quiet -o f p & exec 3>p; sleep 0.5; kill -KILL $!; wait; exec 3>&-; "
           "cat f; ls | sed 's/partial-....../partial-XXXXXX/'",
           "old\nf\nf.partial-XXXXXX\nin.csv\np\nsnippet.sh\nstderr.txt\n", ""},
      });
}

// Root may replace any file: a device of the test's own stands for
// /dev/null, which a faulty run would replace for the whole machine.
TEST(ToolsEdges, OutputFileAsRoot) {
  // The effective user id is what the kernel's permission checks go by. The skip returns from the
  // test body, so no fixture is made.
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a device or give a file another owner";
  // User and group 65534 and mode 640 are chosen to differ from what a file newly made by root
  // would have: owner 0:0 and a mode set by the umask. A replacement that failed to carry them
  // over would show in the stat line.
  run_cases("root", {
                        {"a replaced file keeps its owner, group and mode",
                         "echo old >f; chown 65534:65534 f; chmod 640 f; $B --quiet -o f in.csv; stat -c '%u:%g %a' f",
                         "65534:65534 640\n", ""},
                        {"a device is written, not replaced",
                         "mknod null c 1 3; $B --quiet -o null in.csv; echo $?; test -c null && echo device",
                         "0\ndevice\n", ""},
                    });
}

// As a user other than root, who may write the folder: a write-protected
// file is refused as a shell's redirection refuses it. Root may write any
// file, so as root the case runs as nobody (setpriv).
TEST(ToolsEdges, OutputFileWriteProtected) {
  // Decides three things below: whether setpriv is needed, what stands before the commands, and
  // whether the file must first change hands.
  const bool root = geteuid() == 0;
  // system() returns 0 when the command was found. The && keeps the lookup from running for an
  // ordinary user, who needs no setpriv.
  if (root && std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "as root this needs setpriv";
  // Put before both the shell's attempt and the program's, so the two are refused or allowed as
  // the same user. For an ordinary user it is empty and the commands run directly. --clear-groups
  // drops root's supplementary groups, which could otherwise still grant access.
  const std::string as = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // Gives the file to the user who will try to write it, as is already so when an ordinary user
  // runs the test. The path is w/f because this runs before the snippet's `cd w`.
  const std::string owner = root ? "chown 65534:65534 w/f; " : "";
  // The folder has mode 777, so a new file could be made there and renamed over f; the refusal
  // must come from the mode of f itself. The shell's redirection is tried first as the yardstick,
  // with its message hidden because the wording differs between shells. The final `ls` runs inside
  // w, so it lists only f and in.csv, without snippet.sh and stderr.txt, and would show a
  // temporary file left behind.
  run_cases("protected",
            {
                {"mode 0444: Permission denied, the file as it was",
                 ("mkdir w; chmod 777 w; cp in.csv w/; chmod 644 w/in.csv; echo old >w/f; chmod 444 w/f; " + owner +
                  "cd w; " + as + "sh -c 'echo x >f' 2>/dev/null || echo refused; " + as +
                  "$B --quiet -o f in.csv; echo $?; "
                  "cat f; stat -c %a f; ls")
                     .c_str(),
                 "refused\n2\nold\n444\nf\nin.csv\n", "worksheet-batch: cannot write f: Permission denied\n"},
            });
}

// --jobs N runs N threads in all: the one that reads the input works
// too, so that N jobs keep at most N cores busy. Counted while the program
// waits for the rows of a FIFO, after its header. Under an emulator, or
// ThreadSanitizer, the process has threads of their own too.
TEST(ToolsEdges, JobsCountEveryThread) {
  // A space means that the macro holds a launcher followed by the program, so $! in the snippet
  // would be the launcher's process and its threads would be counted.
  if (std::string(WORKSHEET_BATCH).find(' ') != std::string::npos) GTEST_SKIP() << "run under an emulator";
#ifdef __SANITIZE_THREAD__
  // GCC defines the macro under -fsanitize=thread. The code below is still compiled then, but the
  // skip returns before it.
  GTEST_SKIP() << "ThreadSanitizer runs a thread of its own";
#endif
  // Descriptor 3 stays open after the header and one row, so the program sees no end of input and
  // its threads stay alive while they are counted. The half second gives them time to start;
  // /proc/PID/task has one entry a thread, so `wc -l` prints 1, 2 and 5. Closing the descriptor
  // ends the input, and `wait` lets the program finish before the next round uses the same FIFO.
  run_cases(
      "jobs",
      {
          {"--jobs 1, 2 and 5: that many threads",
           "mkfifo p; for j in 1 2 5; do $B --quiet --jobs $j p >/dev/null & exec 3>p; printf 'Edit3\\n1\\n' >&3; "
           "sleep 0.5; ls /proc/$!/task | wc -l; exec 3>&-; wait; done",
           "1\n2\n5\n", ""},
      });
}

// A number is written bare only if binary64 keeps it. 9007199254740992 is 2^53 and exact, while
// 9007199254740993 falls between two representable values and becomes a string. 10000000000000000
// is even, so it is exact where the spacing is 2, but 9999999999999999 is odd and is not. At the
// small end, 2E-308 lies below the smallest normal value, about 2.2E-308, and is a string too.
TEST(ToolsEdges, JsonLinesKeepEveryValue) {
  // In the last case the backslashes shrink and grow: eight in the C++ literal are four in the
  // shell text and two in the cell after printf. Both output formats double them to four, which
  // keeps a real backslash distinct from the one that begins an escaped line break. In the case
  // before it, `grep -o` prints each match on its own line, so two equal lines mean that the
  // report and the analysis note were escaped alike.
  run_cases(
      "jsonl",
      {
          {"a label with a cell's key",
           "printf 'Address,Edit3,Edit5\\nx,5,6\\n' | $B --format jsonl --cell-names --label Edit3; echo $?; "
           "printf 'Loan Amount,Edit3\\nx,5\\n' | $B --format jsonl --label 'loan amount'",
           "2\n",
           "worksheet-batch: line 1, column 2: label column 2 has the name 'Edit3', which is the key of Edit3 "
           "(sq m./unit, row 1) in the output, but JSON keys must be unique\n"
           "worksheet-batch: rename the column in the header, or leave out --cell-names, or leave the cell out with "
           "--columns\n"
           "worksheet-batch: line 1, column 1: label column 1 has the name 'Loan Amount', which is the key of Edit63 "
           "(Loan Amount) in the output, but JSON keys must be unique\n"
           "worksheet-batch: rename the column in the header, or give --cell-names, or leave the cell out with "
           "--columns\n"},
          {"two labels of one name, or both empty",
           "printf 'A,A,Edit3\\nx,y,5\\n' | $B --format jsonl; printf ',,Edit3\\nx,y,5\\n' | $B --format jsonl", "",
           "worksheet-batch: line 1, column 2: label columns 1 and 2 both have the name 'A', but JSON keys must be "
           "unique\nworksheet-batch: name each label column differently in the header\n"
           "worksheet-batch: line 1, column 2: label columns 1 and 2 both have an empty name, but JSON keys must be "
           "unique\nworksheet-batch: name each label column differently in the header\n"},
          {"empty texts are null; figures beyond binary64 are strings",
           "printf 'Edit3,Note\\n1E600,\\n1E-400,x\\n-1.5E308,\\n2E-308,\\n' | $B --quiet --format jsonl --columns "
           "Edit3",
           "{\"Note\":null,\"sq m./unit, row 1\":\"1E600\",\"reports\":[]}\n"
           "{\"Note\":\"x\",\"sq m./unit, row 1\":\"1E-400\",\"reports\":[]}\n"
           "{\"Note\":null,\"sq m./unit, row 1\":-1.5E308,\"reports\":[]}\n"
           "{\"Note\":null,\"sq m./unit, row 1\":\"2E-308\",\"reports\":[]}\n",
           ""},
          {"digits beyond binary64's precision stay strings; exact integers and shortest digits are numbers",
           "printf 'Edit3\\n9999999999999999\\n10000000000000000\\n12345678901234567\\n9007199254740993\\n"
           "9007199254740992\\n0.1000000000000000055511151231257827\\n123456789012345.6\\n' | "
           "$B --quiet --format jsonl --columns Edit3",
           "{\"sq m./unit, row 1\":\"9999999999999999\",\"reports\":[]}\n"
           "{\"sq m./unit, row 1\":10000000000000000,\"reports\":[]}\n"
           "{\"sq m./unit, row 1\":\"12345678901234567\",\"reports\":[]}\n"
           "{\"sq m./unit, row 1\":\"9007199254740993\",\"reports\":[]}\n"
           "{\"sq m./unit, row 1\":9007199254740992,\"reports\":[]}\n"
           "{\"sq m./unit, row 1\":\"0.1000000000000000055511151231257827\",\"reports\":[]}\n"
           "{\"sq m./unit, row 1\":123456789012345.6,\"reports\":[]}\n",
           ""},
          {"one string writer: a line break in a report and in an analysis note is written alike",
           "printf 'Edit57\\n\"a\\nb\"\\n' | $B --quiet --format jsonl --analysis --columns Edit57 | grep -o "
           "\"'a[^']*b'\"",
           "'a\\nb'\n'a\\nb'\n", ""},
          {"a report holding a line break is one entry; in CSV its line breaks are escaped",
           "printf 'Edit1\\n\"a\\nb\\\\\\\\\"\\n' >l.csv; $B --format jsonl --columns Edit15 l.csv; "
           "$B --columns Edit15 l.csv",
           "{\"no. of units, row TOTAL\":null,\"reports\":[\"'a\\nb\\\\\\\\' is not a valid floating point value.\"]}\n"
           "\"no. of units, row TOTAL\",reports\n,'a\\nb\\\\\\\\' is not a valid floating point value.\n",
           ""},
      });
}

// Label columns go first in the output, in their input order, and the chosen cells follow: the row
// 1,2,3 under Deposit (EUR), Edit3, Loan term comes out as 1,3,2. In the first case standard input
// is /dev/null, so if --label swallowed s.csv as a second name, the program would find no table
// and the expected row would be missing.
TEST(ToolsEdges, Headers) {
  // The oversized header needs --max-field 20000000, or its 17000000-byte field would meet the
  // field limit before the row limit of 16777216. In the other half, 20000 commas make 20001
  // fields, and the message names column 16385, the first one past 16384. For the wrong delimiter,
  // Edit3;Edit5;Edit1 read with ',' is one column that names no cell, while ';' gives the 3
  // columns of the hint.
  run_cases(
      "headers",
      {
          {"--label NAME leaves the FILE after it the FILE",
           "printf 'A,Edit3\\nx,5\\n' >s.csv; $B --label A --columns Edit3 s.csv </dev/null",
           "A,\"sq m./unit, row 1\",reports\nx,5,\n",
           "worksheet-batch: label columns (they name no cell, copied unchanged): 1 'A'\n"},
          {"a wrong delimiter: no column names a cell",
           "printf 'Edit3;Edit5;Edit1\\n50;1000;4\\n' >s.csv; $B --quiet s.csv; echo $?; "
           "printf 'Edit3\\tEdit5\\n50\\t1000\\n' | $B; printf 'Deposit (EUR),Loan term\\n1,2\\n' | $B",
           "2\n",
           "worksheet-batch: line 1: no column of the header names a cell (1 column read with ',' as the delimiter), "
           "so no value would be entered\nworksheet-batch: with --delimiter ';', 3 columns name cells\n"
           "worksheet-batch: line 1: no column of the header names a cell (1 column read with ',' as the delimiter), "
           "so no value would be entered\nworksheet-batch: with --delimiter $'\\t', 2 columns name cells\n"
           "worksheet-batch: line 1: no column of the header names a cell (2 columns read with ',' as the delimiter), "
           "so no value would be entered\nworksheet-batch: if the file uses another delimiter, say so with "
           "--delimiter; a column names a cell as Edit3 or 'sq m./unit, row 1'\n"},
          {"a header longer than --max-row, or of more fields than --max-fields, is an error that names it",
           "{ printf 'Edit3,'; head -c 17000000 /dev/zero | tr '\\0' x; echo; } | $B --max-field 20000000; echo $?; "
           "{ head -c 20000 /dev/zero | tr '\\0' ,; echo; } | $B; echo $?",
           "2\n2\n",
           "worksheet-batch: line 1, column 2: a row longer than 16777216 bytes (--max-row)\n"
           "worksheet-batch: line 1, column 16385: a row of more than 16384 fields (--max-fields)\n"},
          {"the label columns are listed, but not with --quiet (a cron job's run says nothing)",
           "printf 'Deposit (EUR),Edit3,Loan term\\n1,2,3\\n' >s.csv; $B --columns Edit3 s.csv; "
           "$B --quiet --columns Edit3 s.csv",
           "Deposit (EUR),Loan term,\"sq m./unit, row 1\",reports\n1,3,2,\n"
           "Deposit (EUR),Loan term,\"sq m./unit, row 1\",reports\n1,3,2,\n",
           "worksheet-batch: label columns (they name no cell, copied unchanged): 1 'Deposit (EUR)', 3 'Loan term'\n"},
          {"--strict: an undeclared label column is an error",
           "printf 'Deposit (EUR),Edit3,Note\\n1,2,3\\n' >s.csv; $B --strict --label Note s.csv; echo $?; "
           "$B --strict --label Note --label 'Deposit (EUR)' --columns Edit3 s.csv",
           "2\nDeposit (EUR),Note,\"sq m./unit, row 1\",reports\n1,3,2,\n",
           "worksheet-batch: line 1, column 1: 'Deposit (EUR)' names no cell, and with --strict a label column is "
           "declared with --label\nworksheet-batch: if it is a label column, say --label 'Deposit (EUR)'; if it is "
           "meant for a cell, name the cell as a header may (Edit3, 'sq m./unit, row 1')\n"
           "worksheet-batch: label columns (they name no cell, copied unchanged): 1 'Deposit (EUR)', 3 'Note'\n"},
      });
}

TEST(ToolsEdges, BadRows) {
  // Rows 3 to 7 are bad: a field short, text after a closing quote, bytes
  // that are not UTF-8, a field past --max-field 8, and a quote left open.
  const char* table = "printf 'Edit3,A\\n1,a\\n2\\n\"3\"x,b\\n4,\\377\\n5,123456789\\n6,f\\n7,\"g\\n' >bad.csv; ";
  // On standard output the rows before a bad one are already written when the run stops, so c.csv
  // still gives its header and row 1; with -o the same stop leaves the named file untouched. For
  // --max-row 8 the bytes in the fields count: 1,aaaa holds 5 and passes, 2,bbbbbbbbbb holds 11
  // and is skipped. The row 4,, has 3 fields against --max-fields 2. The unclosed quote ends after
  // 1048576 bytes, though 3000000 follow it.
  run_cases(
      "bad_rows",
      {
          {"skip: each bad row reported with its line, status 1 and a count",
           (std::string(table) + "$B --on-bad-row skip --max-field 8 --columns Edit3 bad.csv; echo $?").c_str(),
           "A,\"sq m./unit, row 1\",reports\na,1,\nf,6,\n1\n",
           "worksheet-batch: label columns (they name no cell, copied unchanged): 2 'A'\n"
           "worksheet-batch: line 3: 1 field, but the header has 2\n"
           "worksheet-batch: line 4, column 1: a closing quote must be followed by the delimiter or the line end\n"
           "worksheet-batch: line 5, column 2: bytes that are not UTF-8 (\\xFF); for a file in another encoding say "
           "--encoding, as --encoding cp1252\n"
           "worksheet-batch: line 6, column 2: a field longer than 8 bytes (--max-field)\n"
           "worksheet-batch: line 8, column 2: the quoted field is not closed before the end of the input\n"
           "worksheet-batch: 5 bad rows skipped; 2 rows written\n"},
          {"stop is the default; with -o the file is left as it was, a new one not made, nothing beside them",
           (std::string(table) + "echo precious >out.csv; $B --quiet --columns Edit3 -o out.csv bad.csv; echo $?; "
                                 "cat out.csv; printf 'Edit3\\n\\377\\n' | $B -o new.csv; echo $?; ls")
               .c_str(),
           "2\nprecious\n2\nbad.csv\nin.csv\nout.csv\nsnippet.sh\nstderr.txt\n",
           "worksheet-batch: line 3: 1 field, but the header has 2\n"
           "worksheet-batch: out.csv is left as it was\n"
           "worksheet-batch: line 2, column 1: bytes that are not UTF-8 (\\xFF); for a file in another encoding say "
           "--encoding, as --encoding cp1252\n"
           "worksheet-batch: new.csv is not made\n"},
          {"a row of more than --max-fields fields (a line of commas) is a bad row, its line named; skip goes on",
           "{ printf 'Edit3\\n1\\n'; head -c 3000000 /dev/zero | tr '\\0' ,; printf '\\n2\\n'; } >c.csv; "
           "$B --columns Edit3 c.csv; echo $?; $B --columns Edit3 --on-bad-row skip c.csv; echo $?",
           "\"sq m./unit, row 1\",reports\n1,\n2\n\"sq m./unit, row 1\",reports\n1,\n2,\n1\n",
           "worksheet-batch: line 3, column 16385: a row of more than 16384 fields (--max-fields)\n"
           "worksheet-batch: line 3, column 16385: a row of more than 16384 fields (--max-fields)\n"
           "worksheet-batch: 1 bad row skipped; 2 rows written\n"},
          {"a row whose fields hold more than --max-row bytes is a bad row; so is one past --max-fields",
           "printf 'Edit3,A\\n1,aaaa\\n2,bbbbbbbbbb\\n3,\\n4,,\\n' | "
           "$B --max-row 8 --max-fields 2 --on-bad-row skip --columns Edit3 --quiet; echo $?",
           "A,\"sq m./unit, row 1\",reports\naaaa,1,\n,3,\n1\n",
           "worksheet-batch: line 3, column 2: a row longer than 8 bytes (--max-row)\n"
           "worksheet-batch: line 5, column 3: a row of more than 2 fields (--max-fields)\n"
           "worksheet-batch: 2 bad rows skipped; 2 rows written\n"},
          {"a quote left open stops at --max-field, not at the end of a large input",
           "{ printf 'Edit3\\n\"'; head -c 3000000 /dev/zero | tr '\\0' x; } | $B --columns Edit3; echo $?",
           "\"sq m./unit, row 1\",reports\n2\n",
           "worksheet-batch: line 2, column 1: a quoted field longer than 1048576 bytes (--max-field): is its quote, "
           "opened on line 2, left open?\n"},
      });
}

// The accented letter is two bytes in UTF-8, \303\251, but the single byte 0xE9 in cp1252. That is
// why w.csv read without --encoding is refused with \xE9 in the message, and why the output shows
// the two-byte form whichever encoding came in.
TEST(ToolsEdges, EncodingsAndMessages) {
  // u8.csv: a label with an accent, in UTF-8.
  const std::string u8 = "printf 'Address,Edit3\\nCaf\\303\\251,5\\n' >u8.csv; ";
  run_cases(
      "encodings",
      {
          {"UTF-16 LE and BE with a byte-order mark are detected",
           (u8 + "{ printf '\\377\\376'; iconv -f UTF-8 -t UTF-16LE u8.csv; } >le.csv; "
                 "{ printf '\\376\\377'; iconv -f UTF-8 -t UTF-16BE u8.csv; } >be.csv; "
                 "$B --columns Edit3 le.csv; $B --columns Edit3 <be.csv")
               .c_str(),
           "Address,\"sq m./unit, row 1\",reports\nCaf\303\251,5,\nAddress,\"sq m./unit, row "
           "1\",reports\nCaf\303\251,5,\n",
           "worksheet-batch: label columns (they name no cell, copied unchanged): 1 'Address'\n"
           "worksheet-batch: label columns (they name no cell, copied unchanged): 1 'Address'\n"},
          {"UTF-16 without a mark: a message, never cut at its NUL bytes",
           (u8 + "iconv -f UTF-8 -t UTF-16LE u8.csv | $B; echo $?").c_str(), "2\n",
           "worksheet-batch: line 1, column 1: the header holds NUL bytes; is the file UTF-16 without a byte-order "
           "mark? Then say --encoding UTF-16LE (or UTF-16BE)\n"},
          {"--encoding through iconv; bytes that are not text name their line",
           (u8 +
            "iconv -f UTF-8 -t cp1252 u8.csv >w.csv; $B --columns Edit3 --encoding cp1252 w.csv; "
            "$B --columns Edit3 w.csv; printf 'Edit3,A\\n1,x\\201\\n' | $B --columns Edit3 --encoding cp1252; echo $?; "
            "$B --encoding nosuch w.csv; echo $?")
               .c_str(),
           "Address,\"sq m./unit, row 1\",reports\nCaf\303\251,5,\nAddress,\"sq m./unit, row 1\",reports\n"
           "A,\"sq m./unit, row 1\",reports\n2\n2\n",
           "worksheet-batch: label columns (they name no cell, copied unchanged): 1 'Address'\n"
           "worksheet-batch: label columns (they name no cell, copied unchanged): 1 'Address'\n"
           "worksheet-batch: line 2, column 1: bytes that are not UTF-8 (\\xE9); for a file in another encoding say "
           "--encoding, as --encoding cp1252\n"
           "worksheet-batch: label columns (they name no cell, copied unchanged): 2 'A'\n"
           "worksheet-batch: line 2, column 2: bytes that are not cp1252 text\n"
           "worksheet-batch: --encoding: iconv knows no encoding 'nosuch' (iconv -l lists those it knows)\n"
           "usage: worksheet-batch [OPTIONS] [FILE]\n"},
          {"a binary header is escaped, not echoed raw", "printf '\\033[2J\\001\\377,Edit3\\n' | $B; echo $?", "2\n",
           "worksheet-batch: line 1, column 1: the header holds bytes that are not UTF-8 (\\xFF); is the file a CSV "
           "table? For another encoding say --encoding, as --encoding cp1252\n"},
          {"control characters in a label are escaped", "printf '\\033[2J\\001,Edit3\\n' | $B --columns Edit3",
           "\033[2J\001,\"sq m./unit, row 1\",reports\n",
           "worksheet-batch: label columns (they name no cell, copied unchanged): 1 '\\u001B[2J\\u0001'\n"},
      });
}

// awk prints a line only if it is longer than the width, so the loops must print nothing and the
// expected output is just the count from grep, 3 lines that match one of the patterns.
TEST(ToolsEdges, HelpFitsTheTerminal) {
  // An empty COLUMNS stands for an unknown width; ${w:-80} gives awk the matching limit of 80. The
  // loop quotes "$B" so that a value of several words stays one item, and the unquoted $p then
  // splits it into a command.
  run_cases("help", {
                        {"--help is filled to $COLUMNS, or to 80 columns, and shows the values' rules",
                         "for p in \"$B\" \"$R\"; do for w in 60 100 ''; do COLUMNS=$w $p --help | "
                         "awk -v w=${w:-80} 'length > w { print \"too long: \" $0 }'; done; done; "
                         "$B --help | grep -c -e 'C:one character' -e 'N:INT in \\[1 - 256\\]' -e 'FORMAT:{csv,jsonl}'",
                         "3\n", ""},
                    });
}

// Each write to /dev/full fails with "No space left on device". Small output may sit in a buffer
// until the end, so the program must check the final flush as well to return 2 here.
TEST(ToolsEdges, CommandLine) {
  // In the decimal case the quoted "1,5" is one field, and 1.5 * 2 gives the 3 in the output.
  // Unquoted, 1,5,2 splits into 3 fields against a header of 2, and the extra message explains the
  // split.
  run_cases(
      "command_line",
      {
          {"--help and --version that cannot be written fail with the cause",
           "for p in \"$B\" \"$R\"; do $p --help >/dev/full; echo $?; $p --version >/dev/full; echo $?; done",
           "2\n2\n2\n2\n",
           "worksheet-batch: cannot write the output: No space left on device\n"
           "worksheet-batch: cannot write the output: No space left on device\n"
           "worksheet-replay: cannot write the output: No space left on device\n"
           "worksheet-replay: cannot write the output: No space left on device\n"},
          {"a --decimal that is the delimiter: quoted numbers read, a split one names the cause",
           "printf 'Edit3,Edit1\\n\"1,5\",2\\n' | $B --quiet --decimal , --columns Edit4; echo $?; "
           "printf 'Edit3,Edit1\\n1,5,2\\n' | $B --quiet --decimal , --columns Edit4; echo $?",
           "\"total sq m, row 1\",reports\n3,\n0\n\"total sq m, row 1\",reports\n2\n",
           "worksheet-batch: line 2: 3 fields, but the header has 2\n"
           "worksheet-batch: --decimal and the delimiter are both ',': a number's decimal separator splits its field "
           "unless the field is quoted; if the file's delimiter is another, say so (--delimiter ';')\n"},
      });
}

TEST(ToolsEdges, Replay) {
  run_cases("replay", {
                          {"a write error is an error with its cause", "printf 'dump\\n' | $R >/dev/full; echo $?",
                           "2\n", "worksheet-replay: cannot write the output: No space left on device\n"},
                          {"a folder as the script", "mkdir d; $R d; echo $?; $R <d; echo $?", "2\n2\n",
                           "worksheet-replay: cannot read d: Is a directory\n"
                           "worksheet-replay: cannot read standard input: Is a directory\n"},
                          {"a script that cannot be read says why", "$R nosuch; echo $?", "2\n",
                           "worksheet-replay: cannot read nosuch: No such file or directory\n"},
                          {"a closed pipe is quiet, with status 0",
                           "i=0; while [ $i -lt 2000 ]; do echo dump; i=$((i+1)); done >s; "
                           "{ $R s; echo $? >status; } | head -1; cat status",
                           "Edit1=\n0\n", ""},
                          {"a UTF-8 byte-order mark starts no command",
                           "printf '\\357\\273\\277set Edit9 4\\ndump\\n' | $R | grep Edit9=", "Edit9=4\n", ""},
                          {"a report's bytes are shown as text, as worksheet-batch's messages show them",
                           "printf 'set Edit10 \\377\\033x\\n' | $R",
                           "! '\\xFF\\u001Bx' is not a valid floating point value.\n", ""},
                          {"a script error names the program, its bytes shown as text",
                           "printf 'dump\\nbo\\000\\033gus\\377\\n' | $R >/dev/null; echo $?", "2\n",
                           "worksheet-replay: line 2: unknown command 'bo\\u0000\\u001Bgus\\xFF'\n"},
                      });
}

}  // namespace
