#pragma once
#include <chrono>
#include <string>
#include <vector>

// Where the system's renderers draw: nowhere but on the CPU (no render device); maybe in
// software that poses as a card (Linux with a render device: its GL driver may still be
// llvmpipe, which only a test in a process of its own tells); or on a card, or on the system's
// own software adapter, which is fast enough (Windows' Direct3D).
enum class RenderDevice { None, Unsure, Card };
RenderDevice FindRenderDevice();

// This program started again, without arguments, with variables ("NAME=VALUE") added to its
// environment, its output on the null device and no stop request held back, to answer a
// question by its exit status. Windows never needs one (its renderers leave no doubt).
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
  int child_ = -1;
};
