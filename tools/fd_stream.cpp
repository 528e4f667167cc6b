/*
 * Opens an input and moves bytes between descriptors and stream buffers with plain read and write
 * calls. Input refills its buffer in underflow() and counts what it has read, from which
 * consumed() and showmanyc() work out the position. Output collects bytes until flush_buffer()
 * passes them to write_all(), where the first error stops all later writing. Neither class closes
 * its descriptor.
 */
#include "tools/fd_stream.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fdio {

int open_input(const std::string& path) {
  const int fd = path == "-" ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd >= 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    if (fd != 0) close(fd);
    // Set after close(), which may change errno itself.
    errno = EISDIR;
    return -1;
  }
  return fd;
}

Input::Input(int fd, std::size_t buffer) : fd_(fd), buffer_(buffer) {
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    regular_ = true;
    size_ = static_cast<long long>(status.st_size);
    // Reading may start further in (a descriptor handed on by a shell).
    const off_t at = lseek(fd, 0, SEEK_CUR);
    // read_ counts from 0, so size_ must count from the same place: a file of 1000 bytes entered
    // at 100 has a size_ of 900.
    if (at > 0) size_ -= static_cast<long long>(at);
  }
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

long long Input::consumed() const { return read_ - static_cast<long long>(egptr() - gptr()); }

Input::int_type Input::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      read_ += n;
      setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
      return traits_type::to_int_type(*gptr());
    }
    if (n == 0) return traits_type::eof();
    if (errno != EINTR) {
      error_ = errno;
      throw std::system_error(errno, std::generic_category());
    }
  }
}

std::streamsize Input::showmanyc() {
  if (!regular_) return 0;
  // in_avail() asks this only when the get area is empty, so the difference is what the descriptor
  // still has. A file that grew while being read gives 0, not a negative count.
  const long long left = size_ - read_;
  return left > 0 ? static_cast<std::streamsize>(left) : 0;
}

Output::Output(int fd, std::size_t buffer) : fd_(fd), buffer_(buffer) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// A failure here can no longer be seen through error(), so flush first where the outcome matters.
Output::~Output() { flush_buffer(); }

bool Output::write_all(const char* data, std::size_t count) {
  while (count > 0 && error_ == 0) {
    const ssize_t n = ::write(fd_, data, count);
    if (n >= 0) {
      // write() may take only part of the bytes; the loop goes on with the rest.
      data += n;
      count -= static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      error_ = errno;
    }
  }
  return error_ == 0;
}

bool Output::flush_buffer() {
  const bool written = write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The buffer is emptied after a failed write too, and its bytes are dropped.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written;
}

Output::int_type Output::overflow(int_type c) {
  if (!flush_buffer()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

std::streamsize Output::xsputn(const char* data, std::streamsize count) {
  if (error_ != 0) return 0;
  const auto n = static_cast<std::size_t>(count);
  if (n <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, n);
    pbump(static_cast<int>(n));
    return count;
  }
  if (!flush_buffer()) return 0;
  // What was buffered has gone out first, so the order holds. A piece as large as the buffer is
  // written directly, without a copy.
  if (n >= buffer_.size()) return write_all(data, n) ? count : 0;
  std::memcpy(pptr(), data, n);
  pbump(static_cast<int>(n));
  return count;
}

int Output::sync() { return flush_buffer() ? 0 : -1; }

}  // namespace fdio
