// The console on a terminal: the session that holds the terminal, the
// display that shows the video memory on it and the input that reads it,
// joined behind the console's interface, and the speaker.
#include "platform/console/terminal_console.h"

#include <algorithm>
#include <utility>

#include "platform/console/terminal_display.h"
#include "platform/console/terminal_input.h"
#include "platform/console/terminal_restore.h"
#include "platform/console/terminal_session.h"

namespace quelt::console {

namespace {

class TerminalConsole final : public Console {
 public:
  explicit TerminalConsole(std::unique_ptr<TerminalSession> session)
      : Console(session->rows()),
        session_(std::move(session)),
        display_(*session_, video_),
        input_(*session_, display_, [this] { Present(); }) {
    display_.CheckSize();
  }

  bool colour() const override { return session_->caps().colours > 0; }
  bool mouse_present() const override { return session_->caps().mouse; }

  // While keys are waiting no frame is drawn: the screen is shown once they
  // have been taken, before the read waits (pauses and tones still show it).
  Event WaitEvent() override {
    if (!input_.KeysWaiting()) Present();
    return *input_.Read(std::nullopt);
  }
  std::optional<Event> PollEvent(int timeout_ms) override {
    if (!input_.KeysWaiting()) Present();
    return input_.Read(input_.NowMs() + static_cast<std::uint64_t>(std::max(0, timeout_ms)));
  }

  // The Linux console sounds each tone at its pitch; any other terminal
  // rings its bell once for an attention signal and stays silent for a
  // click. Either way every tone is waited out. A click follows a key just
  // read, before the screen has acted on it: what a frame would show then,
  // the key is about to change, so a click draws nothing, and a burst of
  // keys costs one frame with the click as without.
  void Play(std::span<const Tone> tones, SoundKind kind) override {
    if (kind != SoundKind::Click) Present();
    const TerminalCaps& caps = session_->caps();
    if (caps.linux_console) {
      for (const Tone& t : tones) {
        if (t.hz > 0 && t.ms > 0) session_->Send(LinuxToneCode(t));
        input_.Sleep(t.ms);
      }
      session_->Send(kLinuxToneReset);
      return;
    }
    int total = 0;
    for (const Tone& t : tones) total += std::max(0, t.ms);
    if (kind == SoundKind::Attention && !tones.empty()) session_->Send(session_->strings().beep_code);
    input_.Sleep(total);
  }

  void Wait(int ms) override {
    Present();
    input_.Sleep(ms);
  }

  std::uint64_t NowMs() override { return input_.NowMs(); }

  void Suspend() override { session_->Suspend(); }

  void Resume() override {
    if (!session_->suspended()) return;
    session_->Resume();
    display_.ForgetShown();
    display_.CheckSize();
    Present();
  }

  // On the handed-back terminal: the line goes under whatever a child
  // program printed there, and one key is read there.
  void ShowLineAndWaitForKey(std::string_view line) override {
    if (!session_->suspended()) {
      Console::ShowLineAndWaitForKey(line);
      return;
    }
    display_.ShowLinesNow(line);
    input_.WaitForKeyHandedBack();
  }

  void DiscardTypeAhead() override { input_.DiscardTypeAhead(); }

  std::string TerminalText(std::string_view cp437) const override {
    return EncodeForTerminal(session_->caps().charset, cp437);
  }

 protected:
  // While the terminal is handed back, the cursor and the clearing act on the
  // terminal's own screen at once.
  void CursorChanged() override {
    if (!session_->suspended()) return;
    const bool hidden = cursor().shape == CursorShape::Hidden;
    if (hidden) terminal_restore::SetCursorHiddenHandedBack(true);  // before it is hidden
    display_.ShowCursorNow(cursor());
    if (!hidden) terminal_restore::SetCursorHiddenHandedBack(false);
  }
  void ScreenCleared() override {
    if (session_->suspended()) display_.ClearNow();
  }

 private:
  void Present() { display_.Present(cursor()); }

  std::unique_ptr<TerminalSession> session_;
  TerminalDisplay display_;
  TerminalInput input_;
};

}  // namespace

Result<std::unique_ptr<Console>> OpenTerminalConsole() { return OpenTerminalConsole(TerminalOptions{}); }

Result<std::unique_ptr<Console>> OpenTerminalConsole(const TerminalOptions& options) {
  auto session = TerminalSession::Open(options);
  if (!session) return Fail(session.error());
  return std::unique_ptr<Console>(std::make_unique<TerminalConsole>(std::move(session).value()));
}

}  // namespace quelt::console
