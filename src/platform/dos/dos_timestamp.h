#pragma once
// Date and time packed as DOS keeps them in directory entries and ZIP
// headers: date (year - 1980) << 9 | month << 5 | day, time hour << 11 |
// minute << 5 | second / 2. Times before 1980 become 1 January 1980 and
// times after 2107 the last DOS instant.
#include <cstdint>
#include <ctime>

namespace quelt::dos {

struct DosTimestamp {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};

// Of a broken-down local time.
DosTimestamp PackTimestamp(const std::tm& local);
// Of a host time, taken as local time.
DosTimestamp PackTimestamp(std::time_t t);

}  // namespace quelt::dos
