// Where worksheet-batch's -o FILE writes.
//
//   - "-", or a path that is the program's standard output already
//     (/dev/stdout, /proc/self/fd/1): standard output itself;
//   - a device, a FIFO, a socket: written directly, as a shell's
//     redirection would (a folder is an error);
//   - a regular file, or a path where nothing is yet: nothing of FILE
//     changes until commit() is called, so that a run that fails leaves it
//     as it was. A file that may not be written (as a shell's redirection
//     finds: mode 0444 for anyone but root) is refused at once with
//     EACCES. The output goes to a temporary file beside it,
//     FILE.partial-XXXXXX, that commit() renames over FILE, with the mode,
//     owner and group of the file it replaces (a new file: 0666 less the
//     umask). Where renaming would not do what a redirection does, the
//     output goes to a temporary file without a name instead, that
//     commit() copies into FILE itself: a file with more than one hard
//     link (every name of it gets the output), one whose owner cannot be
//     kept (another user's file that one may write), and one in a folder
//     in which no file may be made (the temporary file is then made in
//     $TMPDIR, or /tmp).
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
  // The named temporary file being written, or "" where there is none.
  const std::string& temporary() const { return temporary_; }
  // Whether FILE stays as it was until commit().
  bool replaces() const { return !temporary_.empty() || target_fd_ >= 0; }

  // Ends a run whose output is to be kept: flushed to disk and renamed
  // over FILE, or copied into it. Returns 0, or the errno of what failed.
  int commit();

 private:
  // Throws `error` after removing the temporary file.
  [[noreturn]] void fail_removing(int error);
  // Writes to a temporary file without a name, copied into `path_` at
  // commit(); `beside`: made in FILE's folder, else in $TMPDIR.
  void copy_at_commit(bool beside);

  int fd_ = 1;
  bool own_fd_ = false;
  int target_fd_ = -1;     // FILE, opened for writing, where the output is copied in
  std::string path_;       // what the temporary file replaces
  std::string temporary_;  // "" once committed, or when there is none
};

}  // namespace output_file
