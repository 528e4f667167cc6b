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

// A temporary file without a name in `folder`, open for reading and
// writing, or -1 with errno.
int unnamed_file(const std::string& folder) {
#ifdef O_TMPFILE
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
#endif
  std::string name = folder + "/.partial-XXXXXX";
  const int made = mkostemp(name.data(), O_CLOEXEC);
  if (made >= 0) unlink(name.c_str());
  return made;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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
  // As a redirection checks it: a file that may not be written is refused.
  if (exists && faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
  // Another name of the file would keep the old text after a rename.
  if (exists && status.st_nlink > 1) {
    copy_at_commit(true);
    return;
  }
  std::string temporary = path_ + ".partial-XXXXXX";
  fd_ = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd_ < 0) {
    // A folder in which no file may be made, holding a file that may be
    // written.
    if (!exists) fail(errno);
    copy_at_commit(false);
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
  if ((status.st_uid != geteuid() || status.st_gid != getegid()) && fchown(fd_, status.st_uid, status.st_gid) != 0) {
    unlink(temporary_.c_str());
    temporary_.clear();
    close(fd_);
    own_fd_ = false;
    fd_ = 1;
    copy_at_commit(true);
    return;
  }
  if (fchmod(fd_, status.st_mode & 07777) != 0) fail_removing(errno);
}

void Target::copy_at_commit(bool beside) {
  target_fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (target_fd_ < 0) fail(errno);
  const char* tmpdir = std::getenv("TMPDIR");
  fd_ = unnamed_file(beside ? folder_of(path_) : tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp");
  if (fd_ < 0) {
    const int error = errno;
    close(target_fd_);
    target_fd_ = -1;
    fd_ = 1;
    fail(error);
  }
  own_fd_ = true;
}

void Target::fail_removing(int error) {
  unlink(temporary_.c_str());
  close(fd_);
  fail(error);
}

Target::~Target() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
  if (own_fd_) close(fd_);
  if (target_fd_ >= 0) close(target_fd_);
}

int Target::commit() {
  if (!own_fd_) return 0;
  if (target_fd_ >= 0) {
    // Copied into FILE, which keeps its inode, links, owner and mode.
    if (lseek(fd_, 0, SEEK_SET) != 0 || ftruncate(target_fd_, 0) != 0) return errno;
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) break;
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = write(target_fd_, buffer.data() + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno;
        done += w;
      }
    }
    if (fsync(target_fd_) != 0) return errno;
    const int target = target_fd_;
    target_fd_ = -1;
    if (close(target) != 0) return errno;
  } else if (!temporary_.empty()) {
    if (fsync(fd_) != 0) return errno;
    if (rename(temporary_.c_str(), path_.c_str()) != 0) return errno;
    temporary_.clear();
  }
  own_fd_ = false;
  return close(fd_) == 0 ? 0 : errno;
}

}  // namespace output_file
