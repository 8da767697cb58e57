#pragma once
#include <string>

#include "machine/backend.h"

// The whole program on backend: start-up, the demo, and the one exit path that stops the music
// and closes the window. Returns the exit status.
int RunProgram(Backend& backend, std::string commandTail);
