#pragma once
// Turns console events into the codes screens act on: keys as they come,
// mouse presses as 513 (left), 514 (right) or 523 (left double click, told
// apart by waiting for a second press), plus the release and drag of the left
// button. Sounds the key click after every event it returns once the click is
// switched on.
#include <optional>

#include "platform/console/console.h"
#include "platform/console/key_codes.h"

namespace quelt::toolkit {

struct Input {
  int code = 0;
  int col = 0;  // the pointer's cell, for mouse codes
  int row = 0;
  bool is_mouse() const { return code > keys::kMouseBase; }
};

class KeyReader {
 public:
  static constexpr int kDefaultDoubleClickMs = 350;

  explicit KeyReader(console::Console& console) : console_(console) {}

  Input Read();

  // The key click: 50 Hz for 5 ms after every key or mouse event returned.
  void SetClick(bool on) { click_ = on; }
  bool click() const { return click_; }

  // How long a left press waits for a second one; 0 reports presses at once.
  void SetDoubleClickMs(int ms) { double_click_ms_ = ms; }
  int double_click_ms() const { return double_click_ms_; }

 private:
  std::optional<Input> Translate(const console::Event& e);
  Input WaitForSecondPress(const Input& first);

  console::Console& console_;
  bool click_ = false;
  int double_click_ms_ = 0;
  std::optional<console::Event> pushed_back_;
};

// Sets the double-click wait for as long as it lives and puts the one before
// back however the component that set it ends.
class DoubleClickWait {
 public:
  DoubleClickWait(KeyReader& keys, int ms) : keys_(keys), saved_(keys.double_click_ms()) { keys.SetDoubleClickMs(ms); }
  ~DoubleClickWait() { keys_.SetDoubleClickMs(saved_); }
  DoubleClickWait(const DoubleClickWait&) = delete;
  DoubleClickWait& operator=(const DoubleClickWait&) = delete;

 private:
  KeyReader& keys_;
  int saved_;
};

}  // namespace quelt::toolkit
