// Messages broken between words, as the terminal must show them.
#include "platform/base/message_break.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quelt::text {
namespace {

// Splits at line feeds alone, so a CR stays at the end of its piece. The result has one element
// more than there are line feeds: "a\nb\n" gives "a", "b" and an empty last one, and an empty text
// gives one empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) return lines;
    start = lf + 1;
  }
}

// A path of `n` characters: C:\ and directories of eight letters.
std::string PathOf(int n) {
  // The path holds no blank, so the breaker meets it as one long word. Letters follow from their
  // position: the first, at index 3, is 'D'. Both loops test the length, so a path stops at
  // exactly `n` characters even in the middle of a directory name.
  std::string p = "C:";
  while (static_cast<int>(p.size()) < n) {
    p += '\\';
    for (int i = 0; i < 8 && static_cast<int>(p.size()) < n; ++i) p += static_cast<char>('A' + (p.size() % 26));
  }
  return p;
}

// The words around the path take 66 characters, 13 before it and 53 after, so a path of up to 14
// fits in 80. The 12 characters of C:\PKZIP.EXE make 78, the 17 of C:\UTIL\PKZIP.EXE make 83, and
// " key." then goes to a second line.
std::string NotStarted(const std::string& program) {
  return "The archiver " + program + " could not be started: file not found. Press any key.";
}

// `lines` is the expected result already split, with no line feeds in it and without the blanks
// dropped at each break.
struct BreakCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }
};

class MessageBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(MessageBreak, BreaksBetweenWordsAtEighty) {
  const BreakCase& c = GetParam();
  EXPECT_EQ(Lines(BreakBetweenWords(c.text)), c.lines);
}

// After "The archiver " a path of 70 would end at column 83, so it starts the next line, where "
// could not" fills it to exactly 80. The path of 200 fits no line: it is cut into 80, 80 and 40,
// and the text goes on after the 40.
const std::string k70 = PathOf(70);
const std::string k200 = PathOf(200);

