#include "capture/frame_pipeline.h"

#include <algorithm>
#include <chrono>

#include "os/stop.h"

namespace {

// What the frames in work may make at once: room for many frames of an upload's size, and for
// the two that a 7680x4320 lossless frame of 133 MB is held to.
constexpr std::size_t MadeBudget = std::size_t{128} << 20;

}  // namespace

std::size_t FramesInWork(std::size_t madeBytes, unsigned threads) {
  std::size_t most = std::size_t{threads} + 4;
  if (madeBytes == 0) return most;
  return std::clamp(MadeBudget / madeBytes, std::size_t{2}, most);
}

FramePipeline::FramePipeline(MakeStep make, HandOnStep handOn, std::size_t madeBytes)
    : make_(std::move(make)), handOn_(std::move(handOn)) {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  slots_.resize(FramesInWork(0, threads));
  made_.resize(FramesInWork(madeBytes, threads));
  // No more workers than frames that may be in work: each keeps its room.
  rooms_.resize(std::min<std::size_t>(threads, made_.size()));
  // Stop requests go to the main thread, whose clock turns them into the program's exit.
  BlockStopRequests();
  for (std::size_t i = 0; i < rooms_.size(); ++i)
    workers_.emplace_back(&FramePipeline::Work, this, i);
  handingOn_ = std::thread(&FramePipeline::HandOn, this);
  TakeStopRequests();
}

FramePipeline::~FramePipeline() { Abort(); }

void FramePipeline::Submit(const LatchedFrame& latched) {
  std::unique_lock lock(mutex_);
  // The steps never wait for ever, so neither does this.
  changed_.wait(lock, [&] { return submitted_ - handedOn_ < slots_.size() || stopping_; });
  if (stopping_ || !failure_.empty()) return;
  HeldFrame& frame = slots_[submitted_ % slots_.size()].frame;
  lock.unlock();
  // The slot is free: no other thread looks at it until it is counted as submitted.
  frame.Keep(latched);
  lock.lock();
  ++submitted_;
  changed_.notify_all();
}

void FramePipeline::Work(std::size_t worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] {
      return (started_ < submitted_ && started_ < handedOn_ + made_.size()) || stopping_ ||
             (finishing_ && started_ == submitted_);
    });
    if (stopping_ || started_ == submitted_) return;
    std::uint64_t n = started_++;
    Slot& slot = slots_[n % slots_.size()];
    std::vector<std::uint8_t>& made = made_[n % made_.size()];
    bool failed = !failure_.empty();
    lock.unlock();
    std::string error = failed ? "" : make_(slot.frame, made, rooms_[worker]);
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
    const std::vector<std::uint8_t>& made = made_[handedOn_ % made_.size()];
    bool failed = !failure_.empty();
    lock.unlock();
    std::string error = failed ? "" : handOn_(slot.frame, made);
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
  if (handingOn_.joinable()) handingOn_.join();
}

std::string FramePipeline::Failure() {
  std::lock_guard lock(mutex_);
  return failure_;
}
