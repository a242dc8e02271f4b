// A description given as text: lines kept as they stand up to 45
// characters, longer ones broken into lines of their own, and nothing cut
// without a word.
#include "describe/script_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelt::describe {
namespace {

// Checks how given text becomes description lines: FitDescription breaks long lines and either
// refuses or cuts what does not fit, and DecodeScriptText splits raw bytes into lines and converts
// their characters. Both return a result that is either a value or an error text, so each test
// checks for success before looking inside.
struct FitCase {
  const char* what;
  std::vector<std::string> input;
  std::vector<std::string> lines;  // the first lines, the rest empty
};

TEST(FitDescriptionTest, BreaksOnlyLinesLongerThan45) {
  const std::string a45(45, 'a');
  const std::string spaced = std::string(44, 'b') + " c";  // 46: the space is character 45
  // 61 characters: the last space within the first 45 is character 31, so the break comes after it
  // and the space stays on the first line.
  const std::string two_words = std::string(30, 'd') + " " + std::string(30, 'e');
  for (const FitCase& c : std::vector<FitCase>{
           {"45 stays", {a45, "next"}, {a45, "next"}},
           {"46 without a space: after character 45", {a45 + "z", "next"}, {a45, "z", "next"}},
           {"the space at 45 stays on the line", {spaced}, {std::string(44, 'b') + " ", "c"}},
           {"after the last space within 45", {two_words}, {std::string(30, 'd') + " ", std::string(30, 'e')}},
           {"a short line is never merged into the next", {"one", "two"}, {"one", "two"}},
           {"empty lines inside stay, at the end count for nothing",
            {"x", "", "y", "", "", "", "", "", "", "", "", ""},
            {"x", "", "y"}},
       }) {
    // With false, lost text would be an error. The twelve-entry case still passes, as its trailing
    // empty lines are not counted.
    auto fitted = FitDescription(c.input, false);
    ASSERT_TRUE(fitted) << c.what << ": " << fitted.error();
    std::vector<std::string> expected = c.lines;
    expected.resize(kDescriptionLineCount);
    std::vector<std::string> got;
    for (const auto& l : fitted->lines) got.emplace_back(std::string_view(l));
    EXPECT_EQ(got, expected) << c.what;
    EXPECT_TRUE(fitted->dropped.empty()) << c.what;
  }
}

TEST(FitDescriptionTest, NamesTheFirstLostTextAndCutsOnlyWhenAllowed) {
  // Nine lines, then one of 90 characters: its second half is the eleventh.
  std::vector<std::string> input(9, "line");
  input.push_back(std::string(45, 'f') + std::string(45, 'g'));
  auto refused = FitDescription(input, false);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("line 10, column 46"), std::string::npos) << refused.error();
  auto cut = FitDescription(input, true);
  ASSERT_TRUE(cut);
  EXPECT_EQ(std::string_view(cut->lines[9]), std::string(45, 'f'));
  EXPECT_NE(cut->dropped.find("line 10, column 46"), std::string::npos) << cut->dropped;
  // Input with only empty lines is refused even when cutting is allowed.
  EXPECT_FALSE(FitDescription({"", ""}, true));
}

TEST(DecodeScriptTextTest, LineEndsAndCharacterSets) {
  const auto utf8 = console::MakeTerminalCharset(console::Charset::Utf8);
  // CR LF, a lone CR and a lone LF each end a line, and 0x1A ends the text. The literal is split
  // because the "a" of "after" would otherwise be read as another hex digit.
  auto lines = DecodeScriptText(
      "a\r\nb\rc\n\xe2\x96\x91\n\x1A"
      "after",
      utf8);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"a", "b", "c", "\xB0"}));
  // Without a character set the bytes pass through unchanged.
  auto raw = DecodeScriptText("\xB0\xB1\r\n", std::nullopt);
  ASSERT_TRUE(raw);
  EXPECT_EQ(*raw, (std::vector<std::string>{"\xB0\xB1"}));
  for (const char* bad : {"ok\nab\xe2\x82\xac", "ok\nab\xc3", "ok\nab\xc0\x80"}) {
    auto refused = DecodeScriptText(bad, utf8);
    ASSERT_FALSE(refused) << bad;
    EXPECT_NE(refused.error().find("line 2, column 3"), std::string::npos) << refused.error();
  }
}

}  // namespace
}  // namespace quelt::describe
