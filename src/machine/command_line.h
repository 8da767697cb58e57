#pragma once
#include <string>

// The command tail the program was started with: its parameters joined by spaces.
void SetCommandTail(std::string tail);
const std::string& CommandTail();
