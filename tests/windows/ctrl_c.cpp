// Presses Ctrl+C for the tests under wine, on a console as cmd gives the programs started from
// it. It makes a console of its own, starts a program on it (no standard input; this helper's
// standard error, and its standard output unless --attach), and once the file AFTER exists
// sends Ctrl+C to every process on the console, this one too. Then it says on stdout how the
// program ended: "status 0xC000013A 120 ms after Ctrl+C". It exits 0 when the program ended
// within 30 s of it, else 1, ending the program itself.
// --attach: no standard output either, so that a windowed program takes the console as its own,
// as it does when it is started from cmd without a redirection.
// Usage: quimbarone-ctrl-c.exe [--attach] AFTER COMMAND-LINE   (the program's, as one argument)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The console's Ctrl+C reaches this helper too, which keeps going. (Ignoring it would be
// inherited by the program.)
BOOL WINAPI KeepGoing(DWORD) { return TRUE; }

HANDLE Inherited(DWORD stream) {
  HANDLE handle = GetStdHandle(stream);
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

int Fail(const char* what) {
  std::fprintf(stderr, "quimbarone-ctrl-c: %s (error %lu)\n", what, GetLastError());
  return 1;
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args(argv + 1, argv + count);
  bool attach = !args.empty() && args[0] == L"--attach";
  if (attach) args.erase(args.begin());
  if (args.size() != 2) {
    std::fputs("usage: quimbarone-ctrl-c.exe [--attach] AFTER COMMAND-LINE\n", stderr);
    return 2;
  }
  std::wstring after = args[0], command = args[1];

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = attach ? nullptr : Inherited(STD_OUTPUT_HANDLE);
  startup.hStdError = Inherited(STD_ERROR_HANDLE);
  // Wine starts a program from a shell on a console that takes no control events.
  FreeConsole();
  if (!AllocConsole()) return Fail("no console");
  SetConsoleCtrlHandler(KeepGoing, TRUE);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    return Fail("cannot start the program");
  }
  CloseHandle(started.hThread);
  // A minute at most for the program to get there.
  bool there = false;
  for (int i = 0; i < 600 && !there; ++i) {
    there = GetFileAttributesW(after.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!there && WaitForSingleObject(started.hProcess, 100) == WAIT_OBJECT_0) break;
  }
  int status = 1;
  if (!there) {
    std::fputs("quimbarone-ctrl-c: the program did not get as far as the file\n", stderr);
  } else if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    Fail("cannot send Ctrl+C");
  } else {
    ULONGLONG sent = GetTickCount64();
    if (WaitForSingleObject(started.hProcess, 30'000) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(started.hProcess, &code);
      std::printf("status 0x%08lX %llu ms after Ctrl+C\n", code, GetTickCount64() - sent);
      status = 0;
    } else {
      std::puts("still running 30 s after Ctrl+C");
    }
  }
  TerminateProcess(started.hProcess, 1);
  CloseHandle(started.hProcess);
  LocalFree(argv);
  return status;
}
