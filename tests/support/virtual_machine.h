#pragma once
// A virtual machine for tests: the virtual backend in use, the screen layer started and the
// window open, so that pages, palette, keys and the clock work as in a run.
#include <memory>
#include <string>
#include <vector>

#include "host/virtual/virtual_backend.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/display.h"
#include "machine/heap.h"
#include "machine/keyboard.h"
#include "screen/pages.h"

struct VirtualMachine {
  std::vector<LatchedFrame> latched;  // pixels and palettes not kept: only ticks and modes
  std::vector<std::vector<std::uint8_t>> latchedPixels;
  std::vector<Palette> latchedPalettes;  // kept with the pixels
  std::vector<std::string> marks;        // "tick mark", as announced
  std::unique_ptr<Backend> backend;

  explicit VirtualMachine(VirtualOptions options = {}, bool keepPixels = false) {
    options.onLatch = [this, keepPixels](const LatchedFrame& f) {
      latched.push_back(f);
      if (keepPixels) {
        latchedPixels.emplace_back(f.pixels, f.pixels + 64000);
        latchedPalettes.push_back(*f.palette);
      }
    };
    options.onMark = [this](std::int64_t tick, std::int64_t, std::string_view mark) {
      marks.push_back(std::to_string(tick) + " " + std::string(mark));
    };
    backend = MakeVirtualBackend(std::move(options));
    UseBackend(backend.get());
    ResetDisplay();
    HeapReset();
    InitScreenLayer();
  }

  // Graphics mode and the three pages, as the start-up leaves them.
  void OpenScreen() {
    SetGraphicsMode();
    AllocateWorkPage();
    AllocateBackPage();
    AllocateKeepPage();
  }

  ~VirtualMachine() {
    ResetDisplay();
    HeapReset();
  }
};
