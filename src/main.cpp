#include <string>

#include "platform/backend.h"
#include "platform/live_backend.h"
#include "platform/signals.h"
#include "setup/program.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
  auto backend = MakeLiveBackend();
  UseBackend(backend.get());
  InstallSignalHandlers();
  return RunProgram(tail);
}
