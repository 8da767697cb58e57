#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The program that name (no folder in it) starts from PATH: where it is, or "" when it is
// nowhere there. On Windows the PATH's folders are parted by ';' and the file ends in .exe.
std::filesystem::path FindOnPath(const std::string& name);

// This program's own file, to start it again.
std::filesystem::path ThisProgram();

// The processor time this process has used so far, on all its threads, in user and system mode.
std::chrono::nanoseconds ProcessorTime();

// A program started from here with its standard input and a second input fed from here, its
// standard error read here and its standard output on the null device. The terminal's Ctrl+C
// does not reach it (the caller stops it itself), and it dies with what started it, even killed:
// on Linux the thread, on Windows the process. Ended and waited for when the object goes.
class Subprocess {
 public:
  enum Input { Standard, Second };
  // How it ended: its exit status, the signal that killed it, or, lost from sight (it can no
  // longer be waited for), the errno of that.
  struct End {
    enum How { Exited, Killed, Lost } how;
    int status;
  };

  Subprocess();
  ~Subprocess();
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  // The name by which the program opens the second input, for its command line: "pipe:3" (its
  // descriptor 3) on POSIX, a named pipe's path on Windows.
  const std::string& SecondInputName() const { return secondName_; }

  // Starts program with arguments (arguments[0] is its name); "" or why it could not start, in
  // the system's words.
  std::string Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    bool secondInput);
  bool Started() const { return started_; }
  // Writes what the program takes of bytes within wait: how many, 0 when it took none, -1 when
  // it no longer reads that input.
  std::int64_t Write(Input input, std::span<const std::uint8_t> bytes,
                     std::chrono::milliseconds wait);
  void CloseInput(Input input);
  // Reads what the program writes on its standard error; 0 once it has closed it, and -1 on
  // failure.
  std::int64_t ReadMessages(std::span<char> bytes);
  // Waits as long as wait for its end: true when it has ended, and how. What it started and
  // left running is ended then too.
  bool WaitForEnd(std::chrono::milliseconds wait, End& end);
  // Ends it and what it started at once, and waits for it.
  void Kill();

 private:
  struct System;
  std::unique_ptr<System> system_;
  std::string secondName_;
  bool started_ = false;
};
