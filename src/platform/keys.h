// PC keyboard codes: plain keys are their character code; extended keys arrive
// as 0 followed by one of these scan codes. Above the platform a key is one
// Key value: the character code, or kExtendedKey | scan code.
#pragma once

#include <cstdint>

namespace kolvarn {

using Key = uint16_t;
inline constexpr Key kExtendedKey = 0x100;

constexpr Key Ext(uint8_t scan) { return static_cast<Key>(kExtendedKey | scan); }
constexpr bool IsExtended(Key k) { return (k & kExtendedKey) != 0; }
// The character of a plain key, 0 for an extended one (or news, input.h).
constexpr uint8_t CharOf(Key k) { return k > 0xFF ? 0 : static_cast<uint8_t>(k); }
// A plain letter in upper case; every other key as it is.
constexpr Key UpperKey(Key k) { return k >= 'a' && k <= 'z' ? static_cast<Key>(k - 'a' + 'A') : k; }

}  // namespace kolvarn

namespace kolvarn::key {

// Plain codes.
inline constexpr uint8_t kCtrlC = 3;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kCtrlEnter = 10;  // also Ctrl+J
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kCtrlQ = 17;
inline constexpr uint8_t kCtrlS = 19;
inline constexpr uint8_t kCtrlT = 20;
inline constexpr uint8_t kCtrlW = 23;
inline constexpr uint8_t kCtrlZ = 26;
inline constexpr uint8_t kEsc = 27;

// Extended (scan) codes.
inline constexpr uint8_t kShiftTab = 15;
// These follow the keyboard rows, not the alphabet. They mean Alt keys only after a 0: 17 alone is
// Ctrl+Q, but 0 then 17 is Alt+W.
inline constexpr uint8_t kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltY = 21,
                         kAltU = 22, kAltI = 23, kAltO = 24, kAltP = 25;
inline constexpr uint8_t kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35,
                         kAltJ = 36, kAltK = 37, kAltL = 38;
inline constexpr uint8_t kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48, kAltN = 49,
                         kAltM = 50;
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                         kF8 = 66, kF9 = 67, kF10 = 68;
// 74, 76 and 78 have no name here, so the block cannot be walked without gaps.
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
// Shift+Fn is 83 + n, Ctrl+Fn 93 + n and Alt+Fn 103 + n, for n from 1 to 10 only.
inline constexpr uint8_t kShiftF1 = 84;  // .. Shift+F10 = 93
inline constexpr uint8_t kCtrlF1 = 94, kCtrlF2 = 95;  // .. Ctrl+F10 = 103
inline constexpr uint8_t kAltF1 = 104, kAltF2 = 105, kAltF9 = 112, kAltF10 = 113;
inline constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118,
                         kCtrlHome = 119;
// Alt with a digit is 119 + digit, except that 0 comes after 9 and counts as ten.
inline constexpr uint8_t kAlt1 = 120;  // .. Alt+9 = 128
inline constexpr uint8_t kAlt9 = 128, kAlt0 = 129;
inline constexpr uint8_t kCtrlPgUp = 132;
// F11 and F12 do not continue the runs above; each modifier has its own pair.
inline constexpr uint8_t kF11 = 133, kF12 = 134, kShiftF11 = 135, kShiftF12 = 136, kCtrlF11 = 137,
                         kCtrlF12 = 138, kAltF11 = 139, kAltF12 = 140;
inline constexpr uint8_t kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
// Each is the plain key's code plus 80: kHome 71 gives 151, kDel 83 gives 163.
inline constexpr uint8_t kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155,
                         kAltRight = 157, kAltEnd = 159, kAltDown = 160, kAltPgDn = 161,
                         kAltIns = 162, kAltDel = 163;

}  // namespace kolvarn::key
