#include "platform/console/terminal_input.h"

#include <poll.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>

#include "platform/console/terminal_restore.h"
#include "platform/io/fd_io.h"
#include "platform/base/program_end.h"

namespace quelt::console {

namespace {

// Mouse events must land on the screen the program knows: a press outside
// is dropped, motion and releases are held to its edge; nothing lands on the
// message that stands in for a screen too small.
std::optional<Event> OnScreen(Event e, const TerminalDisplay& display) {
  if (display.too_small()) return std::nullopt;
  if (e.kind == Event::Kind::Key) return e;
  const VideoMemory& video = display.video();
  if (e.kind == Event::Kind::MousePress && !video.Contains(e.col, e.row)) return std::nullopt;
  e.col = std::clamp(e.col, 1, VideoMemory::kColumns);
  e.row = std::clamp(e.row, 1, video.rows());
  return e;
}

}  // namespace

TerminalInput::TerminalInput(TerminalSession& session, TerminalDisplay& display, std::function<void()> redraw)
    : session_(session),
      display_(display),
      redraw_(std::move(redraw)),
      decoder_(session.TakeKeyTable(), session.escape_delay_ms()),
      start_(std::chrono::steady_clock::now()) {
  if (session.caps().charset.single_byte()) decoder_.ReadHighBytesAs(session.caps().charset.typed);
}

std::uint64_t TerminalInput::NowMs() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

// Bytes that waited in the terminal while a screen was busy are always read
// before a partial sequence is given up, so a sequence cut by a read or split
// across packets is never taken for ESC and text.
std::optional<Event> TerminalInput::Read(std::optional<std::uint64_t> deadline) {
  for (;;) {
    if (auto e = NextAccepted()) return e;
    if (input_ended_) InputEnded();
    int wait = -1;
    if (deadline) {
      const std::uint64_t now = NowMs();
      wait = *deadline > now ? static_cast<int>(*deadline - now) : 0;
    }
    // Frames are skipped while keys wait; before the read waits, the
    // screen is shown as the keys left it.
    if (wait != 0) redraw_();
    // Cells held back for the terminal's answers are drawn when their wait is over.
    if (const std::optional<int> due = display_.MsUntilHeldCellsDue()) wait = wait < 0 ? *due : std::min(wait, *due);
    Pump(wait, true);
    if (deadline && NowMs() >= *deadline) return NextAccepted();
  }
}

// Reads each byte when it comes, so that its time is when it came, whatever
// the program does meanwhile: the decoder then tells a key typed during a
// pause from the rest of a sequence.
void TerminalInput::Pump(int wait_ms, bool reading) {
  // While the terminal is handed back its keys are the shell's or the
  // child's; once the input has ended there is nothing more to read; and a
  // paste far larger than any sequence waits in the terminal until the
  // screens have read what came before.
  const bool read_input =
      reading || (!session_.suspended() && !input_ended_ && decoder_.buffered() < kMostBufferedWhileBusy);
  if (read_input) {
    if (auto give_up = decoder_.MsUntilGiveUp(NowMs())) wait_ms = wait_ms < 0 ? *give_up : std::min(wait_ms, *give_up);
  }
  pollfd fds[2] = {{session_.wake_fd(), POLLIN, 0}, {session_.in_fd(), POLLIN, 0}};
  const int ready = poll(fds, read_input ? 2 : 1, wait_ms);
  if (ready < 0) {
    if (errno == EINTR) return;
    if (reading) InputEnded();
    return;
  }
  if (fds[0].revents & POLLIN) Woken();
  if (!read_input) return;
  if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[512];
    std::size_t got = 0;
    const int error = io::ReadSome(session_.in_fd(), buf, sizeof buf, got);
    if (error == 0 && got > 0)
      decoder_.Feed(std::string_view(buf, got), NowMs());
    else if (error != EAGAIN)
      input_ended_ = true;
  } else {
    decoder_.GiveUpIfQuiet(NowMs());  // nothing is readable now
  }
}

bool TerminalInput::KeysWaiting() {
  if (!session_.suspended() && !input_ended_) Pump(0, true);
  const bool decoded = decoder_.HasEvent();
  PassReports();
  if (decoded || !decoder_.idle()) return true;
  pollfd fd{session_.in_fd(), POLLIN, 0};
  return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
}

std::optional<Event> TerminalInput::NextAccepted() {
  std::optional<Event> accepted;
  while (!accepted) {
    const std::optional<Event> e = decoder_.Next();
    if (!e) break;
    accepted = OnScreen(*e, display_);
  }
  PassReports();
  return accepted;
}

void TerminalInput::PassReports() {
  while (const std::optional<CursorReport> report = decoder_.TakeCursorReport()) display_.CursorReported(*report);
}

void TerminalInput::Sleep(int ms) {
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(0, ms));
  for (;;) {
    const std::uint64_t now = NowMs();
    if (now >= deadline) return;
    Pump(static_cast<int>(deadline - now), false);
  }
}

void TerminalInput::WaitForKeyHandedBack() {
  const int in_fd = session_.in_fd();
  termios saved{};
  const bool have_tty = tcgetattr(in_fd, &saved) == 0;
  if (have_tty) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminal_restore::SetHandedBackModes(&raw);  // a signal now puts the shell's modes back
    tcsetattr(in_fd, TCSANOW, &raw);
  }
  const bool ended = !ReadOneKeyRaw();
  if (have_tty) {
    tcsetattr(in_fd, TCSANOW, &saved);
    terminal_restore::SetHandedBackModes(nullptr);
  }
  if (ended) InputEnded();
}

// Blocks for one byte, then takes what follows within the escape delay (the
// rest of a function key's sequence). False when the input has ended.
bool TerminalInput::ReadOneKeyRaw() {
  const int in_fd = session_.in_fd();
  char buf[64];
  std::size_t got = 0;
  for (;;) {
    const int error = io::ReadSome(in_fd, buf, sizeof buf, got);
    if (error == 0 && got > 0) break;
    if (error != EAGAIN) return false;  // the end, or a failed read
    pollfd wait{in_fd, POLLIN, 0};
    poll(&wait, 1, -1);
  }
  pollfd fd{in_fd, POLLIN, 0};
  while (poll(&fd, 1, decoder_.escape_delay_ms()) > 0 && (fd.revents & POLLIN) &&
         io::ReadSome(in_fd, buf, sizeof buf, got) == 0 && got > 0) {
  }
  return true;
}

void TerminalInput::DiscardTypeAhead() {
  tcflush(session_.in_fd(), TCIFLUSH);
  decoder_.Discard();
}

// A resize, or the terminal taken back after a stop, while the program waits
// is drawn at once.
void TerminalInput::Woken() {
  char buf[64];
  std::size_t got = 0;
  while (io::ReadSome(session_.wake_fd(), buf, sizeof buf, got) == 0 && got > 0) {
  }
  if (!session_.suspended()) redraw_();
}

void TerminalInput::InputEnded() { throw ProgramEnd{1, "The terminal has gone: its input ended."}; }

}  // namespace quelt::console
