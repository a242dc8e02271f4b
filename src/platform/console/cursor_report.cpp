#include "platform/console/cursor_report.h"

namespace quelt::console {

namespace {

// Digits at `at`, read as a number; `at` moves past them. Nothing without a
// digit or with more than five.
std::optional<int> Number(const std::string& s, std::size_t& at) {
  int value = 0;
  std::size_t digits = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && digits < 6) {
    value = value * 10 + (s[at] - '0');
    ++at;
    ++digits;
  }
  if (digits == 0 || digits > 5) return std::nullopt;
  return value;
}

}  // namespace

std::optional<CursorReport> TakeCursorReport(std::string& bytes) {
  for (std::size_t start = bytes.find("\x1b["); start != std::string::npos; start = bytes.find("\x1b[", start + 1)) {
    std::size_t at = start + 2;
    const std::optional<int> row = Number(bytes, at);
    if (!row || at >= bytes.size() || bytes[at] != ';') continue;
    ++at;
    const std::optional<int> col = Number(bytes, at);
    if (!col || at >= bytes.size() || bytes[at] != 'R') continue;
    bytes.erase(start, at + 1 - start);
    return CursorReport{*row, *col};
  }
  return std::nullopt;
}

}  // namespace quelt::console
