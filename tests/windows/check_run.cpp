// The wine tests' native checker of a live run: the record's replay on the virtual clock against
// the witness log of what the Windows program's window presented.
#include <cstdio>
#include <string>

#include "support/run_check.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: quimbarone-run-check RECORD WITNESS\n", stderr);
    return 2;
  }
  // The replay's contact block comes out on stdout, before what is wrong.
  std::string faults = CheckRun(argv[1], argv[2]);
  if (faults.empty()) return 0;
  std::fprintf(stderr, "%s", faults.c_str());
  return 1;
}
