/*
 * Checks how the terminal's character set is picked and how a name for one is read. Each row of a
 * table gives DecideCharset an optional explicit choice, a locale's codeset and a TERM value, and
 * states the set that must come out. ParseCharsetName is tried apart from that, over a list of
 * spellings. It yields an optional set, the same type DecideCharset takes as its explicit choice,
 * with nullopt for no set.
 */
#include "platform/console/charset_choice.h"

#include <gtest/gtest.h>

namespace quelt::console {
namespace {

// An empty `chosen` means that nothing overrides the other two, which then decide between them.
struct DecideCase {
  std::optional<Charset> chosen;
  const char* codeset;
  const char* term;
  Charset expected;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const DecideCase& c, std::ostream* os) {
    *os << "codeset " << c.codeset << ", TERM " << c.term << (c.chosen ? ", chosen" : "");
  }
};

class DecideCharsetTest : public ::testing::TestWithParam<DecideCase> {};

// The order shows where the inputs disagree: UTF-8 with pcansi-25 gives Cp437, since the terminal
// type goes before the locale, and adding a chosen Latin1 gives Latin1. A type that settles
// nothing leaves it to the codeset, so vt100 with UTF-8 is Utf8.
TEST_P(DecideCharsetTest, OverrideThenTerminalTypeThenLocale) {
  const DecideCase& c = GetParam();
  EXPECT_EQ(DecideCharset(c.chosen, c.codeset, c.term), c.expected) << c.codeset << " " << c.term;
}

// With this codeset the terminal type decides alone: syncterm gives Cp437, xterm-256color Utf8 and
// vt100 Ascii.
constexpr const char* kC = "ANSI_X3.4-1968";  // what the C and POSIX locales report

// Terminal names can't be matched by their beginning alone: cons25 is Cp437, while cons25l1 and
// cons25r follow the locale. An empty codeset counts like that of the C locale, so vt52 gets
// Ascii. Codesets that are neither UTF-8 nor the C locale's give Charset::Locale unless the
// terminal type or an override says otherwise.
INSTANTIATE_TEST_SUITE_P(Cases, DecideCharsetTest,
                         ::testing::Values(DecideCase{std::nullopt, "UTF-8", "xterm-256color", Charset::Utf8},
                                           DecideCase{std::nullopt, "utf8", "linux", Charset::Utf8},
                                           DecideCase{std::nullopt, "UTF-8", "vt100", Charset::Utf8},
                                           // PC and BBS terminals show CP437 whatever the host's locale says.
                                           DecideCase{std::nullopt, "UTF-8", "pcansi-25", Charset::Cp437},
                                           DecideCase{std::nullopt, "UTF-8", "ansi.sys", Charset::Cp437},
                                           DecideCase{std::nullopt, kC, "syncterm", Charset::Cp437},
                                           DecideCase{std::nullopt, "ISO-8859-1", "ansi-bbs", Charset::Cp437},
                                           DecideCase{std::nullopt, kC, "ansi", Charset::Cp437},
                                           DecideCase{std::nullopt, kC, "cons25", Charset::Cp437},
                                           // FreeBSD's Latin-1 and KOI8-R consoles are not CP437 ones.
                                           DecideCase{std::nullopt, "ISO-8859-1", "cons25l1", Charset::Locale},
                                           DecideCase{std::nullopt, "KOI8-R", "cons25r", Charset::Locale},
                                           // The C locale: a terminal emulator is taken for UTF-8, as before; a
                                           // DEC terminal has none.
                                           DecideCase{std::nullopt, kC, "xterm-256color", Charset::Utf8},
                                           DecideCase{std::nullopt, kC, "tmux-256color", Charset::Utf8},
                                           DecideCase{std::nullopt, kC, "vte-256color", Charset::Utf8},
                                           DecideCase{std::nullopt, kC, "vt100", Charset::Ascii},
                                           DecideCase{std::nullopt, kC, "vt220", Charset::Ascii},
                                           DecideCase{std::nullopt, "", "vt52", Charset::Ascii},
                                           DecideCase{std::nullopt, "ISO-8859-1", "xterm-256color", Charset::Locale},
                                           DecideCase{std::nullopt, "ISO-8859-15", "screen-256color", Charset::Locale},
                                           // The override wins over both.
                                           DecideCase{Charset::Latin1, "UTF-8", "pcansi-25", Charset::Latin1},
                                           DecideCase{Charset::Utf8, kC, "ansi.sys", Charset::Utf8},
                                           DecideCase{Charset::Cp437, "UTF-8", "xterm-256color", Charset::Cp437},
                                           DecideCase{Charset::Ascii, "UTF-8", "xterm-256color", Charset::Ascii}));

TEST(CharsetName, TheFourNamesInAnyCaseAndNothingElse) {
  struct Case {
    const char* name;
    std::optional<Charset> expected;
  };
  // Case and the hyphen in "utf8" and "latin1" don't matter, but the name must match to its end:
  // "utf" is too short and "cp4370" has a character too many. An empty name gives nullopt and not
  // some default set.
  for (const Case& c :
       {Case{"utf8", Charset::Utf8}, Case{"UTF-8", Charset::Utf8}, Case{"cp437", Charset::Cp437},
        Case{"CP437", Charset::Cp437}, Case{"latin1", Charset::Latin1}, Case{"ISO-8859-1", Charset::Latin1},
        Case{"Latin-1", Charset::Latin1}, Case{"ascii", Charset::Ascii}, Case{"koi8-r", std::nullopt},
        Case{"utf", std::nullopt}, Case{"cp4370", std::nullopt}, Case{"", std::nullopt}})
    EXPECT_EQ(ParseCharsetName(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace quelt::console
