// 8.3 names and ~N aliases of host names.
#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace quelt::dos {
namespace {

// Checks the 8.3 names and ~N aliases that ShortNames gives to the host names of one directory.
// ShortNames takes the names in byte order and answers with a list of the same length and order,
// so the tests sort before calling it. A table fixes single rules, larger generated lists check
// uniqueness and numbering, and NamesByProbing serves as a slow second implementation to compare
// with. IsValidShortName is checked on its own at the end.
struct NamesCase {
  const char* what;
  std::vector<std::string> host;                // any order; sorted before naming
  std::map<std::string, std::string> expected;  // host name -> DOS name
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.what; }
};

class ShortNamesTable : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ShortNamesTable, NamesEachHostName) {
  auto host = GetParam().host;
  // Numbers are handed out in this order: "program data" sorts before "program files" and so gets
  // PROGRA~1.
  std::sort(host.begin(), host.end());
  auto dos = ShortNames(host);
  // The loop below indexes both lists by host position, so a length mismatch has to end the test
  // here.
  ASSERT_EQ(dos.size(), host.size());
  for (std::size_t i = 0; i < host.size(); ++i) {
    auto it = GetParam().expected.find(host[i]);
    // A case may leave names out of its map; the one with ten long names states just the ninth and
    // tenth.
    if (it != GetParam().expected.end()) {
      EXPECT_EQ(dos[i], it->second) << host[i];
    }
  }
}

