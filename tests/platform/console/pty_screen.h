#pragma once
// A pseudo-terminal whose far end feeds a terminal emulator (libvterm): a
// console opened on it is checked by what the emulator shows.
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace quelt::console::testing {

inline std::string WithoutRepeats(const std::string& in, bool beyond_ascii_only, std::string& cut, char& last);

class PtyScreen {
 public:
  // utf8 false: the emulator reads bytes as a terminal without UTF-8 does.
  // answers false: it answers nothing the console asks.
  explicit PtyScreen(int rows = 25, int cols = 80, bool utf8 = true, bool answers = true);
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // The console's end of the terminal.
  int slave() const { return slave_; }
  int master() const { return master_; }

  // Waits until the console has sent everything and returns the bytes sent
  // since the last call. The emulator takes the bytes as they come and
  // answers what the console asks (such as the cursor's place) at once.
  std::string Settle();
  // Types bytes as the terminal would send them.
  void Type(const std::string& bytes);
  // Makes the terminal a new size (the console still has to be told).
  void Resize(int rows, int cols);
  // A terminal far away: from now on its answers are held back until
  // ReleaseAnswers sends them.
  void HoldAnswers();
  void ReleaseAnswers();
  // A terminal that repeats nothing (as pyte), or ASCII only (as tmux):
  // those repeat codes (ESC [ n b) are lost before the emulator, which then
  // answers as such a terminal.
  void IgnoreRepeats(bool beyond_ascii_only);

  // The emulator's state.
  VTermScreenCell CellAt(int col, int row) const;  // from 1
  std::u32string RowText(int row) const;
  VTermPos cursor() const;
  bool alt_screen() const { return Locked(alt_screen_); }
  bool cursor_visible() const { return Locked(cursor_visible_); }
  int cursor_shape() const { return Locked(cursor_shape_); }
  // VTERM_PROP_MOUSE_NONE while no mouse reporting is on.
  int mouse_mode() const { return Locked(mouse_mode_); }
  int bells() const { return Locked(bells_); }

 private:
  template <typename T>
  T Locked(const T& value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value;
  }
  void ReadLoop();
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user);
  static int OnBell(void* user);
  static void OnOutput(const char* s, std::size_t len, void* user);

  int master_ = -1;
  int slave_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;  // the emulator and what it reports
  std::string received_;
  bool hold_answers_ = false;
  std::string held_answers_;
  bool ignore_repeats_ = false;
  bool ignore_only_beyond_ascii_ = false;
  std::string cut_code_;  // the start of a code that a read cut off, while repeats are ignored
  char last_shown_ = 0;   // the byte before it
  bool alt_screen_ = false;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  int mouse_mode_ = VTERM_PROP_MOUSE_NONE;
  int bells_ = 0;
};

inline VTermScreenCallbacks g_pty_screen_callbacks{};

inline PtyScreen::PtyScreen(int rows, int cols, bool utf8, bool answers) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  g_pty_screen_callbacks.settermprop = &PtyScreen::OnTermProp;
  g_pty_screen_callbacks.bell = &PtyScreen::OnBell;
  vterm_screen_set_callbacks(screen_, &g_pty_screen_callbacks, this);
  vterm_screen_reset(screen_, 1);
  if (answers) vterm_output_set_callback(vt_, &PtyScreen::OnOutput, this);
  reader_ = std::thread([this] { ReadLoop(); });
}

inline PtyScreen::~PtyScreen() {
  stop_ = true;
  reader_.join();
  close(slave_);
  close(master_);
  vterm_free(vt_);
}

inline void PtyScreen::ReadLoop() {
  while (!stop_) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 10) <= 0 || !(fd.revents & POLLIN)) continue;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    received_.append(buf, static_cast<std::size_t>(n));
    std::string shown(buf, static_cast<std::size_t>(n));
    if (ignore_repeats_) shown = WithoutRepeats(cut_code_ + shown, ignore_only_beyond_ascii_, cut_code_, last_shown_);
    vterm_input_write(vt_, shown.data(), shown.size());
  }
}

