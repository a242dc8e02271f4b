#pragma once
// Whole reads and writes on a file descriptor, for every layer that meets the
// host's files and terminals. Each call goes on after an interruption (EINTR)
// and after a short transfer, so no caller writes that loop again. Each
// returns 0 or the errno that stopped it. Only read, write, pread and pwrite
// are called (and open and close for a file read by its path): safe inside
// a signal handler.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelt::io {

// Writes every byte. A write that stores nothing ends the transfer with
// ENOSPC instead of being tried for ever.
int WriteAll(int fd, const void* bytes, std::size_t length) noexcept;
inline int WriteAll(int fd, std::string_view bytes) noexcept { return WriteAll(fd, bytes.data(), bytes.size()); }
// The same at a position of the file, leaving the file offset alone.
int WriteAllAt(int fd, std::uint64_t offset, const void* bytes, std::size_t length) noexcept;

// Reads until `length` bytes are in or the end comes; `got` counts what was
// read, also when an error stops the transfer.
int ReadAll(int fd, void* buffer, std::size_t length, std::size_t& got) noexcept;
// The same at a position of the file, leaving the file offset alone.
int ReadAllAt(int fd, std::uint64_t offset, void* buffer, std::size_t length, std::size_t& got) noexcept;

// One read of what is there now, at most `capacity` bytes, repeated only
// after an interruption: for streams read piece by piece. `got` is 0 at the
// end.
int ReadSome(int fd, void* buffer, std::size_t capacity, std::size_t& got) noexcept;

// The standard input's descriptor.
inline constexpr int kStandardInput = 0;

// The first `limit` bytes from `fd` (all there are when fewer come) into
// `bytes`, replacing what was there; also what came before an error that
// stopped the reading. Read a piece at a time: a large limit costs no
// memory beyond what comes.
int ReadUpTo(int fd, std::size_t limit, std::string& bytes);
// The same from the file at `path`, opened without becoming the
// controlling terminal, not inherited by child programs.
int ReadFileUpTo(const char* path, std::size_t limit, std::string& bytes);

}  // namespace quelt::io
