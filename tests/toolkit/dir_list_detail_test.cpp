// The detail line of the directory list, for files, directories and stamps
// at the edges of the clock and the calendar.
#include "toolkit/dir_list_detail.h"

#include <gtest/gtest.h>

namespace quelt::toolkit {
namespace {

namespace attr = entry_attr;

// Packs calendar and clock values into 16-bit DOS stamps, puts them into directory entries and
// compares the text DetailLine makes of each entry with a full expected line. One parameterized
// test runs all the cases, and each case carries its own entry and text. In a date the years since
// 1980 start at bit 9, the month at bit 5 and the day at bit 0, so 2107 gives 127, the last year
// that fits.
constexpr std::uint16_t Date(int year, int month, int day) {
  return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// The low five bits, where DOS keeps the seconds, stay 0: Time(21, 7) is 21 * 2048 + 7 * 32 =
// 43232.
constexpr std::uint16_t Time(int hour, int minute) { return static_cast<std::uint16_t>(hour << 11 | minute << 5); }

struct DetailCase {
  const char* name;
  DirectoryEntry entry;
  // Compared whole, so blanks count: an entry with no attribute letters still ends in four blank
  // columns.
  std::string expected;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.name; }
};

class DirListDetailTest : public ::testing::TestWithParam<DetailCase> {};

TEST_P(DirListDetailTest, Formats) { EXPECT_EQ(DetailLine(GetParam().entry), GetParam().expected); }

// Sizes and <DIR> end at column 20. The twelve-digit size starts at column 13 as an eight-digit
// one does, and pushes the date four columns to the right.
INSTANTIATE_TEST_SUITE_P(
    Lines, DirListDetailTest,
    ::testing::Values(
        DetailCase{"FileInTheEvening",
                   {"TEST.ZIP", attr::kArchive, Date(2024, 1, 5), Time(21, 7), 12345},
                   "TEST.ZIP       12345 Jan 05,2024  9:07p    A"},
        DetailCase{"DirectoryShowsDirInsteadOfItsSize",
                   {"SRC", attr::kDirectory, Date(1999, 12, 31), Time(10, 30), 4096},
                   "SRC            <DIR> Dec 31,1999 10:30a     "},
        DetailCase{"MidnightIsTwelveA",
                   {"A.ZIP", 0, Date(1980, 2, 29), Time(0, 0), 0},
                   "A.ZIP              0 Feb 29,1980 12:00a     "},
        DetailCase{"NoonIsTwelveP",
                   {"B.ZIP", 0, Date(2107, 6, 1), Time(12, 59), 1},
                   "B.ZIP              1 Jun 01,2107 12:59p     "},
        DetailCase{"EveryAttributeLetterInItsColumn",
                   {"ALL.ZIP", attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kArchive, Date(2000, 3, 9),
                    Time(13, 5), 99999999},
                   "ALL.ZIP     99999999 Mar 09,2000  1:05p RHSA"},
        DetailCase{"HiddenAloneLeavesTheOtherColumnsBlank",
                   {"H.ZIP", attr::kHidden, Date(2000, 3, 9), Time(13, 5), 7},
                   "H.ZIP              7 Mar 09,2000  1:05p  H  "},
        // A size wider than its column is shown whole, never cut.
        DetailCase{"HugeSizeIsShownWhole",
                   {"BIG.ZIP", 0, Date(2020, 7, 4), Time(6, 0), 123456789012},
                   "BIG.ZIP     123456789012 Jul 04,2020  6:00a     "},
        DetailCase{"DamagedMonthShowsBlanks", {"X.ZIP", 0, 0, 0, 5}, "X.ZIP              5     00,1980 12:00a     "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelt::toolkit
