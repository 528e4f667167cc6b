// Stream buffers on POSIX file descriptors for worksheet-batch, so that the
// program knows why a read or a write failed (errno) and how far through a
// regular file it is.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace fdio {

// Opens the input file `path` for reading, as both programs take their
// input: "-" is standard input (0); a folder fails with EISDIR, whether
// named or on standard input. Returns the descriptor, or -1 with errno.
int open_input(const std::string& path);

// Reads a descriptor. A failed read throws std::system_error with its errno
// (an interrupted read is retried), which error() keeps: an istream that
// catches the throw knows only that something failed. For a regular file in_avail() counts
// the bytes still to read, so a reader knows more is waiting without
// asking; for a pipe or terminal it counts only what is buffered.
class Input : public std::streambuf {
 public:
  explicit Input(int fd, std::size_t buffer = 1 << 20);

  bool regular() const { return regular_; }
  long long size() const { return size_; }  // of a regular file
  long long consumed() const;               // bytes taken by the reader
  int error() const { return error_; }      // errno of a failed read (0: none)
  // The bytes read and not yet taken.
  std::string_view buffered() const { return {gptr(), static_cast<std::size_t>(egptr() - gptr())}; }

 protected:
  int_type underflow() override;
  std::streamsize showmanyc() override;

 private:
  int fd_;
  std::vector<char> buffer_;
  bool regular_ = false;
  long long size_ = 0;
  long long read_ = 0;  // bytes read from the descriptor
  int error_ = 0;
};

// Writes a descriptor through a buffer. The first failed write is kept:
// error() is its errno (0: none), and nothing more is written after it.
class Output : public std::streambuf {
 public:
  explicit Output(int fd, std::size_t buffer = 1 << 16);
  ~Output() override;

  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  bool write_all(const char* data, std::size_t count);
  bool flush_buffer();

  int fd_;
  std::vector<char> buffer_;
  int error_ = 0;
};

}  // namespace fdio
