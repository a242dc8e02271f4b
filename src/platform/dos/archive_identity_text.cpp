/*
 * Writes a file's device and inode numbers as decimal text joined by a colon, alone or as a
 * variable=value entry, and reads that text back, yielding nothing unless both numbers parse
 * whole.
 */
#include "platform/dos/archive_identity_text.h"

#include <charconv>
#include <cstdint>

namespace quelt::dos {
namespace {

std::optional<std::uint64_t> Decimal(std::string_view digits) {
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A value past 64 bits sets the error; "12x" stops at the x, short of the end.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string ArchiveIdentityText(const FileIdentity& file) {
  return std::to_string(file.device) + ":" + std::to_string(file.inode);
}

std::string IdentityEntry(const char* variable, const FileIdentity& file) {
  return std::string(variable) + "=" + ArchiveIdentityText(file);
}

std::optional<FileIdentity> ParseArchiveIdentityText(std::string_view text) {
  // Splitting at the first colon leaves "6:7" as the inode of "5:6:7", which Decimal refuses.
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto device = Decimal(text.substr(0, colon));
  auto inode = Decimal(text.substr(colon + 1));
  if (!device || !inode) return std::nullopt;
  return FileIdentity{*device, *inode};
}

}  // namespace quelt::dos
