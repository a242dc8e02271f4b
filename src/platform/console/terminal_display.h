#pragma once
// The terminal's picture of the video memory: only the cells that changed are
// drawn, the cursor follows, and a terminal too small for the video memory
// gets a message in its place until it is large enough again. While the
// terminal is handed back, cursor moves and clearing go straight to the
// terminal's own screen.
//
// On a terminal in UTF-8 or one byte a character, with colours or without,
// the display writes the frames itself (see frame_writer.h), as few bytes as
// it can; the terminal library then only clears the screen, shows the
// too-small message and takes the terminal over and back. Elsewhere (a
// single-byte terminal that repeats, a monochrome one that cannot be moved
// about in reverse video) the terminal library draws.
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/console/console.h"
#include "platform/console/cursor_report.h"
#include "platform/console/frame_writer.h"
#include "platform/console/terminal_session.h"
#include "platform/console/video_memory.h"

namespace quelt::console {

class TerminalDisplay {
 public:
  // How long the first screen's background (the one character in one
  // colour that fills most of it) waits for the terminal's answers whether
  // it repeats: long enough for them to come back over a 2,400 bps modem
  // (the answers follow some 110 bytes of start-up codes) or a link 400 ms
  // away, whose bytes are dear. The rest of the screen goes out at once.
  static constexpr int kBackgroundWaitMs = 1000;

  TerminalDisplay(TerminalSession& session, const VideoMemory& video);

  const VideoMemory& video() const { return video_; }
  bool too_small() const { return too_small_; }

  // Shows the video memory and the cursor; nothing while handed back.
  void Present(const CursorState& cursor);
  // Reads the terminal's size, and draws everything again at the next Present.
  void CheckSize();
  // After the terminal was handed back: the terminal's screen holds nothing
  // of ours any more.
  void ForgetShown();

  // On the handed-back terminal, at once.
  void ShowCursorNow(const CursorState& cursor) const;
  void ClearNow() const;
  // Lines under whatever a child program printed there.
  void ShowLinesNow(std::string_view lines) const;

  // The terminal's answer to a question about the cursor's place, whenever
  // it came.
  void CursorReported(const CursorReport& report);
  // Milliseconds until cells held back for the terminal's answers are
  // drawn without them; nothing when none are held back.
  std::optional<int> MsUntilHeldCellsDue() const;

 private:
  void DrawCell(int col, int row, Cell cell);
  void ShowTooSmall();
  // Before the terminal library draws: the terminal in the default colours
  // and attributes it believes, the alternate character set off, and the
  // cursor's place forgotten.
  void HandToLibrary();
  void PresentWritten(const CursorState& cursor, bool visible);
  bool AskWhetherTerminalRepeats();
  // Holds back the background (the one character in one colour that fills
  // most of the screen) until the terminal has answered whether it
  // repeats, or kBackgroundWaitMs have passed.
  void HoldBackground();
  void ReleaseBackground();

  // The row the questions are asked on: not row 1, where an answer would
  // read as a modified F3.
  static constexpr int kRepeatQuestionRow = 5;

  TerminalSession& session_;
  const VideoMemory& video_;
  VideoMemory drawn_;  // what the terminal library's screen holds
  bool full_redraw_ = true;
  bool too_small_ = false;
  bool too_small_shown_ = false;
  std::optional<bool> shown_visible_;
  std::optional<CursorShape> shown_shape_;
  std::unique_ptr<FrameWriter> writer_;  // none where the terminal library draws
  bool repeat_asked_ = false;
  int answers_awaited_ = 0;
  int first_answer_col_ = 0;
  std::optional<std::chrono::steady_clock::time_point> hold_until_;
};

}  // namespace quelt::console
