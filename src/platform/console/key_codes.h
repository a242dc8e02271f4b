#pragma once
// Key codes as DOS programs read them: a plain key is its character code, an
// extended key is 256 + its scan code. Mouse events are numbered above 512.
namespace quelt::keys {

inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;

inline constexpr int kShiftTab = 271;
inline constexpr int kAltD = 288;
inline constexpr int kF1 = 315;
inline constexpr int kF5 = 319;
inline constexpr int kF10 = 324;
inline constexpr int kHome = 327;
inline constexpr int kUp = 328;
inline constexpr int kPgUp = 329;
inline constexpr int kLeft = 331;
inline constexpr int kRight = 333;
inline constexpr int kEnd = 335;
inline constexpr int kDown = 336;
inline constexpr int kPgDn = 337;
inline constexpr int kIns = 338;
inline constexpr int kDel = 339;
inline constexpr int kCtrlF5 = 354;
inline constexpr int kAltF5 = 364;
inline constexpr int kCtrlPgDn = 374;
inline constexpr int kCtrlPgUp = 388;

inline constexpr int kLeftClick = 513;
inline constexpr int kRightClick = 514;
inline constexpr int kLeftDoubleClick = 523;
// The key reader's own codes for the rest of a mouse gesture, which the menu
// and window dragging follow: the left button let go, and the pointer moved
// while the left button is held.
inline constexpr int kLeftRelease = 515;
inline constexpr int kLeftDrag = 516;

}  // namespace quelt::keys
