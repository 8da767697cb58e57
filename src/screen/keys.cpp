/*
 * ReadKey is called only after KeyWaiting reports a key; otherwise LastKey stays 255.
 */
#include "screen/keys.h"

#include "machine/keyboard.h"

std::uint8_t LastKey = 255;

void PollKey() {
  LastKey = 255;
  if (KeyWaiting()) LastKey = ReadKey();
}

void FlushKeys() {
  do {
    PollKey();
  } while (LastKey != 255);
}
