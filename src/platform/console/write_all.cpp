/*
 * After a short write, say 3 bytes of 10, loops for the other 7; an error except EINTR drops the
 * rest unreported.
 */
#include "platform/console/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace quelt::console {

void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

}  // namespace quelt::console
