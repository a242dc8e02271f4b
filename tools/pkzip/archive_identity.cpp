/*
 * Hands the text to the shared parser and copies its two numbers, or returns nothing.
 */
#include "pkzip/archive_identity.h"

namespace quelt::pkzip {

std::optional<ArchiveIdentity> ParseArchiveIdentity(std::string_view text) {
  auto file = dos::ParseArchiveIdentityText(text);
  if (!file) return std::nullopt;
  return ArchiveIdentity{file->device, file->inode};
}

}  // namespace quelt::pkzip
