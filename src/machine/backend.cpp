/*
 * Keeps the pointer through which the machine reaches its host. It starts null and CurrentBackend
 * dereferences it, so UseBackend has to come first.
 */
#include "machine/backend.h"

#include <chrono>

namespace {

Backend* current = nullptr;

}  // namespace

std::uint64_t TimeOfDaySeed() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

void UseBackend(Backend* backend) { current = backend; }
Backend& CurrentBackend() { return *current; }
