/*
 * Plays back a scripted user without real time passing. WaitEvent and PollEvent take items from
 * the front of script_, while pauses, tones and waits only advance now_ms_. Both first copy the
 * live screen and cursor, so ShownText reads the screen as of the last request for an event, and
 * Text reads it as it is now.
 */
#include "platform/console/headless_console.h"

namespace quelt::console {

HeadlessConsole& HeadlessConsole::Push(const Event& e) {
  script_.emplace_back(e);
  return *this;
}

HeadlessConsole& HeadlessConsole::PushKeys(std::initializer_list<int> codes) {
  for (int c : codes) PushKey(c);
  return *this;
}

HeadlessConsole& HeadlessConsole::Type(const std::string& text) {
  // Unsigned, so bytes from 128 up become codes 128 to 255, not negative ones.
  for (unsigned char c : text) PushKey(c);
  return *this;
}

HeadlessConsole& HeadlessConsole::PushPause(int ms) {
  script_.emplace_back(Pause{ms});
  return *this;
}

HeadlessConsole& HeadlessConsole::Click(int col, int row) {
  Push(Event::Press(col, row));
  return Push(Event::Release(col, row));
}

void HeadlessConsole::Show() {
  shown_ = video();
  shown_cursor_ = cursor();
}

Event HeadlessConsole::WaitEvent() {
  Show();
  while (!script_.empty()) {
    auto item = script_.front();
    script_.pop_front();
    if (auto* p = std::get_if<Pause>(&item)) {
      now_ms_ += static_cast<std::uint64_t>(p->ms);
      continue;
    }
    return std::get<Event>(item);
  }
  // Pauses at the script's end have already moved the clock by now.
  throw ScriptExhausted();
}

std::optional<Event> HeadlessConsole::PollEvent(int timeout_ms) {
  Show();
  int left = timeout_ms;
  while (!script_.empty()) {
    if (auto* p = std::get_if<Pause>(&script_.front())) {
      // A pause at least as long as the time left uses up the poll: with 50 ms scripted and a
      // timeout of 20, the clock gains 20 and 30 ms stay for the next call. An equal pause is
      // removed, but the event behind it still waits for another poll.
      if (p->ms >= left) {
        p->ms -= left;
        now_ms_ += static_cast<std::uint64_t>(left);
        if (p->ms == 0) script_.pop_front();
        return std::nullopt;
      }
      left -= p->ms;
      now_ms_ += static_cast<std::uint64_t>(p->ms);
      script_.pop_front();
      continue;
    }
    Event e = std::get<Event>(script_.front());
    script_.pop_front();
    return e;
  }
  // Nothing more is scripted: the wait runs out.
  now_ms_ += static_cast<std::uint64_t>(left);
  return std::nullopt;
}

void HeadlessConsole::Play(std::span<const Tone> tones, SoundKind kind) {
  for (const Tone& t : tones) {
    // Stamped before the clock moves: tones of 100 and 50 ms from time 0 start at 0 and 100.
    tones_.push_back(PlayedTone{t, kind, now_ms_});
    now_ms_ += static_cast<std::uint64_t>(t.ms);
  }
}

void HeadlessConsole::Wait(int ms) {
  waits_.push_back(ms);
  now_ms_ += static_cast<std::uint64_t>(ms);
}

void HeadlessConsole::Suspend() {
  suspended_ = true;
  ++suspend_count_;
}

void HeadlessConsole::Resume() { suspended_ = false; }

void HeadlessConsole::ShowLineAndWaitForKey(std::string_view line) {
  lines_shown_.push_back(ShownLine{std::string(line), suspended_});
  // Events other than keys are dropped; a script without a key ends in ScriptExhausted.
  while (WaitEvent().kind != Event::Kind::Key) {
  }
}

std::string HeadlessConsole::RowText(int row) const { return Text(1, VideoMemory::kColumns, row); }

namespace {
std::string CellsText(const VideoMemory& vm, int c1, int c2, int row) {
  std::string s;
  // Both end columns are included; c1 beyond c2 gives an empty string.
  for (int c = c1; c <= c2; ++c) s.push_back(static_cast<char>(vm.at(c, row).ch));
  return s;
}
}  // namespace

std::string HeadlessConsole::Text(int c1, int c2, int row) const { return CellsText(video(), c1, c2, row); }
std::string HeadlessConsole::ShownText(int c1, int c2, int row) const { return CellsText(shown_, c1, c2, row); }

}  // namespace quelt::console
