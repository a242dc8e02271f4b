#pragma once
// The keys terminals send as sequences, and their DOS codes with modifiers.

namespace quelt::console {

// The keys that terminals send as sequences, before modifiers.
enum class NamedKey {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12
};

// The DOS code of a key with xterm's modifier number (1 none, then 1 + the
// sum of Shift 1, Alt 2, Ctrl 4). Ctrl wins over Alt, Alt over Shift; a
// shifted cursor key is the plain key, as on a PC keyboard.
int DosKeyCode(NamedKey key, int modifier = 1);

}  // namespace quelt::console
