// The built-in instructions, byte for byte where it matters.
#include "help/help_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quelt::help {
namespace {

// size() is compared, so the blanks stored at the end of a line count. Trimming or padding the
// text fails here even though the screen would look the same.
TEST(HelpText, LinesKeepTheirStoredLengths) {
  for (int line = 1; line <= kHelpLineCount; ++line) {
    std::size_t expected = (line == 8 || line == 10) ? 64 : line == 43 ? 55 : 65;
    EXPECT_EQ(HelpText[static_cast<std::size_t>(line - 1)].size(), expected) << "line " << line;
  }
}

TEST(HelpText, SelectedLinesAreByteExact) {
  // Fills with blanks up to n. resize would also cut a longer string, so n must be no less than
  // the length of the text given.
  auto padded = [](std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  };
  struct Case {
    int line;
    std::string text;
  };
  const Case cases[] = {
      {1, padded("   QUELT allows you to create and insert FILE_ID.DIZ format", 65)},
      {4, std::string(65, ' ')},
      {5, padded("   Basically, a FILE_ID.DIZ file contains a short informative", 65)},
      {8, "automatically displayed on the BBS operator's file directories. "},
      {10, padded("the user/Sysop in determining a ZIP file's contents.", 64)},
      {12, padded("HOW TO USE QUELT-Starting for the first time:", 65)},
      {13, padded(std::string(45, '\xC4'), 65)},
      {17, "Hard disk. A common directory name would be C:\\UTIL. Most of your"},
      {24, "similar to this: C:\\UTIL or D:\\UTILITY. Do not add a backslash to"},
      {27, "capability. Entry 4 is not available at this time. Answer Y or N."},
      {34, padded("Suggestions:", 65)},
      {42, padded("of QUELT has a switch for Authenticity Verification for users", 65)},
      {43, padded("having a registered version of PKZIP.", 55)},
  };
  for (const Case& c : cases) EXPECT_EQ(HelpText[static_cast<std::size_t>(c.line - 1)].str(), c.text) << c.line;
}

}  // namespace
}  // namespace quelt::help
