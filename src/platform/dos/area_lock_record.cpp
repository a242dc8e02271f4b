/*
 * Turns an area lock record into lines of text and back. The writer ends each line with a newline,
 * and the reader relies on that to tell a whole text from a cut one. Both share the first line and
 * the field names, so a change to one side must be made in the other. The reader accepts the
 * fields in any order.
 */
#include "platform/dos/area_lock_record.h"

#include <charconv>
#include <cstdio>

namespace quelt::dos {

namespace {

constexpr std::string_view kFirstLine = "QUELT files area lock";

template <typename Number>
bool ParseNumber(std::string_view text, Number& out) {
  // The whole text must be the number: "12x", a leading blank or a value too large for the type is
  // refused.
  if (text.empty()) return false;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), out);
  return err == std::errc() && end == text.data() + text.size();
}

// "PID START".
bool ParseStamp(std::string_view text, ProcessStamp& out) {
  const auto blank = text.find(' ');
  // A signed pid would parse "-5", hence the check above zero; a second blank makes the start time
  // fail.
  return blank != std::string_view::npos && ParseNumber(text.substr(0, blank), out.pid) && out.pid > 0 &&
         ParseNumber(text.substr(blank + 1), out.start);
}

std::string StampText(const ProcessStamp& s) { return std::to_string(s.pid) + " " + std::to_string(s.start); }

// A value is one word of printable characters: a host name or a boot id.
bool IsWord(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c <= ' ' || c >= 127) return false;
  return true;
}

}  // namespace

std::string FormatAreaLockRecord(const AreaLockRecord& r) {
  std::string text(kFirstLine);
  // An empty boot id becomes "-", because the reader refuses an empty value; it turns "-" back
  // into empty.
  text += "\nhost " + r.host + "\nboot " + (r.boot.empty() ? "-" : r.boot) + "\nprocess " + StampText(r.holder);
  if (r.archiver) text += "\narchiver " + StampText(*r.archiver);
  // The count keeps one width, so a refresh rewrites the file in place.
  char count[24];
  // Ten digits, zero-filled: 7 gives "0000000007", which reads back as 7.
  std::snprintf(count, sizeof count, "%010llu", static_cast<unsigned long long>(r.refreshed));
  text += "\nsince " + std::to_string(r.since) + "\nrefreshed " + count + "\n";
  return text;
}

std::optional<AreaLockRecord> ParseAreaLockRecord(std::string_view text) {
  AreaLockRecord r;
  bool first = true, host = false, boot = false, process = false, since = false, refreshed = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short while being written
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (first) {
      if (line != kFirstLine) return std::nullopt;
      first = false;
      continue;
    }
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, blank), value = line.substr(blank + 1);
    // Stays false for an unknown name or a repeated field, since each branch also asks that its
    // field is not yet set; either refuses the whole record.
    bool ok = false;
    if (name == "host" && !host) {
      ok = host = IsWord(value);
      r.host = value;
    } else if (name == "boot" && !boot) {
      ok = boot = IsWord(value);
      r.boot = value == "-" ? "" : std::string(value);
    } else if (name == "process" && !process) {
      ok = process = ParseStamp(value, r.holder);
    } else if (name == "archiver" && !r.archiver) {
      ProcessStamp a;
      ok = ParseStamp(value, a);
      r.archiver = a;
    } else if (name == "since" && !since) {
      ok = since = ParseNumber(value, r.since);
    } else if (name == "refreshed" && !refreshed) {
      ok = refreshed = ParseNumber(value, r.refreshed);
    }
    if (!ok) return std::nullopt;
  }
  // Only the archiver may be absent; empty text also ends here, with no field set.
  if (!(host && boot && process && since && refreshed)) return std::nullopt;
  return r;
}

}  // namespace quelt::dos
