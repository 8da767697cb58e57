#pragma once
#include <string>

#include "capture/options.h"

// Runs the demo as options ask and writes its frames, video, music and timeline. Returns the
// tool's status: the demo's, 1 after a failure it has reported, or 128 + the signal that
// stopped it.
int RunCapture(Options options);

// "quimbarone-capture: MESSAGE" on stderr.
void Say(const std::string& message);
