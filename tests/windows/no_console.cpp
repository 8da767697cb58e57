// Starts a program for the tests under wine as Explorer does, with no console to share and no
// standard input, output or error, and watches it: once it shows a message box, it says on
// stdout the box's title and text, "box: TITLE: TEXT"; once the program has ended, its status,
// "status 13". It waits a minute at most, then ends the program itself and exits 1.
// Usage: quimbarone-no-console.exe COMMAND-LINE   (the program's, as one argument)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
  DWORD process;
  HWND box = nullptr;
};

// A message box is a dialog of the system's class.
BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  auto* search = reinterpret_cast<Search*>(found);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (owner != search->process || std::wstring(name) != L"#32770") return TRUE;
  search->box = window;
  return FALSE;
}

std::string Utf8(const std::wstring& text) {
  std::string narrow(text.size() * 3, '\0');
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                 narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
  narrow.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  return narrow;
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count != 2) {
    std::fputs("usage: quimbarone-no-console.exe COMMAND-LINE\n", stderr);
    return 2;
  }
  std::wstring command = argv[1];
  LocalFree(argv);
  _setmode(_fileno(stdout), _O_BINARY);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // all of them none
  // Without one here the program finds no console to take as its own.
  FreeConsole();
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      nullptr, &startup, &started)) {
    std::fprintf(stderr, "quimbarone-no-console: cannot start the program (error %lu)\n",
                 GetLastError());
    return 1;
  }
  CloseHandle(started.hThread);
  bool ended = false, told = false;
  for (int i = 0; i < 1200 && !ended; ++i) {
    ended = WaitForSingleObject(started.hProcess, 50) == WAIT_OBJECT_0;
    if (told) continue;
    Search search{started.dwProcessId};
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    // Once it is shown, its text set. The text is the box's static control, whose identifier
    // is -1.
    if (!search.box || !IsWindowVisible(search.box)) continue;
    HWND text = GetDlgItem(search.box, 0xFFFF);
    if (!text || TextOf(text).empty()) continue;
    std::printf("box: %s: %s\n", Utf8(TextOf(search.box)).c_str(), Utf8(TextOf(text)).c_str());
    std::fflush(stdout);
    told = true;
  }
  int status = 1;
  if (ended) {
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    std::printf("status %lu\n", code);
    status = 0;
  } else {
    std::puts("still running after a minute");
  }
  TerminateProcess(started.hProcess, 1);
  CloseHandle(started.hProcess);
  return status;
}
