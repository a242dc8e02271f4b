/*
 * Clamps a local time to the years 1980 to 2107, which the seven-bit year field can hold, then
 * packs it by shifts; the time_t form converts and delegates.
 */
#include "platform/dos/dos_timestamp.h"

#include <algorithm>

namespace quelt::dos {

namespace {
constexpr DosTimestamp kFirst{(0 << 9) | (1 << 5) | 1, 0};
constexpr DosTimestamp kLast{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
}  // namespace

DosTimestamp PackTimestamp(const std::tm& local) {
  int year = local.tm_year + 1900;
  if (year < 1980) return kFirst;
  if (year > 2107) return kLast;
  int second = std::min(local.tm_sec, 59);  // a leap second still fits the two-second field
  // tm_mon counts from 0, hence the + 1. 5 March 2024, 14:30:45 gives date 22528 + 96 + 5 = 22629
  // and time 28672 + 960 + 22 = 29654.
  return DosTimestamp{static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday),
                      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (second / 2))};
}

DosTimestamp PackTimestamp(std::time_t t) {
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return kFirst;
  return PackTimestamp(local);
}

}  // namespace quelt::dos
