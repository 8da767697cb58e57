#pragma once
#include <cstdint>

// The PC keyboard's codes for the keys the hosts map: a key with a character code puts that one
// code in the buffer, a key without one puts 0 and then its scan code.
namespace KeyCode {
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t Escape = 27;
constexpr std::uint8_t Space = 32;
}  // namespace KeyCode

namespace ScanCode {
constexpr std::uint8_t ShiftTab = 15;
constexpr std::uint8_t F1 = 59;  // F2..F10 follow: 60..68
constexpr std::uint8_t Home = 71;
constexpr std::uint8_t Up = 72;
constexpr std::uint8_t PageUp = 73;
constexpr std::uint8_t Left = 75;
constexpr std::uint8_t Right = 77;
constexpr std::uint8_t End = 79;
constexpr std::uint8_t Down = 80;
constexpr std::uint8_t PageDown = 81;
constexpr std::uint8_t Insert = 82;
constexpr std::uint8_t Delete = 83;
}  // namespace ScanCode