// Test names may hold only letters, digits and underscores, so the cases are numbered and the
// readable text is left to PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Names, ShortNamesTable,
    ::testing::Values(
        NamesCase{"valid 8.3 upper-cased",
                  {"readme.zip", "A", "x.y", "FILE_ID.DIZ"},
                  {{"readme.zip", "README.ZIP"}, {"A", "A"}, {"x.y", "X.Y"}, {"FILE_ID.DIZ", "FILE_ID.DIZ"}}},
        NamesCase{"long name with blanks", {"My Archive 2024.zip"}, {{"My Archive 2024.zip", "MYARCH~1.ZIP"}}},
        NamesCase{"case twins: the bytewise first keeps the name",
                  {"readme.zip", "README.ZIP", "Readme.zip"},
                  {{"README.ZIP", "README.ZIP"}, {"Readme.zip", "README~1.ZIP"}, {"readme.zip", "README~2.ZIP"}}},
        NamesCase{"collisions numbered in bytewise order",
                  {"program files", "program data", "programming"},
                  {{"program data", "PROGRA~1"}, {"program files", "PROGRA~2"}, {"programming", "PROGRA~3"}}},
        NamesCase{"an existing alias-like name is skipped",
                  {"MYARCH~1.ZIP", "my archive.zip"},
                  {{"MYARCH~1.ZIP", "MYARCH~1.ZIP"}, {"my archive.zip", "MYARCH~2.ZIP"}}},
        NamesCase{"an alias-like name with a leading zero is another name",
                  {"ABCDE~01.ZIP", "abcde.zipx"},
                  {{"ABCDE~01.ZIP", "ABCDE~01.ZIP"}, {"abcde.zipx", "ABCDE~1.ZIP"}}},
        NamesCase{"last extension only, cut to three",
                  {"backup.tar.gz", "page.html"},
                  {{"backup.tar.gz", "BACKUP~1.GZ"}, {"page.html", "PAGE~1.HTM"}}},
        NamesCase{"leading dot, trailing dot, dots only",
                  {".bashrc", "notes.", "..."},
                  {{".bashrc", "BASHRC~1"}, {"notes.", "NOTES~1"}, {"...", "_~1"}}},
        NamesCase{"characters outside the set become _",
                  {"a+b=c.txt", "x[1].c"},
                  {{"a+b=c.txt", "A_B_C~1.TXT"}, {"x[1].c", "X_1_~1.C"}}},
        NamesCase{"a UTF-8 character becomes one _",
                  {"caf\xc3\xa9.txt", "\xe2\x82\xac"},
                  {{"caf\xc3\xa9.txt", "CAF_~1.TXT"}, {"\xe2\x82\xac", "_~1"}}},
        NamesCase{"ten and more shorten the base",
                  {"aaaaaaaa1", "aaaaaaaa2", "aaaaaaaa3", "aaaaaaaa4", "aaaaaaaa5", "aaaaaaaa6", "aaaaaaaa7",
                   "aaaaaaaa8", "aaaaaaaa9", "aaaaaaaaa"},
                  {{"aaaaaaaa9", "AAAAAA~9"}, {"aaaaaaaaa", "AAAAA~10"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ShortNames, NoNameHoldsABlankAndAllAreUniqueValid83) {
  std::vector<std::string> host;
  // "f1.txt" and "F1.TXT" are case twins competing for F1.TXT, while "with space" comes in seven
  // forms repeated over and over.
  for (int i = 0; i < 300; ++i) {
    host.push_back("long file name " + std::to_string(i) + ".txt");
    host.push_back("f" + std::to_string(i) + ".txt");
    host.push_back("F" + std::to_string(i) + ".TXT");
    host.push_back("with space" + std::to_string(i % 7));
  }
  std::sort(host.begin(), host.end());
  // unique drops equal neighbours only, so it relies on the sort. A directory can't hold the same
  // name twice, and neither may the list.
  host.erase(std::unique(host.begin(), host.end()), host.end());
  auto dos = ShortNames(host);
  std::set<std::string> seen;
  for (const auto& d : dos) {
    EXPECT_TRUE(IsValidShortName(d)) << d;
    EXPECT_EQ(d.find(' '), std::string::npos) << d;
    EXPECT_TRUE(seen.insert(d).second) << "twice: " << d;
  }
}

TEST(ShortNames, StayTheSameWhenNothingChangesAndFollowByteOrder) {
  std::vector<std::string> host{"Second long name.txt", "first long name.txt", "Zed long name.txt"};
  std::sort(host.begin(), host.end());
  EXPECT_EQ(ShortNames(host), ShortNames(host));
  // "Second" < "Zed" < "first" bytewise: capitals come first.
  EXPECT_EQ(ShortNames(host), (std::vector<std::string>{"SECOND~1.TXT", "ZEDLON~1.TXT", "FIRSTL~1.TXT"}));
}

// Naming by the plain rule: every alias probed from its base's next number
// until one is free. Slow where many names share a prefix, but plainly right.
std::vector<std::string> NamesByProbing(const std::vector<std::string>& sorted) {
  // An empty string marks a name still waiting for its alias; no valid short name is empty.
  std::vector<std::string> names(sorted.size());
  std::set<std::string> taken;
  // Names that are 8.3 once capitalized are placed before any alias is made, so an alias can't
  // take a name that a real file holds. Of case twins the bytewise first wins the insert, and the
  // others stay empty for the second pass.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    std::string upper = UpperAscii(sorted[i]);
    if (IsValidShortName(upper) && taken.insert(upper).second) names[i] = upper;
  }
  // The next number to try, kept for each base and extension together, so "PAGE" with ".HTM" and
  // "PAGE" with ".ZIP" count separately.
  std::map<std::string, unsigned> next;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (!names[i].empty()) continue;
    // The alias's base and extension, as its first alias shows them
    // ("AB~1.ZIP"); a name that is 8.3 alone gets one beside its capitals.
    std::string first = ShortNameAlone(sorted[i]);
    // Such a name shows no alias of its own when named alone, or its "~" may be part of the real
    // name. Listed after its capitals, which sort first and take the plain name, it has to get
    // one: "Readme.zip" beside "README.ZIP" becomes README~1.ZIP, giving base README and extension
    // .ZIP.
    if (first.find('~') == std::string::npos || IsValidShortName(UpperAscii(sorted[i])))
      first = ShortNames(std::vector<std::string>{UpperAscii(sorted[i]), sorted[i]})[1];
    // The search for "~" runs backwards from the dot, or from the end when there is none, so the
    // last "~" of the base is the one cut at.
    std::size_t dot = first.find('.'), tilde = first.rfind('~', dot);
    std::string base = first.substr(0, tilde), ext = dot == std::string::npos ? "" : first.substr(dot);
    unsigned& number = next.try_emplace(base + ext, 1).first->second;
    // Longer numbers eat into the base to stay within eight characters: UPAAAB gives UPAAAB~9,
    // then UPAAA~10, then UPAA~100.
    auto alias = [&](unsigned k) {
      std::string tail = "~" + std::to_string(k);
      return base.substr(0, 8 - tail.size()) + tail + ext;
    };
    while (!taken.insert(alias(number)).second) ++number;
    // The loop's successful insert has already claimed this alias; the number then moves on for
    // the next name with the same base.
    names[i] = alias(number++);
  }
  return names;
}

// Bases that share their first four or five characters meet in one stem
// once their numbers reach two and three digits; names already shaped like
// aliases, case twins and short bases are among them.
TEST(ShortNames, ManyNamesSharingAPrefixAreNumberedAsByProbingEachNumber) {
  // The 26 letters give 26 bases of six characters, with 150 names each. One-digit numbers offer
  // 26 * 9 = 234 aliases, two-digit ones 90 and three-digit ones 900, so the 3900 names run on
  // into four digits.
  std::vector<std::string> host;
  for (char c = 'a'; c <= 'z'; ++c)
    for (int i = 0; i < 150; ++i) host.push_back(std::string("upaaa") + c + " release " + std::to_string(i) + ".zip");
  for (int i = 0; i < 120; ++i) host.push_back("upaa " + std::to_string(i) + ".zip");
  // Those already in alias form block numbers the counters would reach. "UPAA~099.ZIP" blocks
  // none, as generated numbers have no leading zero, and "UPAAAC~1" without extension doesn't
  // stand in the way of "UPAAAC~1.ZIP".
  for (const char* literal : {"UPAAA~10.ZIP", "UPAAA~11.ZIP", "UPAA~100.ZIP", "UPAAAB~3.ZIP", "upaaa~12.zip",
                              "UPAA~099.ZIP", "UPAAAC~1", "upaaac~1.zip", "UPAAAC~1.ZIP", "Upaaac~1.zip"})
    host.push_back(literal);
  std::sort(host.begin(), host.end());
  const auto names = ShortNames(host);
  EXPECT_EQ(names, NamesByProbing(host));
  // The case is as hard as meant: three-digit numbers were reached.
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& d) { return d.rfind("UPAA~1", 0) == 0; }));
}

TEST(ShortNames, ValidityOfShortNames) {
  for (const char* ok : {"A", "README.ZIP", "FILE_ID.DIZ", "12345678.123", "A~1", "!#$%&'()", "X.-@^"})
    EXPECT_TRUE(IsValidShortName(ok)) << ok;
  // Lower case is refused too, so a host name has to be capitalized before it is tested, as
  // NamesByProbing does.
  for (const char* bad : {"", "readme.zip", "123456789", "A.1234", "A.", ".A", "A.B.C", "A B", "A+B", "\xc3\xa9"})
    EXPECT_FALSE(IsValidShortName(bad)) << bad;
}

}  // namespace
}  // namespace quelt::dos
