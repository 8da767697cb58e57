/*
 * Connects a windowed program's output to the console it was started from, and keeps text UTF-8 on
 * the way in and out. UseParentConsole must run before the output is judged: it records in two
 * flags what it attached and whether stdout still leads nowhere, and StdoutLeadsNowhere and
 * ShowFatalError rely on them. The functions at the end lend the C library's descriptors to the
 * rest.
 */
#include "os/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "os/descriptors.h"
#include "os/windows/text.h"

namespace {

// Whether a standard stream already leads somewhere: a file, a pipe or a console.
bool Leads(DWORD stream) {
  HANDLE handle = GetStdHandle(stream);
  return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool ConsoleShown() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool attached = false;
bool stdoutNowhere = false;

UINT consoleCodePage = 0;

void RestoreCodePage() { SetConsoleOutputCP(consoleCodePage); }

// The console shows the program's UTF-8 as it is, and the console's own code page comes back
// when the program ends.
void SpeakUtf8() {
  // A nonzero consoleCodePage marks the switch as already tried, so UseParentConsole and
  // StderrIsTerminal may both come here and the restore is registered once.
  if (consoleCodePage != 0 || !GetConsoleWindow()) return;
  consoleCodePage = GetConsoleOutputCP();
  if (consoleCodePage == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  std::atexit(RestoreCodePage);
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  // Split anew from the wide command line, since argv is in the ANSI code page, which cannot hold
  // every character.
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

void KeepNewlines() {
  // In text mode the C library would write each \n as \r\n.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void UseParentConsole() {
  // Judged before attaching, so a stream redirected to a file or pipe keeps its target.
  bool out = Leads(STD_OUTPUT_HANDLE), err = Leads(STD_ERROR_HANDLE);
  if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    attached = true;
    if (!out) out = std::freopen("CONOUT$", "w", stdout) != nullptr;
    if (!err) std::freopen("CONOUT$", "w", stderr);
  }
  stdoutNowhere = !out;
  SpeakUtf8();
}

bool StdoutLeadsNowhere() { return stdoutNowhere; }

void ShowFatalError(const std::string& message) {
  if (attached || Leads(STD_ERROR_HANDLE)) return;
  MessageBoxW(nullptr, Widen(message).c_str(), L"Quimbarone", MB_OK | MB_ICONERROR);
}

bool StderrIsTerminal() {
  SpeakUtf8();
  return ConsoleShown();
}

bool StderrClearsLines() {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
         SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

int DescriptorOf(std::FILE* stream) { return _fileno(stream); }

int CopyDescriptor(int fd) { return _dup(fd); }

// _dup2 takes the source first, the reverse of this order, and returns 0 on success.
bool PointDescriptor(int fd, int other) { return _dup2(other, fd) == 0; }

int OpenNullDevice() { return _open("NUL", _O_WRONLY | _O_NOINHERIT); }
