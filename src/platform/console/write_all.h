#pragma once
// Writes every byte to a file descriptor, going on after interruptions. Only
// write(2) is called, so signal handlers may use it too.
#include <cstddef>
#include <string_view>

namespace quelt::console {

void WriteAll(int fd, const char* bytes, std::size_t length);
inline void WriteAll(int fd, std::string_view bytes) { WriteAll(fd, bytes.data(), bytes.size()); }

}  // namespace quelt::console
