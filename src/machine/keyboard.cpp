/*
 * Queues key codes between the host's events and the program; both readers service the clock
 * first, which can add keys.
 */
#include "machine/keyboard.h"

#include <deque>

#include "machine/clock.h"
#include "machine/run_record.h"

namespace {

std::deque<std::uint8_t> buffer;

}  // namespace

bool KeyWaiting() {
  ServiceClock();
  return !buffer.empty();
}

std::uint8_t ReadKey() {
  ServiceClock();
  if (buffer.empty()) return 0;
  std::uint8_t code = buffer.front();
  buffer.pop_front();
  return code;
}

void KeyboardPush(std::span<const std::uint8_t> codes) {
  // A key goes in whole or not at all: with 14 codes held, a two-code key is dropped and not
  // recorded.
  if (buffer.size() + codes.size() > KeyBufferSize) return;
  buffer.insert(buffer.end(), codes.begin(), codes.end());
  RecordKey(TicksPassed(), codes);
}

void KeyboardPush(std::initializer_list<std::uint8_t> codes) {
  KeyboardPush(std::span<const std::uint8_t>(codes.begin(), codes.size()));
}

void KeyboardReset() { buffer.clear(); }
