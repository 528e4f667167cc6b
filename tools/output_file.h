// Where worksheet-batch's -o FILE writes.
//
//   - "-", or a path that is the program's standard output already
//     (/dev/stdout, /proc/self/fd/1): standard output itself;
//   - a device, a FIFO, a socket: written directly, as a shell's
//     redirection would (a folder is an error);
//   - a regular file, or a path where nothing is yet: written to a
//     temporary file beside it, FILE.partial-XXXXXX, that replaces FILE
//     only when commit() is called, with the mode, owner and group of the
//     file it replaces (a new file: 0666 less the umask). Where the owner
//     cannot be kept (another user's file that one may write), the file is
//     written in place instead, as a redirection would.
// A symbolic link is followed to its target, so that the link stays and
// the file it names is written.
#pragma once

#include <string>

namespace output_file {

class Target {
 public:
  // Opens `path`; throws std::system_error with the cause.
  explicit Target(const std::string& path);
  ~Target();  // removes a temporary file not committed
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  int fd() const { return fd_; }
  // The temporary file being written, or "" where FILE is written directly.
  const std::string& temporary() const { return temporary_; }

  // Ends a run whose output is to be kept: flushed to disk and renamed
  // over FILE. Returns 0, or the errno of what failed.
  int commit();

 private:
  // Throws `error` after removing the temporary file.
  [[noreturn]] void fail_removing(int error);

  int fd_ = 1;
  bool own_fd_ = false;
  std::string path_;       // what the temporary file replaces
  std::string temporary_;  // "" once committed, or when there is none
};

}  // namespace output_file
