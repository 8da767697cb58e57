#pragma once
#include <string>

// Thrown to unwind every path that ends the program to the one exit path in RunProgram.
struct ProgramExit {
  int status;
};

[[noreturn]] void ExitProgram(int status);

// Reports "Runtime error CODE at PLACE" on stderr and ends the program with status CODE.
[[noreturn]] void RuntimeError(int code, const std::string& place);
