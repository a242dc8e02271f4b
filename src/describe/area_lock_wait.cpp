#include "describe/area_lock_wait.h"

#include "toolkit/screen_writer.h"
#include "ui/attributes.h"

namespace quelt::describe {

namespace {
// How often the lock is tried again; each wait also shows the screen.
constexpr int kRetryMs = 100;
}  // namespace

void TakeAreaLock(Program& p, dos::AreaLock& lock) {
  if (lock.TryTake() != dos::AreaLock::Outcome::Busy) return;
  auto& vm = p.console.video();
  const int row = p.console.rows();
  toolkit::FillRect(vm, toolkit::Rect{1, row, vm.columns(), row}, ' ', ui::kWhiteOnRed);
  toolkit::WriteCentred(vm, row, ui::kWhiteOnRed, kAreaBusyLine);
  p.console.SetCursorShape(console::CursorShape::Hidden);
  while (lock.TryTake() == dos::AreaLock::Outcome::Busy) p.console.Wait(kRetryMs);
}

}  // namespace quelt::describe
