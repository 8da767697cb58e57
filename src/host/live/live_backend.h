#pragma once
#include <memory>

#include "machine/backend.h"

// The real machine: a window on the desktop and the monotonic clock.
std::unique_ptr<Backend> MakeLiveBackend();
