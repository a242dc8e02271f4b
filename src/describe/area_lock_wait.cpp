#include "describe/area_lock_wait.h"

#include "platform/console/key_codes.h"
#include "toolkit/screen_writer.h"
#include "ui/attributes.h"

namespace quelt::describe {

namespace {
// How often the lock is tried again while keys are watched for ESC.
constexpr int kRetryMs = 100;

// The last rows of the screen in white on red, one text centred on each.
void ShowBottomLines(Program& p, std::initializer_list<std::string_view> lines) {
  auto& vm = p.console.video();
  int row = p.console.rows() - static_cast<int>(lines.size());
  for (std::string_view line : lines) {
    ++row;
    toolkit::FillRect(vm, toolkit::Rect{1, row, vm.columns(), row}, ' ', ui::kWhiteOnRed);
    toolkit::WriteCentred(vm, row, ui::kWhiteOnRed, line);
  }
  p.console.SetCursorShape(console::CursorShape::Hidden);
}

// Waits while the area is busy; false when ESC gave the wait up.
bool WaitWhileBusy(Program& p, dos::AreaLock& lock) {
  if (lock.TryTake() != dos::AreaLock::Outcome::Busy) return true;
  std::string shown;
  for (;;) {
    // Redrawn only when the holder changes (another session took over).
    if (std::string holder = AreaHolderLine(lock.holder()); holder != shown) {
      ShowBottomLines(p, {kAreaBusyLine, holder});
      shown = holder;
    }
    // Every key typed meanwhile is read here; only ESC means something.
    if (auto e = p.console.PollEvent(kRetryMs); e && e->kind == console::Event::Kind::Key && e->key == keys::kEsc) {
      lock.Release();
      return false;
    }
    if (lock.TryTake() != dos::AreaLock::Outcome::Busy) return true;
  }
}

}  // namespace

std::string AreaHolderLine(const std::optional<dos::AreaHolder>& holder) {
  if (!holder) return std::string(kEscGivesUp);
  std::string host = holder->host;
  // The rest of the line takes at most 44 columns; a long host name is cut.
  constexpr std::size_t kHostRoom = 80 - 44;
  if (host.size() > kHostRoom) host = host.substr(0, kHostRoom - 3) + "...";
  return "Held by " + host + ", process " + std::to_string(holder->pid) + ", since " + holder->since + ". " +
         std::string(kEscGivesUp);
}

bool TakeAreaLock(Program& p, dos::AreaLock& lock) {
  bool told = false;
  for (;;) {
    if (!WaitWhileBusy(p, lock)) return false;
    const bool apart = lock.held() && lock.shortfall() == dos::AreaLock::Shortfall::None;
    if (apart || told) return true;
    const std::string_view why = !lock.held() ? kNotKeptApartLine
                                 : lock.shortfall() == dos::AreaLock::Shortfall::StaleLockStays
                                     ? kStaleLockStaysLine
                                     : kNoExclusiveCreateLine;
    // Said with nothing held, so no other session waits for this key.
    lock.Release();
    ShowBottomLines(p, {why, kGoOnLine});
    p.toolkit.keys.Read();
    told = true;
  }
}

void ShowGaveUp(Program& p) {
  ShowBottomLines(p, {kGaveUpLine});
  p.toolkit.keys.Read();
}

}  // namespace quelt::describe
