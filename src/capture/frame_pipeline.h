#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "image/box_scaler.h"
#include "machine/backend.h"
#include "machine/held_frame.h"

// Room for the steps between, kept with each worker from one frame to the next rather than in
// thread_local storage: mingw's threads free that before its destructors run.
struct WorkRoom {
  std::vector<std::uint8_t> picture, band;
  ScaleRoom scale;
};

// How many frames may be made or waiting to be handed on at once, each with what is made of
// it: a few beyond one per thread keep the workers busy while the oldest is handed on, as long
// as what is made of them fits a bound, and always two, so that one is made while one goes.
std::size_t FramesInWork(std::size_t madeBytes, unsigned threads);

// Works on the run's frames with a pool of threads, then hands each on in tick order from one
// thread of its own. The pool keeps what was latched; what is made of a frame (its video frame)
// is made only a few frames ahead of the one handed on, into buffers lent in turn, and by at most
// as many threads. The steps return "" or what went wrong; after the first failure the remaining
// frames are dropped, and only then: a frame taken in is a frame made.
class FramePipeline {
 public:
  // Makes what a frame becomes, from the pool's threads: made is the frame's buffer, madeBytes
  // long once the step fills it. Then hands it on, in tick order.
  using MakeStep =
      std::function<std::string(const HeldFrame&, std::vector<std::uint8_t>& made, WorkRoom& room)>;
  using HandOnStep =
      std::function<std::string(const HeldFrame&, std::span<const std::uint8_t> made)>;
  FramePipeline(MakeStep make, HandOnStep handOn, std::size_t madeBytes);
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
    HeldFrame frame;
    bool worked = false;
  };
  void Work(std::size_t worker);
  void HandOn();
  void Stop();

  MakeStep make_;
  HandOnStep handOn_;
  // Frames are numbered in the order they come; slot n % slots_.size() holds frame n, and
  // made_[n % made_.size()] what is made of it. A frame is begun only once the one that used
  // its buffer before it has been handed on.
  std::vector<Slot> slots_;
  std::vector<std::vector<std::uint8_t>> made_;
  std::vector<WorkRoom> rooms_;  // one a worker
  std::uint64_t submitted_ = 0, started_ = 0, handedOn_ = 0;
  bool finishing_ = false, stopping_ = false;
  std::string failure_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;
  std::thread handingOn_;
};
