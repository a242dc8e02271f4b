/*
 * Turns a key and an xterm modifier number into a DOS key code by looking it up in a constant
 * table. The key picks the row and the modifier bits pick one of its four columns. Static
 * assertions tie the row order to the enum at compile time, so the lookup can index directly
 * without searching.
 */
#include "platform/console/named_keys.h"

#include <array>
#include <cstddef>

#include "platform/console/key_codes.h"

namespace quelt::console {

namespace {

// Rows fill these fields by position and all are int, so reordering them would swap codes without
// a compile error.
struct ModifiedCodes {
  int plain, shift, ctrl, alt;
};

// F1 to F10 by number: each modifier has a run of ten.
constexpr ModifiedCodes FunctionKey(int n) {
  // Works only while each run's codes are consecutive: n = 5 gives kF1 + 4 and kCtrlF1 + 4. F11
  // and F12 lie outside the runs and have written-out rows.
  return {keys::kF1 + n - 1, keys::kShiftF1 + n - 1, keys::kCtrlF1 + n - 1, keys::kAltF1 + n - 1};
}

// Indexed by NamedKey. A shifted cursor key is the plain key, as on a PC
// keyboard.
constexpr std::array<ModifiedCodes, 22> kNamedKeyCodes = {{
    {keys::kUp, keys::kUp, keys::kCtrlUp, keys::kAltUp},
    {keys::kDown, keys::kDown, keys::kCtrlDown, keys::kAltDown},
    {keys::kLeft, keys::kLeft, keys::kCtrlLeft, keys::kAltLeft},
    {keys::kRight, keys::kRight, keys::kCtrlRight, keys::kAltRight},
    {keys::kHome, keys::kHome, keys::kCtrlHome, keys::kAltHome},
    {keys::kEnd, keys::kEnd, keys::kCtrlEnd, keys::kAltEnd},
    {keys::kPgUp, keys::kPgUp, keys::kCtrlPgUp, keys::kAltPgUp},
    {keys::kPgDn, keys::kPgDn, keys::kCtrlPgDn, keys::kAltPgDn},
    {keys::kIns, keys::kIns, keys::kCtrlIns, keys::kAltIns},
    {keys::kDel, keys::kDel, keys::kCtrlDel, keys::kAltDel},
    FunctionKey(1),
    FunctionKey(2),
    FunctionKey(3),
    FunctionKey(4),
    FunctionKey(5),
    FunctionKey(6),
    FunctionKey(7),
    FunctionKey(8),
    FunctionKey(9),
    FunctionKey(10),
    {keys::kF11, keys::kShiftF11, keys::kCtrlF11, keys::kAltF11},
    {keys::kF12, keys::kShiftF12, keys::kCtrlF12, keys::kAltF12},
}};

// The table's rows follow NamedKey: one row per key, each where its key's
// value says, so DosKeyCode can index it.
constexpr std::size_t RowOf(NamedKey key) { return static_cast<std::size_t>(key); }
// F12 is the last enumerator, so its value 21 plus one must equal the 22 rows.
static_assert(kNamedKeyCodes.size() == RowOf(NamedKey::F12) + 1);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Up)].plain == keys::kUp);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Down)].plain == keys::kDown);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Left)].plain == keys::kLeft);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Right)].plain == keys::kRight);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Home)].plain == keys::kHome);
static_assert(kNamedKeyCodes[RowOf(NamedKey::End)].plain == keys::kEnd);
static_assert(kNamedKeyCodes[RowOf(NamedKey::PgUp)].plain == keys::kPgUp);
static_assert(kNamedKeyCodes[RowOf(NamedKey::PgDn)].plain == keys::kPgDn);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Ins)].plain == keys::kIns);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Del)].plain == keys::kDel);
static_assert(kNamedKeyCodes[RowOf(NamedKey::F1)].plain == keys::kF1);
static_assert(kNamedKeyCodes[RowOf(NamedKey::F5)].plain == keys::kF5);
static_assert(kNamedKeyCodes[RowOf(NamedKey::F10)].plain == keys::kF10);
static_assert(kNamedKeyCodes[RowOf(NamedKey::F11)].plain == keys::kF11);
static_assert(kNamedKeyCodes[RowOf(NamedKey::F12)].plain == keys::kF12);
// Checks that the Ctrl and Alt runs are consecutive as far as F5.
static_assert(FunctionKey(5).ctrl == keys::kCtrlF5 && FunctionKey(5).alt == keys::kAltF5);

}  // namespace

int DosKeyCode(NamedKey key, int modifier) {
  const ModifiedCodes& c = kNamedKeyCodes[RowOf(key)];
  // Removing xterm's offset leaves the bit sum: 6 becomes 5, Ctrl and Shift. Zero and negative
  // numbers count as no modifier.
  const int bits = modifier > 1 ? modifier - 1 : 0;
  // The test order sets the precedence: modifier 4 leaves bits 3, Alt and Shift, and returns the
  // Alt code. Bits above 4 are ignored, so 9 gives the plain code.
  if (bits & 4) return c.ctrl;
  if (bits & 2) return c.alt;
  if (bits & 1) return c.shift;
  return c.plain;
}

}  // namespace quelt::console
