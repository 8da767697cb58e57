#include "capture/frame_pipeline.h"

#include <chrono>

#include "os/stop.h"

FramePipeline::FramePipeline(Step work, Step inOrder)
    : work_(std::move(work)), inOrder_(std::move(inOrder)) {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // A few frames beyond one per thread keep the workers busy while the oldest is handed on.
  slots_.resize(threads + 4);
  // Stop requests go to the main thread, whose clock turns them into the program's exit.
  BlockStopRequests();
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back(&FramePipeline::Work, this);
  handOn_ = std::thread(&FramePipeline::HandOn, this);
  TakeStopRequests();
}

FramePipeline::~FramePipeline() { Abort(); }

void FramePipeline::Submit(const LatchedFrame& latched) {
  std::unique_lock lock(mutex_);
  // The steps never wait for ever, so neither does this.
  changed_.wait(lock, [&] { return submitted_ - handedOn_ < slots_.size() || stopping_; });
  if (stopping_ || !failure_.empty()) return;
  CapturedFrame& frame = slots_[submitted_ % slots_.size()].frame;
  lock.unlock();
  // The slot is free: no other thread looks at it until it is counted as submitted.
  frame.Keep(latched);
  lock.lock();
  ++submitted_;
  changed_.notify_all();
}

void FramePipeline::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return started_ < submitted_ || stopping_ || finishing_; });
    if (stopping_ || started_ == submitted_) return;
    Slot& slot = slots_[started_++ % slots_.size()];
    bool failed = !failure_.empty();
    lock.unlock();
    std::string error = failed ? "" : work_(slot.frame);
    lock.lock();
    if (!error.empty() && failure_.empty()) failure_ = std::move(error);
    slot.worked = true;
    changed_.notify_all();
  }
}

void FramePipeline::HandOn() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] {
      return stopping_ || (handedOn_ < submitted_ && slots_[handedOn_ % slots_.size()].worked) ||
             (finishing_ && handedOn_ == submitted_);
    });
    if (stopping_ || handedOn_ == submitted_) return;
    Slot& slot = slots_[handedOn_ % slots_.size()];
    bool failed = !failure_.empty();
    lock.unlock();
    std::string error = failed ? "" : inOrder_(slot.frame);
    lock.lock();
    if (!error.empty() && failure_.empty()) failure_ = std::move(error);
    slot.worked = false;
    ++handedOn_;
    changed_.notify_all();
  }
}

void FramePipeline::Finish(const std::function<void(std::int64_t)>& progress) {
  {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
    while (handedOn_ < submitted_ && !stopping_) {
      // Now and then, to show progress.
      changed_.wait_for(lock, std::chrono::milliseconds(50));
      std::int64_t count = static_cast<std::int64_t>(handedOn_);
      lock.unlock();
      progress(count);
      lock.lock();
    }
  }
  Stop();
}

void FramePipeline::Abort() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  Stop();
}

void FramePipeline::Stop() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
  }
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  if (handOn_.joinable()) handOn_.join();
}

std::string FramePipeline::Failure() {
  std::lock_guard lock(mutex_);
  return failure_;
}
