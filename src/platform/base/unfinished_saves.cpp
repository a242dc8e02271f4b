/*
 * Keeps a fixed table of path buffers: Begin claims one, End frees it, and RemoveAll unlinks the
 * paths of those in use.
 */
#include "platform/base/unfinished_saves.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace quelt::unfinished_saves {

namespace {

struct Slot {
  char path[kPathBytes];
  volatile sig_atomic_t used;
};

Slot g_slots[kSlots];

}  // namespace

char* Begin(const char* path_template) {
  // The NUL needs a byte too, so 4095 characters is the longest template accepted.
  if (std::strlen(path_template) >= kPathBytes) return nullptr;
  for (Slot& s : g_slots) {
    if (s.used) continue;
    std::strcpy(s.path, path_template);
    s.used = 1;
    return s.path;
  }
  return nullptr;
}

// Compares addresses, not text: pass the pointer Begin returned.
void End(const char* buffer) {
  for (Slot& s : g_slots)
    if (s.path == buffer) s.used = 0;
}

void RemoveAll() noexcept {
  for (Slot& s : g_slots)
    if (s.used) ::unlink(s.path);
}

std::size_t Count() {
  std::size_t n = 0;
  for (const Slot& s : g_slots) n += s.used ? 1 : 0;
  return n;
}

}  // namespace quelt::unfinished_saves
