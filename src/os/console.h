#pragma once
#include <string>
#include <vector>

// What a program takes from and gives to the system around it: its command line and its
// console. Text is UTF-8 throughout.

// The command line after the program's name. Windows' own, wide one where argv would have
// lost what the code page lacks.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The standard output and error write "\n" as it is, where Windows would make it "\r\n": a
// program's output is the same byte for byte on every system.
void KeepNewlines();

// For a program with a window: its output reaches the console it was started from, where the
// system starts such a program without one (Windows). Output already sent to a file or a pipe
// stays there.
void UseParentConsole();

// Whether the standard output leads nowhere: a windowed program that the system started with
// none and with no console to take (on Windows, from a menu). What it prints is lost, which is
// no failure: nobody could have seen it.
bool StdoutLeadsNowhere();

// A fatal error that the user may have no console to see: on Windows also a message box, when
// no console shows it.
void ShowFatalError(const std::string& message);

// Whether stderr is a terminal, and one that takes the control sequence that clears the rest
// of a line (on Windows, once it is switched on).
bool StderrIsTerminal();
bool StderrClearsLines();

// Nothing reaches stderr while it lives: the sound and display libraries tell it about every
// device they could not open.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// Nothing reaches stdout while it lives: for a run that is measured, not read.
class QuietStdout {
 public:
  QuietStdout();
  ~QuietStdout();
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};
