/*
 * Joins the arguments with single spaces, installs the live backend and the signal handlers, then
 * runs the program.
 */
#include <string>

#include "platform/backend.h"
#include "platform/live_backend.h"
#include "platform/signals.h"
#include "setup/program.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  // Owned here so that it outlives RunProgram, as UseBackend gets only a raw pointer.
  auto backend = MakeLiveBackend();
  UseBackend(backend.get());
  InstallSignalHandlers();
  return RunProgram(tail);
}
