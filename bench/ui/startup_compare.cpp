// Side-by-side start-up of first-frame programs (brackwood_first_frame,
// bare_first_frame): runs each program once a round, in a shuffled order,
// round after round, and
// reports from the moment it started the process:
//
//   to main      until main's first line (loading, linking, static set-up)
//   to frame     until the first frame of the window was painted and flushed
//   to exit      until the process had ended (wait4 returned)
//   CPU          the process's user and system time over its whole run,
//                which other load on the machine disturbs less
//   peak RSS     the process's maximum resident set (wait4's ru_maxrss)
//
// with the median and the minimum of each over the measured rounds, and the
// ratio of the first program to the second. The programs inherit the
// environment (QT_QPA_PLATFORM, DISPLAY); the launch stamp reaches them in
// BRACKWOOD_LAUNCH_NS.
//
// and the median stamps inside the process from main's first line. The
// programs' own stderr is dropped unless --verbose.
//
//   startup_compare [--runs N] [--warmup N] [--verbose] NAME=PROGRAM ...
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Program {
  std::string name;
  std::string path;
  std::string holds;  // the window's name and contents as the program wrote them
  std::vector<double> to_main_ms, to_frame_ms, to_exit_ms, cpu_ms, rss_kb;
  // In the process, from main's first line.
  std::vector<double> application_ms, shown_ms, paint_ms, frame_ms;
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "startup_compare: %s\n", message.c_str());
  std::exit(2);
}

// One run: starts the program, reads its first-frame line, waits for it.
void run_once(Program& program, bool keep, bool verbose) {
  int out[2];
  if (pipe(out) != 0) fail("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  if (!verbose) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "BRACKWOOD_LAUNCH_NS=", 20) != 0) env_strings.emplace_back(*e);
  }
  env_strings.emplace_back();  // the launch stamp, set last
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  char* argv[] = {program.path.data(), nullptr};

  const std::int64_t launch = monotonic_ns();
  env_strings.back() = "BRACKWOOD_LAUNCH_NS=" + std::to_string(launch);
  envp[envp.size() - 2] = env_strings.back().data();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) fail(program.path + ": " + std::strerror(spawned));

  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) fail("wait4 failed");
  const std::int64_t exited = monotonic_ns();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(program.name + " did not exit cleanly");

  const auto line = output.find("first-frame ");
  if (line == std::string::npos) fail(program.name + " wrote no first-frame line");
  std::map<std::string, std::string> fields;
  const std::string text = output.substr(line, output.find('\n', line) - line);
  if (const auto window = text.find(" window="); window != std::string::npos) program.holds = text.substr(window + 8);
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const auto eq = word.find('=');
    if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  const auto stamp = [&](const char* key) {
    const auto it = fields.find(key);
    if (it == fields.end()) fail(program.name + ": no " + key);
    return std::strtoll(it->second.c_str(), nullptr, 10);
  };
  if (stamp("launch") != launch) fail(program.name + " did not see its launch stamp");
  if (!keep) return;
  program.to_main_ms.push_back(static_cast<double>(stamp("main") - launch) / 1e6);
  program.to_frame_ms.push_back(static_cast<double>(stamp("frame") - launch) / 1e6);
  program.to_exit_ms.push_back(static_cast<double>(exited - launch) / 1e6);
  program.rss_kb.push_back(static_cast<double>(usage.ru_maxrss));
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  program.cpu_ms.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
  const auto from_main = [&](const char* key) { return static_cast<double>(stamp(key) - stamp("main")) / 1e6; };
  program.application_ms.push_back(from_main("application"));
  program.shown_ms.push_back(from_main("shown"));
  program.paint_ms.push_back(from_main("paint"));
  program.frame_ms.push_back(from_main("frame"));
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char* argv[]) {
  int runs = 30;
  int warmup = 3;
  bool verbose = false;
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--warmup" && i + 1 < argc) {
      warmup = std::atoi(argv[++i]);
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (const auto eq = arg.find('='); eq != std::string::npos && eq > 0) {
      Program program;
      program.name = arg.substr(0, eq);
      program.path = arg.substr(eq + 1);
      programs.push_back(std::move(program));
    } else {
      fail("usage: startup_compare [--runs N] [--warmup N] [--verbose] NAME=PROGRAM NAME=PROGRAM ...");
    }
  }
  if (programs.empty() || runs < 1 || warmup < 0) fail("nothing to run");

  // Round after round, each program once, so that drift of the machine
  // falls on all of them alike. The order within a round is shuffled: in a
  // fixed order, a disturbance that comes back every round or two (a
  // periodic task of the host) would fall on the same program every time.
  std::mt19937 shuffle(20261216);
  std::vector<Program*> order;
  for (Program& program : programs) order.push_back(&program);
  for (int round = 0; round < warmup + runs; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (Program* program : order) run_once(*program, round >= warmup, verbose);
  }

  const char* platform = std::getenv("QT_QPA_PLATFORM");
  std::printf("platform %s, %d runs each after %d warm-up, median (min)\n", platform ? platform : "(default)", runs,
              warmup);
  std::printf("%-12s %20s %20s %20s %20s %18s\n", "program", "to main ms", "to frame ms", "to exit ms", "CPU ms",
              "peak RSS kB");
  for (const Program& p : programs) {
    std::printf("%-12s %11.2f (%6.2f) %11.2f (%6.2f) %11.2f (%6.2f) %11.2f (%6.2f) %9.0f (%6.0f)\n", p.name.c_str(),
                median(p.to_main_ms), minimum(p.to_main_ms), median(p.to_frame_ms), minimum(p.to_frame_ms),
                median(p.to_exit_ms), minimum(p.to_exit_ms), median(p.cpu_ms), minimum(p.cpu_ms), median(p.rss_kb),
                minimum(p.rss_kb));
  }
  for (const Program& p : programs) std::printf("%-12s window %s\n", p.name.c_str(), p.holds.c_str());
  std::printf("in the process, from main's first line, median ms:\n");
  std::printf("%-12s %12s %12s %12s %12s\n", "program", "application", "shown", "first paint", "frame done");
  for (const Program& p : programs) {
    std::printf("%-12s %12.2f %12.2f %12.2f %12.2f\n", p.name.c_str(), median(p.application_ms), median(p.shown_ms),
                median(p.paint_ms), median(p.frame_ms));
  }
  if (programs.size() >= 2) {
    const Program& a = programs[0];
    const Program& b = programs[1];
    std::printf("ratio %s/%s of medians: to frame %.3f, to exit %.3f, CPU %.3f, peak RSS %.3f\n", a.name.c_str(),
                b.name.c_str(), median(a.to_frame_ms) / median(b.to_frame_ms),
                median(a.to_exit_ms) / median(b.to_exit_ms), median(a.cpu_ms) / median(b.cpu_ms),
                median(a.rss_kb) / median(b.rss_kb));
  }
  return 0;
}
