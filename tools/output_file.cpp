#include "tools/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace output_file {

namespace {

[[noreturn]] void fail(int error) { throw std::system_error(error, std::generic_category()); }

// The path a chain of symbolic links ends at, whether or not anything is
// there; `path` itself when it is no link.
std::string link_target(std::string path) {
  for (int hops = 0;; ++hops) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    if (hops == 40) fail(ELOOP);
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    if (n < 0) fail(errno);
    std::string next(buffer.data(), static_cast<std::size_t>(n));
    if (!next.starts_with('/')) {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    }
    path = std::move(next);
  }
}

int open_in_place(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail(errno);
  return fd;
}

}  // namespace

Target::Target(const std::string& path) {
  if (path == "-") return;
  struct stat status {};
  const bool exists = stat(path.c_str(), &status) == 0;
  struct stat out {};
  if (exists && fstat(1, &out) == 0 && out.st_dev == status.st_dev && out.st_ino == status.st_ino) return;
  if (exists && !S_ISREG(status.st_mode)) {
    // A folder fails here with EISDIR.
    fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) fail(errno);
    own_fd_ = true;
    return;
  }
  path_ = link_target(path);
  std::string temporary = path_ + ".partial-XXXXXX";
  fd_ = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd_ < 0) {
    // A folder in which no file may be made, holding a file that may be
    // written.
    if (!exists) fail(errno);
    fd_ = open_in_place(path_);
    own_fd_ = true;
    return;
  }
  own_fd_ = true;
  temporary_ = temporary;
  if (!exists) {
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd_, 0666 & ~mask) != 0) fail_removing(errno);
    return;
  }
  // Owner first: a change of owner clears set-user-ID bits.
  if ((status.st_uid != geteuid() || status.st_gid != getegid()) &&
      fchown(fd_, status.st_uid, status.st_gid) != 0) {
    unlink(temporary_.c_str());
    temporary_.clear();
    close(fd_);
    fd_ = open_in_place(path_);
    return;
  }
  if (fchmod(fd_, status.st_mode & 07777) != 0) fail_removing(errno);
}

void Target::fail_removing(int error) {
  unlink(temporary_.c_str());
  close(fd_);
  fail(error);
}

Target::~Target() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
  if (own_fd_) close(fd_);
}

int Target::commit() {
  if (!own_fd_) return 0;
  if (!temporary_.empty()) {
    if (fsync(fd_) != 0) return errno;
    if (rename(temporary_.c_str(), path_.c_str()) != 0) return errno;
    temporary_.clear();
  }
  own_fd_ = false;
  return close(fd_) == 0 ? 0 : errno;
}

}  // namespace output_file
