#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Where the system's renderers draw: nowhere but on the CPU (no render device), or maybe in
// software that poses as a card, which only a test in a process of its own tells (Linux with a
// render device: its GL driver may still be llvmpipe; Windows, whose Direct3D under wine is the
// host's GL).
enum class RenderDevice { None, Unsure, Card };
RenderDevice FindRenderDevice();

// This program started again, without arguments, with variables ("NAME=VALUE") set in its
// environment, its output on the null device and no stop request held back, to answer a
// question by its exit status. It dies with this process.
class SelfCheck {
 public:
  SelfCheck() = default;
  ~SelfCheck();
  SelfCheck(const SelfCheck&) = delete;
  SelfCheck& operator=(const SelfCheck&) = delete;

  bool Start(const std::vector<std::string>& variables);
  // Its exit status, once it has ended within wait; -1 when it gave none (it is then killed).
  int Answer(std::chrono::milliseconds wait);

 private:
  // The POSIX process id, or the Windows process's handle and its job's.
  std::intptr_t child_ = -1;
  std::intptr_t job_ = -1;
};
