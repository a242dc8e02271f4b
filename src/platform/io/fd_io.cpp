/*
 * Moves bytes through file descriptors, repeating interrupted calls and returning 0 or an errno
 * value. The whole transfers share one loop that carries on after a short count. ReadSome instead
 * stops at the first read that succeeds, and the two string readers build on it to collect a file
 * up to a limit.
 */
#include "platform/io/fd_io.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/io/unique_fd.h"

namespace quelt::io {

namespace {

// One loop for the four whole transfers: `step` moves at most `left` bytes
// at `done` bytes in and returns what read(2) or write(2) would.
template <typename Step>
int Transfer(std::size_t length, std::size_t& done, bool zero_is_full_disk, Step step) noexcept {
  done = 0;
  while (done < length) {
    // A short count is no error: if 6 of 10 bytes went, the next step gets (6, 4).
    const ssize_t n = step(done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this a write that keeps returning 0 would loop forever. A reader gets success with
    // `done` below `length`.
    if (n == 0) return zero_is_full_disk ? ENOSPC : 0;  // reading: the end of the file
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int WriteAll(int fd, const void* bytes, std::size_t length) noexcept {
  const char* p = static_cast<const char*>(bytes);
  std::size_t done = 0;
  return Transfer(length, done, true, [&](std::size_t at, std::size_t left) { return ::write(fd, p + at, left); });
}

int WriteAllAt(int fd, std::uint64_t offset, const void* bytes, std::size_t length) noexcept {
  const char* p = static_cast<const char*>(bytes);
  std::size_t done = 0;
  return Transfer(length, done, true, [&](std::size_t at, std::size_t left) {
    return ::pwrite(fd, p + at, left, static_cast<off_t>(offset + at));
  });
}

// `got` is the loop's own counter, so even after an error it tells how many bytes arrived.
int ReadAll(int fd, void* buffer, std::size_t length, std::size_t& got) noexcept {
  char* p = static_cast<char*>(buffer);
  return Transfer(length, got, false, [&](std::size_t at, std::size_t left) { return ::read(fd, p + at, left); });
}

int ReadAllAt(int fd, std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got) noexcept {
  char* p = static_cast<char*>(buffer);
  return Transfer(length, got, false, [&](std::size_t at, std::size_t left) {
    return ::pread(fd, p + at, left, static_cast<off_t>(offset + at));
  });
}

int ReadSome(int fd, void* buffer, std::size_t capacity, std::size_t& got) noexcept {
  got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, capacity);
    // 0 also counts as success; ReadUpTo takes it as the end.
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int ReadUpTo(int fd, std::size_t limit, std::string& bytes) {
  bytes.clear();
  char buffer[4096];
  while (bytes.size() < limit) {
    std::size_t got = 0;
    // Never asks past the limit: with 5000, full reads are 4096, then 904. On an error `bytes`
    // keeps what came before.
    if (const int error = ReadSome(fd, buffer, std::min(sizeof buffer, limit - bytes.size()), got)) return error;
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return 0;
}

int ReadFileUpTo(const char* path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  const UniqueFd fd(::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return errno;
  return ReadUpTo(fd.get(), limit, bytes);
}

}  // namespace quelt::io
