// The least an append can cost, as a lean process: writes 1 KiB at the end
// of the file it is given and flushes it once. It uses nothing of the C++
// library and is linked without it to load, so that its start costs what a
// C program's does.
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char kib[1024] = {};
  int fd = ::open(argv[1], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, kib, sizeof kib) != static_cast<ssize_t>(sizeof kib) || ::fdatasync(fd) != 0) return 1;
  return ::close(fd);
}
