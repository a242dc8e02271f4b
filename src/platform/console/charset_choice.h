#pragma once
// Which character set the terminal shows and sends, decided once at start
// from the locale's character set, the terminal type and QUELT_CHARSET.
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/console_result.h"
#include "platform/console/terminal_charset.h"

namespace quelt::console {

// The name QUELT_CHARSET gives (utf8, cp437, latin1 or ascii, in any case,
// with "utf-8", "latin-1" and "iso-8859-1" too); nothing for any other.
std::optional<Charset> ParseCharsetName(std::string_view name);

// The PC and BBS terminal types: ANSI.SYS, its clones and the clients made
// to show what they send, control bytes as CP437 graphics included.
bool IsPcAnsiTerminal(std::string_view term);
// Those and the FreeBSD console (cons25), which show CP437 as sent.
bool IsCp437Terminal(std::string_view term);
// Terminal types of hardware that has no UTF-8 (the DEC VT family).
bool IsSingleByteTerminal(std::string_view term);

// The override wins; then a CP437 terminal type; then the locale: UTF-8 as
// UTF-8, any other single-byte character set as itself, except that the
// C/POSIX locale's ASCII is taken for a UTF-8 terminal (as most terminals
// are) unless the terminal type is known not to be one.
Charset DecideCharset(std::optional<Charset> chosen, std::string_view codeset, std::string_view term);

// Reads the locale (setlocale from the environment), QUELT_CHARSET and the
// terminal type, makes the tables, and leaves LC_CTYPE as the terminal
// library needs it: a UTF-8 locale for UTF-8, the C locale otherwise.
// Nothing, with a message, when QUELT_CHARSET names no character set.
Result<TerminalCharset> SetUpTerminalCharset(std::string_view term);

}  // namespace quelt::console
