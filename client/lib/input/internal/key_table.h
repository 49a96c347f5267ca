#pragma once

#include <array>
#include <cstdint>

namespace input::internal {

// Windows virtual key -> DirectInput scan code (0: no key); the mouse
// buttons give 256-258.
inline constexpr std::array<int32_t, 227> kVirtualKeyTable = [] {
    std::array<int32_t, 227> t{};
    t[0x01] = 256;  // left button
    t[0x02] = 257;  // right button
    t[0x04] = 258;  // middle button
    t[0x08] = 14;   // backspace
    t[0x09] = 15;   // tab
    t[0x0C] = 76;   // clear (numpad 5)
    t[0x0D] = 28;   // return
    t[0x10] = 42;   // shift
    t[0x11] = 29;   // control
    t[0x12] = 56;   // alt
    t[0x13] = 0xC5; // pause
    t[0x14] = 58;   // caps lock
    t[0x15] = 0x70; // kana
    t[0x1B] = 1;    // escape
    t[0x1C] = 0x79; // convert
    t[0x1D] = 0x7B; // no convert
    t[0x20] = 57;   // space
    t[0x21] = 0xC9; // page up
    t[0x22] = 0xD1; // page down
    t[0x23] = 0xCF; // end
    t[0x24] = 0xC7; // home
    t[0x25] = 0xCB; // left
    t[0x26] = 0xC8; // up
    t[0x27] = 0xCD; // right
    t[0x28] = 0xD0; // down
    t[0x2C] = 0xB7; // print screen
    t[0x2D] = 0xD2; // insert
    t[0x2E] = 0xD3; // delete
    t[0x30] = 11;   // 0
    for (int i = 1; i <= 9; ++i) {
        t[static_cast<size_t>(0x30 + i)] = 1 + i; // 1-9
    }
    constexpr int32_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) {
        t[static_cast<size_t>(0x41 + i)] = letters[i];
    }
    t[0x5B] = 0xDB; // left windows
    t[0x5C] = 0xDC; // right windows
    t[0x5D] = 0xDD; // applications
    t[0x5F] = 0xDF; // sleep
    constexpr int32_t numpad[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
    for (int i = 0; i < 10; ++i) {
        t[static_cast<size_t>(0x60 + i)] = numpad[i];
    }
    t[0x6A] = 55;   // multiply
    t[0x6B] = 78;   // add
    t[0x6C] = 0xB3; // separator (numpad comma)
    t[0x6D] = 74;   // subtract
    t[0x6E] = 83;   // decimal
    t[0x6F] = 0xB5; // divide
    for (int i = 0; i < 10; ++i) {
        t[static_cast<size_t>(0x70 + i)] = 59 + i; // F1-F10
    }
    t[0x7A] = 87;   // F11
    t[0x7B] = 88;   // F12
    t[0x7C] = 100;  // F13
    t[0x7D] = 101;  // F14
    t[0x7E] = 102;  // F15
    t[0x90] = 69;   // num lock
    t[0x91] = 70;   // scroll lock
    t[0xA0] = 42;   // left shift
    t[0xA1] = 54;   // right shift
    t[0xA2] = 29;   // left control
    t[0xA3] = 157;  // right control
    t[0xA4] = 56;   // left alt
    t[0xA5] = 184;  // right alt
    t[0xA6] = 0xEA; // browser back
    t[0xA7] = 0xE9; // browser forward
    t[0xA8] = 0xE7; // browser refresh
    t[0xA9] = 0xE8; // browser stop
    t[0xAA] = 0xE5; // browser search
    t[0xAB] = 0xE6; // browser favourites
    t[0xAC] = 0xB2; // browser home
    t[0xAD] = 0xA0; // mute
    t[0xAE] = 0xAE; // volume down
    t[0xAF] = 0xB0; // volume up
    t[0xB0] = 0x99; // next track
    t[0xB1] = 0x90; // previous track
    t[0xB2] = 0xA4; // media stop
    t[0xB3] = 0xA2; // play/pause
    t[0xB4] = 0xEC; // mail
    t[0xB5] = 0xED; // media select
    t[0xB6] = 0xEB; // my computer
    t[0xB7] = 0xA1; // calculator
    t[0xBA] = 39;   // ;
    t[0xBB] = 13;   // =
    t[0xBC] = 51;   // ,
    t[0xBD] = 12;   // -
    t[0xBE] = 52;   // .
    t[0xBF] = 53;   // /
    t[0xC0] = 41;   // `
    t[0xDB] = 26;   // [
    t[0xDC] = 43;   // backslash
    t[0xDD] = 27;   // ]
    t[0xDE] = 40;   // '
    t[0xE2] = 86;   // the extra key of 102-key keyboards
    return t;
}();

} // namespace input::internal
