#pragma once
// Key codes as DOS programs read them: a plain key is its character code, an
// extended key is 256 + its scan code. Mouse events are numbered above 512.
namespace quelt::keys {

// An extended key's code is this plus its scan code; every plain key's code
// is below it.
inline constexpr int kExtendedBase = 256;
// Every mouse event's code is above this.
inline constexpr int kMouseBase = 512;

inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;

inline constexpr int kShiftTab = 271;
inline constexpr int kAltD = 288;
inline constexpr int kF1 = 315;
inline constexpr int kF3 = 317;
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

// The function keys F1 to F10 come in four runs of ten, one per modifier;
// F11 and F12 came later and sit apart, each modifier taking a pair.
inline constexpr int kShiftF1 = 340;
inline constexpr int kCtrlF1 = 350;
inline constexpr int kAltF1 = 360;
inline constexpr int kF11 = 389;
inline constexpr int kF12 = 390;
inline constexpr int kShiftF11 = 391;
inline constexpr int kShiftF12 = 392;
inline constexpr int kCtrlF11 = 393;
inline constexpr int kCtrlF12 = 394;
inline constexpr int kAltF11 = 395;
inline constexpr int kAltF12 = 396;

// The cursor and editing keys with Ctrl or Alt.
inline constexpr int kCtrlLeft = 371;
inline constexpr int kCtrlRight = 372;
inline constexpr int kCtrlEnd = 373;
inline constexpr int kCtrlHome = 375;
inline constexpr int kCtrlUp = 397;
inline constexpr int kCtrlDown = 401;
inline constexpr int kCtrlIns = 402;
inline constexpr int kCtrlDel = 403;
inline constexpr int kAltHome = 407;
inline constexpr int kAltUp = 408;
inline constexpr int kAltPgUp = 409;
inline constexpr int kAltLeft = 411;
inline constexpr int kAltRight = 413;
inline constexpr int kAltEnd = 415;
inline constexpr int kAltDown = 416;
inline constexpr int kAltPgDn = 417;
inline constexpr int kAltIns = 418;
inline constexpr int kAltDel = 419;

// Alt with a key of the top row: 1 to 9, then 0, - and =.
inline constexpr int kAlt1 = 376;
inline constexpr int kAlt0 = 385;
inline constexpr int kAltMinus = 386;
inline constexpr int kAltEquals = 387;

inline constexpr int kLeftClick = 513;
inline constexpr int kRightClick = 514;
inline constexpr int kLeftDoubleClick = 523;
// The key reader's own codes for the rest of a mouse gesture, which the menu
// and window dragging follow: the left button let go, and the pointer moved
// while the left button is held.
inline constexpr int kLeftRelease = 515;
inline constexpr int kLeftDrag = 516;

}  // namespace quelt::keys
