/*
 * Checks the table between CP437 codes and Unicode in both directions. All 256 codes must give
 * different characters and come back as themselves, a list of known pairs pins the table to the
 * right glyphs, and characters outside it must give nullopt. The width check switches the
 * process's LC_CTYPE for its duration, because wcwidth answers by the current locale.
 */
#include "platform/console/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

namespace quelt::console {
namespace {

TEST(Cp437, AllCodesGoToDistinctCharactersAndBack) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(u).second) << "code " << code << " shares U+" << std::hex << static_cast<unsigned>(u);
    EXPECT_EQ(UnicodeToCp437(u), static_cast<std::uint8_t>(code)) << "code " << code;
  }
}

TEST(Cp437, GraphicsOfControlCodesAndKnownCharacters) {
  const std::pair<int, char32_t> known[] = {{1, 0x263A},   {3, 0x2665},   {8, 0x25D8},   {24, 0x2191},  {25, 0x2193},
                                            {65, U'A'},    {127, 0x2302}, {130, 0x00E9}, {176, 0x2591}, {178, 0x2593},
                                            {179, 0x2502}, {196, 0x2500}, {205, 0x2550}, {213, 0x2552}, {223, 0x2580},
                                            {225, 0x00DF}, {254, 0x25A0}, {255, 0x00A0}};
  for (const auto& [code, u] : known) EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(code)), u) << code;
}

TEST(Cp437, CharactersOutsideIt) {
  EXPECT_EQ(UnicodeToCp437(0x20AC), std::nullopt);   // euro sign
  EXPECT_EQ(UnicodeToCp437(0x1F600), std::nullopt);  // emoji
  EXPECT_EQ(UnicodeToCp437(0x00E3), std::nullopt);   // a with tilde
  // This mapping goes one way: 225 itself gives U+00DF, the sharp s, so beta doesn't come back as
  // beta.
  EXPECT_EQ(UnicodeToCp437(0x03B2), 225);            // Greek beta types as CP437's beta
}

// A character that a terminal draws two cells wide would shift the rest of
// the row.
TEST(Cp437, EveryGlyphIsOneCellWide) {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  // Copied because a later setlocale call may overwrite the string the pointer refers to.
  std::string saved = old ? old : "C";
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  // EXPECT rather than ASSERT lets the loop go on after a failure, so the old locale is put back
  // in any case.
  for (int code = 1; code < 256; ++code)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code)))), 1) << "code " << code;
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace quelt::console
