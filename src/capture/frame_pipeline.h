#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine/backend.h"
#include "machine/held_frame.h"

// One latched tick, with room for what is made of it.
struct CapturedFrame : HeldFrame {
  std::vector<std::uint8_t> video;  // the frame at the video's size, when there is a video
  // Room for the steps between, kept with the slot from one tick to the next rather than with
  // the thread: mingw's threads free their thread_local storage before its destructors run.
  std::vector<std::uint8_t> rgb, scaled, across;
};

// Works on the run's frames with a pool of threads, then hands each on in tick order from one
// thread of its own. The steps return "" or what went wrong; after the first failure the
// remaining frames are dropped, and only then: a frame taken in is a frame made.
class FramePipeline {
 public:
  using Step = std::function<std::string(CapturedFrame&)>;
  FramePipeline(Step work, Step inOrder);
  ~FramePipeline();
  FramePipeline(const FramePipeline&) = delete;
  FramePipeline& operator=(const FramePipeline&) = delete;

  // Copies the frame in; waits while every slot is taken.
  void Submit(const LatchedFrame& frame);
  // Waits until every frame has been handed on, calling progress with the count now and then.
  void Finish(const std::function<void(std::int64_t handedOn)>& progress);
  // Drops the frames not yet worked on and stops the threads.
  void Abort();
  // The first failure; "" while there is none.
  std::string Failure();

 private:
  struct Slot {
    CapturedFrame frame;
    bool worked = false;
  };
  void Work();
  void HandOn();
  void Stop();

  Step work_, inOrder_;
  std::vector<Slot> slots_;
  // Frames are numbered in the order they come; slot n % size holds frame n.
  std::uint64_t submitted_ = 0, started_ = 0, handedOn_ = 0;
  bool finishing_ = false, stopping_ = false;
  std::string failure_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;
  std::thread handOn_;
};
