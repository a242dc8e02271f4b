/*
 * Settles the terminal's character set and builds its tables. SetUpTerminalCharset collects the
 * override, the locale's codeset and the terminal type, and DecideCharset weighs them in order of
 * precedence. LC_CTYPE belongs to the whole process and is set at the start and often again at the
 * end, so the order of the steps matters.
 */
#include "platform/console/charset_choice.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>

namespace quelt::console {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool IsUtf8Codeset(std::string_view codeset) {
  const std::string c = Lower(codeset);
  return c == "utf-8" || c == "utf8";
}

bool IsAsciiCodeset(std::string_view codeset) {
  const std::string c = Lower(codeset);
  // An empty name, which also stands for a null answer from nl_langinfo, counts as ASCII.
  // ANSI_X3.4-1968 is what glibc calls the C locale's set.
  return c.empty() || c == "ansi_x3.4-1968" || c == "ascii" || c == "us-ascii";
}

}  // namespace

std::optional<Charset> ParseCharsetName(std::string_view name) {
  const std::string n = Lower(name);
  if (n == "utf8" || n == "utf-8") return Charset::Utf8;
  if (n == "cp437") return Charset::Cp437;
  if (n == "latin1" || n == "latin-1" || n == "iso-8859-1") return Charset::Latin1;
  if (n == "ascii") return Charset::Ascii;
  return std::nullopt;
}

bool IsPcAnsiTerminal(std::string_view term) {
  // Matched whole, since "ansi" as a prefix would also take in names such as "ansi77".
  static constexpr std::string_view kExact[] = {"ansi", "ansi-m", "ansi-mono", "ansi-bbs"};
  static constexpr std::string_view kPrefixes[] = {"ansi.sys", "ansisys", "nansi.sys",
                                                   "nansisys", "pcansi",  "syncterm"};
  for (std::string_view t : kExact)
    if (term == t) return true;
  for (std::string_view p : kPrefixes)
    if (term.starts_with(p)) return true;
  return false;
}

bool IsCp437Terminal(std::string_view term) {
  return IsPcAnsiTerminal(term) || term == "cons25" || term == "cons25-m" || term == "cons25w";
}

bool IsSingleByteTerminal(std::string_view term) {
  // vt52, vt100, vt220, vt320 and their variants; not "vte", GNOME's UTF-8 terminal.
  return term.size() > 2 && term.starts_with("vt") && std::isdigit(static_cast<unsigned char>(term[2]));
}

Charset DecideCharset(std::optional<Charset> chosen, std::string_view codeset, std::string_view term) {
  if (chosen) return *chosen;
  // Tested before the locale, so "ansi" gives Cp437 even under a UTF-8 locale.
  if (IsCp437Terminal(term)) return Charset::Cp437;
  if (IsUtf8Codeset(codeset)) return Charset::Utf8;
  // In the C locale "vt100" gives Ascii, but "xterm" gives Utf8.
  if (IsAsciiCodeset(codeset)) return IsSingleByteTerminal(term) ? Charset::Ascii : Charset::Utf8;
  return Charset::Locale;
}

Result<TerminalCharset> SetUpTerminalCharset(std::string_view term) {
  std::optional<Charset> chosen;
  // A variable set to nothing counts as unset; an unknown name fails before the locale is touched.
  if (const char* env = std::getenv("QUELT_CHARSET"); env != nullptr && *env != '\0') {
    chosen = ParseCharsetName(env);
    if (!chosen) return Fail(std::string("QUELT_CHARSET is \"") + env + "\"; it must be utf8, cp437, latin1 or ascii");
  }
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  const std::string codeset_name = codeset ? codeset : "";
  const Charset charset = DecideCharset(chosen, codeset_name, term);
  // The locale's own tables are read while it is still the current locale.
  TerminalCharset tables = MakeTerminalCharset(charset);
  if (charset == Charset::Utf8) {
    // Reached when UTF-8 was chosen although the locale is not UTF-8, as with "xterm" in the C
    // locale.
    if (!IsUtf8Codeset(codeset_name)) std::setlocale(LC_CTYPE, "C.UTF-8");
  } else {
    std::setlocale(LC_CTYPE, "C");
  }
  return tables;
}

}  // namespace quelt::console
