#pragma once
// Attribute bits of a directory entry, numbered as DOS numbers them: the DOS
// services report them and the toolkit's directory list shows them.
#include <cstdint>

namespace quelt::file_attr {

inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolumeLabel = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
inline constexpr std::uint8_t kAll = 0x3F;

}  // namespace quelt::file_attr
