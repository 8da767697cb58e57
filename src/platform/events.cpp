/*
 * Keeps a pointer to the backend in use, which UseBackend must set before events are announced
 * through it.
 */
#include "platform/events.h"

#include "platform/backend.h"
#include "platform/clock.h"

namespace {

Backend* current = nullptr;

}  // namespace

void UseBackend(Backend* backend) { current = backend; }
Backend& CurrentBackend() { return *current; }

void Announce(std::string_view event) {
  current->Announce(TicksPassed(), ClockMilliseconds(), event);
}