// The cases lie close to the edge of 80. With 80 letters and then " bc", the blank in column 81 is
// itself the break, so the first line stays full. With 78 letters and four blanks, all four go,
// including the two that would still have fitted.
INSTANTIATE_TEST_SUITE_P(
    ArchiverReport, MessageBreak,
    ::testing::Values(
        BreakCase{"ShortPathFitsUnchanged", NotStarted("C:\\PKZIP.EXE"), {NotStarted("C:\\PKZIP.EXE")}},
        BreakCase{"ShortPathBreaksBeforeTheLastWord",
                  NotStarted("C:\\UTIL\\PKZIP.EXE"),
                  {"The archiver C:\\UTIL\\PKZIP.EXE could not be started: file not found. Press any", "key."}},
        BreakCase{"EightyEightCharactersBreakBeforeAWholeWord",
                  NotStarted("C:\\NOWHERE\\PKZIP.EXE"),
                  {"The archiver C:\\NOWHERE\\PKZIP.EXE could not be started: file not found. Press", "any key."}},
        BreakCase{"SeventyCharacterPathGoesWholeToTheSecondLine",
                  NotStarted(k70),
                  {"The archiver", k70 + " could not", "be started: file not found. Press any key."}},
        BreakCase{"TwoHundredCharacterPathBreaksWhereItMust",
                  NotStarted(k200),
                  {"The archiver", k200.substr(0, 80), k200.substr(80, 80),
                   k200.substr(160) + " could not be started: file not found.", "Press any key."}},
        BreakCase{"EightyCharactersFitExactly", std::string(79, 'a') + "b", {std::string(79, 'a') + "b"}},
        BreakCase{"ABlankJustAfterTheEightiethCharacterIsTheBreak",
                  std::string(80, 'a') + " bc",
                  {std::string(80, 'a'), "bc"}},
        BreakCase{"BlanksAtABreakAreDropped", std::string(78, 'a') + "    bc", {std::string(78, 'a'), "bc"}},
        BreakCase{"LineEndsInTheTextStay", "one\n" + std::string(81, 'x'), {"one", std::string(80, 'x'), "x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Breaks put into such a text are CR LF as well. The second line of the message has 80 characters
// before its CR, so the CR must not count towards the width.
TEST(MessageBreakText, ABreakInACrLfLineEndsWithCrLf) {
  std::string text = "Runtime error 002 at 0000:0000.\r\n" + NotStarted(k70) + "\r\n";
  EXPECT_EQ(BreakBetweenWords(text), "Runtime error 002 at 0000:0000.\r\nThe archiver\r\n" + k70 +
                                         " could not\r\nbe started: file not found. Press any key.\r\n");
}

// At width 30 the first line stops at 28 characters, as " least" would bring it to 34. A width of
// 0 acts as 1, so each letter gets a line of its own and the blank between the words vanishes at a
// break.
TEST(MessageBreakText, AnotherWidthIsKept) {
  EXPECT_EQ(BreakBetweenWords("QUELT needs a terminal of at least 80 columns by 25 rows.", 30),
            "QUELT needs a terminal of at\nleast 80 columns by 25 rows.");
  EXPECT_EQ(BreakBetweenWords("abc def", 0), "a\nb\nc\nd\ne\nf");
}

// Many texts of words and blanks of every length: no line is wider than the
// width, no word is broken unless it is wider than the width itself, and
// nothing but the blanks at a break is lost.
TEST(MessageBreakText, SweepKeepsEveryWordAndEveryLineWithinTheWidth) {
  std::mt19937 random(14);
  for (int round = 0; round < 20000; ++round) {
    int width = 1 + static_cast<int>(random() % 90);
    std::string text;
    std::vector<std::string> words;
    int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      // Each word repeats a letter of its own, 'a' for the first, 'b' for the second, so finding
      // it in a line can't be a match with part of another word. About a quarter are drawn from up
      // to 120 letters, which makes words wider than any width here.
      std::string word(1 + random() % (random() % 4 == 0 ? 120 : 12), static_cast<char>('a' + i));
      words.push_back(word);
      text += word + std::string(1 + random() % (random() % 5 == 0 ? 3 : 1), ' ');
    }
    // Half the texts lose one trailing blank, so endings with and without blanks both come up.
    if (!text.empty() && random() % 2) text.pop_back();
    std::string broken = BreakBetweenWords(text, width);
    std::vector<std::string> lines = Lines(broken);
    std::string rejoined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      ASSERT_LE(static_cast<int>(line.size()), width) << text;
      // A break never leaves a blank at either side of it.
      if (i > 0) {
        ASSERT_NE(line.front(), ' ') << text;
      }
      // The last line is left out because no break follows it: blanks that end the text itself may
      // stay there.
      if (i + 1 < lines.size()) {
        ASSERT_NE(line.back(), ' ') << text;
      }
      rejoined += line;
    }
    // Each word shows whole on one line unless it is wider than the width.
    std::string words_only;
    for (const std::string& word : words) {
      words_only += word;
      // A word wider than the width has to be cut, so it need not be found whole. Its letters are
      // already in `words_only` and are still checked below.
      if (static_cast<int>(word.size()) > width) continue;
      bool whole = false;
      for (const std::string& line : lines) whole = whole || line.find(word) != std::string::npos;
      ASSERT_TRUE(whole) << "word " << word << " in " << text << " at " << width;
    }
    // Blanks dropped at breaks can't be told from the others, so the comparison leaves out all of
    // them. What remains must be the words' letters in order, which shows a letter lost, doubled
    // or moved.
    std::string rejoined_words;
    for (char ch : rejoined)
      if (ch != ' ') rejoined_words += ch;
    ASSERT_EQ(rejoined_words, words_only) << text;
    // A text that fits comes back byte for byte, with its double and trailing blanks.
    if (static_cast<int>(text.size()) <= width) {
      ASSERT_EQ(broken, text);
    }
  }
}

}  // namespace
}  // namespace quelt::text
