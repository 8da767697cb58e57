#include <string>

#include "app/program.h"
#include "host/live/live_backend.h"
#include "machine/backend.h"
#include "machine/signals.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  auto backend = MakeLiveBackend();
  UseBackend(backend.get());
  InstallSignalHandlers();
  return RunProgram(tail);
}
