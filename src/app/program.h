#pragma once
#include <string>

// The whole program on the backend in use: start-up, the demo, and the one exit path that
// stops the music and closes the window. Returns the exit status.
int RunProgram(std::string commandTail);
