#pragma once
// A console for tests: events come from a script, the video memory is read
// back directly, tones and waits are recorded and move a virtual clock, so no
// test ever sleeps.
#include <deque>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/console/console.h"

namespace quelt::console {

// Thrown when a screen asks for an event the script does not have: a test
// that forgot a key fails at once instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("headless console: no more scripted events") {}
};

struct Pause {
  int ms = 0;
};

struct PlayedTone {
  Tone tone;
  SoundKind kind;
  std::uint64_t at_ms;  // virtual time when it started
  friend bool operator==(const PlayedTone&, const PlayedTone&) = default;
};

class HeadlessConsole : public Console {
 public:
  explicit HeadlessConsole(int rows = 25, bool colour = true, bool mouse = true)
      : Console(rows), colour_(colour), mouse_(mouse) {}

  bool colour() const override { return colour_; }
  bool mouse_present() const override { return mouse_; }

  // Script building: events, and pauses of virtual time between them.
  HeadlessConsole& Push(const Event& e);
  HeadlessConsole& PushKey(int code) { return Push(Event::KeyCode(code)); }
  HeadlessConsole& PushKeys(std::initializer_list<int> codes);
  // Each byte of text as a key (code page 437 characters).
  HeadlessConsole& Type(const std::string& text);
  HeadlessConsole& PushPause(int ms);
  // A left click: press and release at one cell.
  HeadlessConsole& Click(int col, int row);
  std::size_t pending() const { return script_.size(); }

  Event WaitEvent() override;
  std::optional<Event> PollEvent(int timeout_ms) override;
  void Play(std::span<const Tone> tones, SoundKind kind) override;
  void Wait(int ms) override;
  std::uint64_t NowMs() override { return now_ms_; }
  void Suspend() override;
  void Resume() override;
  // Records the line and whether the terminal was handed back at the time,
  // then takes the next scripted key.
  void ShowLineAndWaitForKey(std::string_view line) override;
  // Records the call and whether the terminal was handed back at the time;
  // the scripted events stay, since they stand for keys typed later.
  void DiscardTypeAhead() override { type_ahead_discards_.push_back(suspended_); }

  // What the test reads back.
  const std::vector<PlayedTone>& tones() const { return tones_; }
  void ClearTones() { tones_.clear(); }
  const std::vector<int>& waits() const { return waits_; }
  bool suspended() const { return suspended_; }
  int suspend_count() const { return suspend_count_; }
  struct ShownLine {
    std::string text;
    bool while_suspended;
  };
  const std::vector<ShownLine>& lines_shown() const { return lines_shown_; }
  // For each discarding of typed-ahead keys, whether the terminal was
  // handed back then.
  const std::vector<bool>& type_ahead_discards() const { return type_ahead_discards_; }
  // Row `row` as text (code page 437 bytes), columns 1..80.
  std::string RowText(int row) const;
  // Columns c1..c2 of a row as text.
  std::string Text(int c1, int c2, int row) const;

  // The screen and cursor as they were shown at the last wait for an event:
  // what the user saw while a screen waited. A test whose script ends while
  // a screen still waits reads the screen here, since leaving the screen by
  // the exception may restore what lay under its windows.
  const VideoMemory& shown() const { return shown_; }
  const CursorState& shown_cursor() const { return shown_cursor_; }
  std::string ShownText(int c1, int c2, int row) const;

 private:
  bool colour_;
  bool mouse_;
  void Show();

  std::deque<std::variant<Event, Pause>> script_;
  VideoMemory shown_{25};
  CursorState shown_cursor_;
  std::vector<PlayedTone> tones_;
  std::vector<int> waits_;
  std::uint64_t now_ms_ = 0;
  bool suspended_ = false;
  int suspend_count_ = 0;
  std::vector<ShownLine> lines_shown_;
  std::vector<bool> type_ahead_discards_;
};

}  // namespace quelt::console
