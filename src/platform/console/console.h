#pragma once
// The console: video memory, cursor, keyboard and mouse events, speaker and
// clock. One interface, two back ends: the terminal (ncursesw) and a headless
// one that tests script.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/video_memory.h"
#include "platform/base/message_break.h"
#include "platform/base/positions.h"

namespace quelt::console {

enum class CursorShape { Hidden, Underline, HalfBlock };

// A keyboard or mouse event at the console's level. Keys already carry the DOS
// key code (a character code, or 256 + scan code for an extended key). Mouse
// events carry the cell under the pointer, counted from 1.
struct Event {
  enum class Kind { Key, MousePress, MouseRelease, MouseMove };
  enum class Button { None, Left, Right, Middle };
  Kind kind = Kind::Key;
  int key = 0;
  Button button = Button::None;
  int col = 0;
  int row = 0;
  friend bool operator==(const Event&, const Event&) = default;

  static Event KeyCode(int code) { return Event{Kind::Key, code, Button::None, 0, 0}; }
  static Event Press(int col, int row, Button b = Button::Left) { return Event{Kind::MousePress, 0, b, col, row}; }
  static Event Release(int col, int row, Button b = Button::Left) { return Event{Kind::MouseRelease, 0, b, col, row}; }
  static Event Move(int col, int row, Button held = Button::Left) { return Event{Kind::MouseMove, 0, held, col, row}; }
};

struct Tone {
  int hz = 0;
  int ms = 0;
  friend bool operator==(const Tone&, const Tone&) = default;
};

// Attention signals (two-tone, refusal beep, F1 beep) ring the bell once on a
// terminal that cannot play tones; clicks stay silent there.
enum class SoundKind { Attention, Click };

struct CursorState {
  int col = 1;
  int row = 1;
  CursorShape shape = CursorShape::Underline;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

class Console {
 public:
  virtual ~Console() = default;

  VideoMemory& video() { return video_; }
  const VideoMemory& video() const { return video_; }
  int rows() const { return video_.rows(); }

  // False on a display without colours: screens then use monochrome attributes.
  virtual bool colour() const = 0;
  virtual bool mouse_present() const = 0;

  // The cursor is a record here; the back end shows it when it waits.
  // While the terminal is handed back (Suspend), cursor changes and
  // ClearScreen act on the terminal's own screen at once: the exit screen and
  // the archiver run work there.
  void SetCursor(int col, int row) {
    cursor_.col = col;
    cursor_.row = row;
    CursorChanged();
  }
  void SetCursorShape(CursorShape s) {
    cursor_.shape = s;
    CursorChanged();
  }
  const CursorState& cursor() const { return cursor_; }
  void SetCursorState(const CursorState& s) {
    cursor_ = s;
    CursorChanged();
  }
  // Spaces in the normal colour (7) everywhere, cursor top-left.
  void ClearScreen() {
    for (int r = 1; r <= video_.rows(); ++r)
      for (int c = 1; c <= video_.columns(); ++c) video_.at(c, r) = Cell{};
    cursor_.col = 1;
    cursor_.row = 1;
    ScreenCleared();
  }

  // The mouse pointer's visibility, as a DOS mouse driver keeps it.
  void SetPointerVisible(bool on) { pointer_visible_ = on; }
  bool pointer_visible() const { return pointer_visible_; }

  // Shows the video memory, then waits for the next event. A back end whose
  // input has ended (a script run out, a hung-up terminal) ends the program.
  virtual Event WaitEvent() = 0;
  // Like WaitEvent, but gives up after timeout_ms and returns nothing.
  virtual std::optional<Event> PollEvent(int timeout_ms) = 0;

  // Plays the tones one after another and returns when they have sounded.
  virtual void Play(std::span<const Tone> tones, SoundKind kind) = 0;
  // Shows the video memory and pauses.
  virtual void Wait(int ms) = 0;
  // Milliseconds since some fixed start.
  virtual std::uint64_t NowMs() = 0;

  // Hands the terminal back (normal screen, cooked mode, cursor shown, mouse
  // reporting off) for a child program or the end of the run, and takes the
  // full screen back afterwards. Resume redraws everything.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;

  // A CP437 text (one line, or lines ended by CR LF or LF) as the bytes
  // that show it on the handed-back terminal, in the terminal's character
  // set like every screen; the line ends stay. The headless back end keeps
  // the codes.
  virtual std::string TerminalText(std::string_view cp437) const { return std::string(cp437); }

  // Throws away every key and mouse event typed ahead and not yet read, so
  // that none of them reaches a child program that reads the terminal.
  virtual void DiscardTypeAhead() = 0;

  // While the terminal is handed back: shows a message (one line, or lines
  // separated by LF) on the terminal's own screen, under what a child
  // program printed there, and waits for a key; the terminal stays handed
  // back. A back end that cannot write on the handed-back screen keeps this
  // default: it takes the screen back, shows the lines on the last rows,
  // waits for a key and hands the terminal back again.
  virtual void ShowLineAndWaitForKey(std::string_view line) {
    Resume();
    ClearScreen();
    const std::vector<std::string_view> lines = text::MessageLines(line);
    int row = video_.rows() - CountOf(lines);
    for (std::string_view piece : lines) {
      if (++row < 1) continue;
      for (std::size_t i = 0; i < piece.size() && i < SizeOf(video_.columns()); ++i)
        video_.at(static_cast<int>(i) + 1, row).ch = static_cast<std::uint8_t>(piece[i]);
    }
    while (WaitEvent().kind != Event::Kind::Key) {
    }
    Suspend();
  }

 protected:
  explicit Console(int rows) : video_(rows) {}
  virtual void CursorChanged() {}
  virtual void ScreenCleared() {}
  VideoMemory video_;

 private:
  CursorState cursor_;
  bool pointer_visible_ = false;
};

}  // namespace quelt::console
