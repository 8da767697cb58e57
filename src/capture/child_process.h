#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/process.h"

// A program the tool runs beside it and feeds (os/process.h): its standard input and, when
// asked, a second input. What it writes on its standard error is kept. It dies with the tool,
// even when the tool is killed, and a Ctrl-C at the terminal reaches only the tool, which
// stops it itself.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // How the program opens the second input: the name for its command line.
  const std::string& SecondInputName() const { return process_.SecondInputName(); }
  // Returns "" or why it could not start.
  std::string Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                    bool secondInput);
  bool Running() const { return process_.Started(); }

  enum class Sent { All, Gone, Stalled, Stopped };
  // Sends all of data to an input; gives up once stop says so, or when the child takes no byte
  // for patience. What it says on its standard error is no reason to give up sooner: a program
  // may talk and still be healthy, and one that has failed for good quits.
  Sent Send(Subprocess::Input input, const void* data, std::size_t size,
            std::chrono::seconds patience, const std::function<bool()>& stop);
  void CloseInput(Subprocess::Input input) { process_.CloseInput(input); }
  // Whether it has ended, and how; it is then no longer running.
  bool Exited(Subprocess::End& end);
  // Its last line on standard error: it is stopped first, as whoever asks has given up on it.
  std::string LastMessage();
  // Stops it and waits for it; no send may be under way.
  void Kill();

 private:
  void ReadMessages();

  Subprocess process_;
  std::thread reader_;
  std::mutex lock_;
  std::condition_variable ended_;
  bool reading_ = false;
  std::string messages_;
};
