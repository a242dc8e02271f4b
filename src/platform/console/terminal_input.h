#pragma once
// Keys and mouse events from the terminal, and the waits between them, on the
// program's clock. Bytes go through the key decoder; a partial escape
// sequence is given up only when nothing more is readable and nothing has
// come for the escape delay. A resize, or the terminal taken back after a
// stop, wakes any wait so the screen is drawn at once.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/console/console.h"
#include "platform/console/key_decoder.h"
#include "platform/console/terminal_display.h"
#include "platform/console/terminal_session.h"

namespace quelt::console {

class TerminalInput {
 public:
  // `redraw` shows the video memory before a read waits and when a wait is
  // woken. The terminal's answers about its cursor go to the display.
  TerminalInput(TerminalSession& session, TerminalDisplay& display, std::function<void()> redraw);

  std::uint64_t NowMs() const;
  // The next event that lands on the screen; nothing once the deadline has
  // passed (no deadline: waits for ever). Ends the program when the input
  // has ended.
  std::optional<Event> Read(std::optional<std::uint64_t> deadline);
  // Waits out a pause, drawing at once when woken and reading what is typed
  // meanwhile (the terminal held by the program only).
  void Sleep(int ms);
  // On the handed-back terminal: one key, with the rest of its escape
  // sequence, read with echo and line editing off; the terminal's modes are
  // left as they were. Ends the program when the input has ended.
  void WaitForKeyHandedBack();
  // Keys waiting in the terminal and bytes read but not yet decoded.
  void DiscardTypeAhead();
  // Whether keys are waiting: readable, or read and not yet taken. What
  // the terminal has sent is read first, so that its answers, which are no
  // keys, are taken and do not count.
  bool KeysWaiting();

 private:
  // How many undecoded bytes a pause reads at most.
  static constexpr std::size_t kMostBufferedWhileBusy = 64 * 1024;

  std::optional<Event> NextAccepted();
  // Hands the terminal's answers decoded so far to the display.
  void PassReports();
  // Waits up to wait_ms (-1: for ever) for a wake-up and, when `reading` or
  // while the terminal is the program's, for input; reads what came.
  void Pump(int wait_ms, bool reading);
  bool ReadOneKeyRaw();
  void Woken();
  // The terminal's input has ended (hung up): no wait can be answered, so
  // the program ends, handing the terminal back on its way out.
  [[noreturn]] void InputEnded();

  TerminalSession& session_;
  TerminalDisplay& display_;
  std::function<void()> redraw_;
  KeyDecoder decoder_;
  bool input_ended_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace quelt::console
