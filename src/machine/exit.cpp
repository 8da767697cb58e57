#include "machine/exit.h"

#include <cstdio>

void ExitProgram(int status) { throw ProgramExit{status}; }

void RuntimeError(int code, const std::string& place) {
  std::fprintf(stderr, "Runtime error %d at %s\n", code, place.c_str());
  std::fflush(stderr);
  ExitProgram(code);
}
