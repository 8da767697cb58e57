#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A program the tool runs beside it and feeds through sockets: its standard input and, when
// asked, descriptor 3. What it writes on its standard error is kept. It dies with the thread that
// starts it, even when the tool is killed, and runs in a process group of its own, so that a
// Ctrl-C at the terminal reaches only the tool, which stops it itself.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Returns 0, or the errno of what failed.
  int Start(const std::filesystem::path& program, std::vector<std::string> args, bool input3);
  bool Running() const { return pid_ > 0; }

  enum class Sent { All, Gone, Stalled, Stopped };
  // Sends all of data to input 0 or 3; gives up once stop says so, or when the child takes no
  // byte for patience.
  Sent Send(int input, const void* data, std::size_t size, std::chrono::seconds patience,
            const std::function<bool()>& stop);
  void CloseInput(int input);
  // Whether it has ended, with its wait status, or -1 when it cannot be waited for (errno says
  // why); it is then no longer running.
  bool Exited(int& status);
  // Its last line on standard error: it is stopped first, as whoever asks has given up on it.
  std::string LastMessage();
  // Stops it and waits for it; no send may be under way.
  void Kill();

 private:
  void ReadMessages(int fd);

  pid_t pid_ = -1;
  int inputs_[2] = {-1, -1};  // 0 and 3
  std::thread reader_;
  std::mutex lock_;
  std::condition_variable ended_;
  bool reading_ = false;
  std::string messages_;
};
