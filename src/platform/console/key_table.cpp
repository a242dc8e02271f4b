#include "platform/console/key_table.h"

#include <fcntl.h>
#include <ncurses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/console/key_codes.h"
#include "platform/console/terminfo_string.h"

namespace quelt::console {

namespace {

// Unmodified keys by their standard capability names.
constexpr std::array<std::pair<const char*, int>, 14> kPlainKeys = {{
    {"kcuu1", keys::kUp},
    {"kcud1", keys::kDown},
    {"kcub1", keys::kLeft},
    {"kcuf1", keys::kRight},
    {"khome", keys::kHome},
    {"kend", keys::kEnd},
    {"kpp", keys::kPgUp},
    {"knp", keys::kPgDn},
    {"kich1", keys::kIns},
    {"kdch1", keys::kDel},
    {"kcbt", keys::kShiftTab},
    {"kcbt2", keys::kShiftTab},
    {"kent", keys::kEnter},
    {"kbs", keys::kBackspace},
}};

// Modified keys by their extended names: kNXT is Shift+PgDn, kNXT3 Alt,
// kNXT5 Ctrl and so on, the digit being xterm's modifier number.
constexpr std::array<std::pair<const char*, NamedKey>, 10> kModifiedKeys = {{
    {"kUP", NamedKey::Up},
    {"kDN", NamedKey::Down},
    {"kLFT", NamedKey::Left},
    {"kRIT", NamedKey::Right},
    {"kHOM", NamedKey::Home},
    {"kEND", NamedKey::End},
    {"kPRV", NamedKey::PgUp},
    {"kNXT", NamedKey::PgDn},
    {"kIC", NamedKey::Ins},
    {"kDC", NamedKey::Del},
}};

void AddCap(KeyTable& table, const std::string& name, int code) {
  const char* s = tigetstr(name.c_str());
  if (!IsPresentCapability(s) || *s == '\0') return;
  // terminfo keeps a NUL in a string as 0x80 (ANSI.SYS keys are NUL and a
  // scan code); the terminal sends the NUL.
  std::string bytes = s;
  std::replace(bytes.begin(), bytes.end(), '\x80', '\0');
  table.push_back(KeySequence{std::move(bytes), code});
}

}  // namespace

KeyTable KeyTableOfCurrentTerminal() {
  KeyTable table;
  for (const auto& [name, code] : kPlainKeys) AddCap(table, name, code);
  for (int f = 1; f <= 12; ++f)
    AddCap(table, "kf" + std::to_string(f), DosKeyCode(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + f - 1)));
  for (const auto& [name, key] : kModifiedKeys) {
    AddCap(table, name, DosKeyCode(key, 2));
    for (int m = 3; m <= 8; ++m) AddCap(table, name + std::to_string(m), DosKeyCode(key, m));
  }
  return table;
}

KeyTable KeyTableOf(const std::string& term) {
  TERMINAL* previous = cur_term;
  int fd = open("/dev/null", O_RDWR);
  int err = 0;
  KeyTable table;
  if (setupterm(term.c_str(), fd, &err) == OK) {
    table = KeyTableOfCurrentTerminal();
    del_curterm(cur_term);
  }
  set_curterm(previous);
  if (fd >= 0) close(fd);
  return table;
}

}  // namespace quelt::console
