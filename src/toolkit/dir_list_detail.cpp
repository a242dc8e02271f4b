/*
 * Builds one text row for a directory entry by joining fixed-width fields, so rows for successive
 * entries line up in columns. The helpers unpack the date and time bit fields and pad short text,
 * and DetailLine appends their results in display order. Padding never cuts, so a size wider than
 * its column pushes the rest of the row to the right.
 */
#include "toolkit/dir_list_detail.h"

#include <array>
#include <cstdio>

namespace quelt::toolkit {

namespace {

std::string PadRight(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string PadLeft(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// "Jan 05,2024"; a month outside 1..12 (a damaged stamp) shows as blanks.
std::string DateText(std::uint16_t date) {
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Bits 5 to 8 hold the month: 0x5825 gives month 1, day 5 and 44 years after 1980, shown as "Jan
  // 05,2024".
  int month = (date >> 5) & 0x0F;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s %02d,%04d", month >= 1 && month <= 12 ? kMonths[month - 1] : "   ", date & 0x1F,
                1980 + (date >> 9));
  return buf;
}

// " 9:07p", "12:00a" for midnight, "12:30p" for half past noon.
std::string TimeText(std::uint16_t time) {
  int hour = (time >> 11) & 0x1F;
  int minute = (time >> 5) & 0x3F;
  // Hours 0 and 12 both leave remainder 0 and must show as 12; hour 21 shows as 9.
  int shown = hour % 12 == 0 ? 12 : hour % 12;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d:%02d%c", shown, minute, hour < 12 ? 'a' : 'p');
  return buf;
}

}  // namespace

std::string DetailLine(const DirectoryEntry& e) {
  std::string line = PadRight(e.name.str(), 12);
  line += PadLeft(e.is_directory() ? "<DIR>" : std::to_string(e.size), 8);
  line += ' ';
  line += DateText(e.date);
  line += ' ';
  line += TimeText(e.time);
  line += ' ';
  line += (e.attr & entry_attr::kReadOnly) ? 'R' : ' ';
  line += (e.attr & entry_attr::kHidden) ? 'H' : ' ';
  line += (e.attr & entry_attr::kSystem) ? 'S' : ' ';
  line += (e.attr & entry_attr::kArchive) ? 'A' : ' ';
  return line;
}

}  // namespace quelt::toolkit
