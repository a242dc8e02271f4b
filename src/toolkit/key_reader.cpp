/*
 * Blocks until a console event becomes an input code, dropping events that have none. A left press
 * may be held back while a second one is awaited; another event that ends the wait is kept in a
 * single slot and comes out at the next read.
 */
#include "toolkit/key_reader.h"

#include <array>

namespace quelt::toolkit {

using console::Event;

std::optional<Input> KeyReader::Translate(const Event& e) {
  switch (e.kind) {
    case Event::Kind::Key: return Input{e.key, 0, 0};
    case Event::Kind::MousePress:
      if (e.button == Event::Button::Left) return Input{keys::kLeftClick, e.col, e.row};
      if (e.button == Event::Button::Right) return Input{keys::kRightClick, e.col, e.row};
      return std::nullopt;
    case Event::Kind::MouseRelease:
      if (e.button == Event::Button::Left) return Input{keys::kLeftRelease, e.col, e.row};
      return std::nullopt;
    case Event::Kind::MouseMove:
      if (e.button == Event::Button::Left) return Input{keys::kLeftDrag, e.col, e.row};
      return std::nullopt;
  }
  return std::nullopt;
}

// Takes a second left press on whatever cell and reports that cell, not the first one. A release
// swallowed here does not reach the caller, so code that follows releases sets the wait to 0.
Input KeyReader::WaitForSecondPress(const Input& first) {
  std::uint64_t deadline = console_.NowMs() + static_cast<std::uint64_t>(double_click_ms_);
  for (;;) {
    std::uint64_t now = console_.NowMs();
    // Tested before the subtraction below, which is unsigned and would wrap past the deadline.
    if (now >= deadline) return first;
    auto e = console_.PollEvent(static_cast<int>(deadline - now));
    if (!e) return first;
    if (e->kind == Event::Kind::MousePress && e->button == Event::Button::Left)
      return Input{keys::kLeftDoubleClick, e->col, e->row};
    // The first click's release and small movements belong to the click.
    if (e->kind == Event::Kind::MouseRelease || e->kind == Event::Kind::MouseMove) continue;
    // Read() empties the slot before it calls this, so no kept event is overwritten.
    pushed_back_ = *e;
    return first;
  }
}

Input KeyReader::Read() {
  std::optional<Input> in;
  while (!in) {
    Event e;
    if (pushed_back_) {
      e = *pushed_back_;
      pushed_back_.reset();
    } else {
      e = console_.WaitEvent();
    }
    in = Translate(e);
  }
  if (in->code == keys::kLeftClick && double_click_ms_ > 0) in = WaitForSecondPress(*in);
  if (click_) {
    static constexpr std::array<console::Tone, 1> kClick{{{50, 5}}};
    console_.Play(kClick, console::SoundKind::Click);
  }
  return *in;
}

}  // namespace quelt::toolkit
