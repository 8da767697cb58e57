#include "machine/exit.h"

#include <cstdio>

#include "os/console.h"

void ExitProgram(int status) { throw ProgramExit{status}; }

void RuntimeError(int code, const std::string& place) {
  std::string message = "Runtime error " + std::to_string(code) + " at " + place;
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  // Started from a menu, a windowed program may have no console to show it.
  ShowFatalError(message);
  ExitProgram(code);
}
