#pragma once
// The temporary files of the saves under way, kept where a signal handler
// can reach them: a program ended by a signal in the middle of a save leaves
// no temporary file in the user's directory. The old file is never touched
// here; it stays as it was until the finished temporary is renamed over it.
#include <cstddef>

namespace quelt::unfinished_saves {

inline constexpr std::size_t kSlots = 4;
inline constexpr std::size_t kPathBytes = 4096;

// Takes a slot and copies the NUL-terminated template into it; the returned
// buffer is then filled in place by mkostemp, so that the name is on record
// before the file exists. Nothing when every slot is taken (the save goes
// on without the record).
char* Begin(const char* path_template);
// The save is over (renamed or removed): the slot is free again.
void End(const char* buffer);
// Removes the temporary file of every save under way. Only unlink(): safe
// inside a signal handler.
void RemoveAll() noexcept;
// How many saves are under way, for tests.
std::size_t Count();

}  // namespace quelt::unfinished_saves