// The bytes without ESC [ digits b (only those after a byte beyond ASCII,
// with beyond_ascii_only); a code that may still become one at the end is
// kept in `cut` for the next read, and `last` is the byte before it.
inline std::string WithoutRepeats(const std::string& in, bool beyond_ascii_only, std::string& cut, char& last) {
  std::string out;
  cut.clear();
  for (std::size_t i = 0; i < in.size();) {
    std::size_t j = i + 1;
    if (in[i] == '\x1b' && j < in.size() && in[j] == '[') {
      ++j;
      while (j < in.size() && in[j] >= '0' && in[j] <= '9') ++j;
    }
    if (in[i] == '\x1b' && j == in.size()) {
      cut = in.substr(i);
      break;
    }
    const bool repeat = in[i] == '\x1b' && j > i + 2 && in[j] == 'b';
    if (repeat && (!beyond_ascii_only || static_cast<unsigned char>(last) >= 0x80)) {
      i = j + 1;
      continue;
    }
    const std::size_t end = repeat ? j + 1 : i + 1;
    if (!repeat) last = in[i];
    out.append(in, i, end - i);
    i = end;
  }
  return out;
}

// The emulator's answers go back to the console as the terminal's input
// (it runs under the emulator's lock).
inline void PtyScreen::OnOutput(const char* s, std::size_t len, void* user) {
  auto* self = static_cast<PtyScreen*>(user);
  if (self->hold_answers_) {
    self->held_answers_.append(s, len);
    return;
  }
  if (write(self->master_, s, len) != static_cast<ssize_t>(len)) throw std::runtime_error("write failed");
}

inline void PtyScreen::HoldAnswers() {
  std::lock_guard<std::mutex> lock(mutex_);
  hold_answers_ = true;
}

inline void PtyScreen::ReleaseAnswers() {
  std::lock_guard<std::mutex> lock(mutex_);
  hold_answers_ = false;
  Type(std::exchange(held_answers_, std::string()));
}

inline void PtyScreen::IgnoreRepeats(bool beyond_ascii_only) {
  std::lock_guard<std::mutex> lock(mutex_);
  ignore_repeats_ = true;
  ignore_only_beyond_ascii_ = beyond_ascii_only;
}

inline std::string PtyScreen::Settle() {
  std::string all;
  for (int quiet = 0; quiet < 3;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    std::string chunk;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      chunk.swap(received_);
    }
    if (chunk.empty())
      ++quiet;
    else
      quiet = 0;
    all += chunk;
  }
  return all;
}

inline void PtyScreen::Type(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("write failed");
}

inline void PtyScreen::Resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
  std::lock_guard<std::mutex> lock(mutex_);
  vterm_set_size(vt_, rows, cols);
}

inline VTermScreenCell PtyScreen::CellAt(int col, int row) const {
  VTermScreenCell cell{};
  std::lock_guard<std::mutex> lock(mutex_);
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return cell;
}

inline std::u32string PtyScreen::RowText(int row) const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  std::u32string s;
  for (int c = 1; c <= cols; ++c) {
    const uint32_t ch = CellAt(c, row).chars[0];
    s.push_back(ch == 0 ? U' ' : static_cast<char32_t>(ch));
  }
  return s;
}

inline VTermPos PtyScreen::cursor() const {
  VTermPos pos{};
  std::lock_guard<std::mutex> lock(mutex_);
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos;
}

inline int PtyScreen::OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtyScreen*>(user);
  switch (prop) {
    case VTERM_PROP_ALTSCREEN: self->alt_screen_ = val->boolean; break;
    case VTERM_PROP_CURSORVISIBLE: self->cursor_visible_ = val->boolean; break;
    case VTERM_PROP_CURSORSHAPE: self->cursor_shape_ = val->number; break;
    case VTERM_PROP_MOUSE: self->mouse_mode_ = val->number; break;
    default: break;
  }
  return 1;
}

inline int PtyScreen::OnBell(void* user) {
  ++static_cast<PtyScreen*>(user)->bells_;
  return 1;
}

}  // namespace quelt::console::testing
