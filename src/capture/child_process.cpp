#include "capture/child_process.h"

#include <cstdint>
#include <span>

#include "os/stop.h"

namespace {

// The last line of text, without its end of line.
std::string LastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n ");
  if (end == std::string::npos) return "";
  std::size_t start = text.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, end + 1 - start);
}

}  // namespace

std::string ChildProcess::Start(const std::filesystem::path& program,
                                const std::vector<std::string>& args, bool secondInput) {
  std::string failure = process_.Start(program, args, secondInput);
  if (!failure.empty()) return failure;
  // Stop requests go to the main thread, whose clock turns them into the program's exit.
  BlockStopRequests();
  reading_ = true;
  reader_ = std::thread(&ChildProcess::ReadMessages, this);
  TakeStopRequests();
  return "";
}

void ChildProcess::ReadMessages() {
  char buffer[512];
  for (std::int64_t got; (got = process_.ReadMessages(buffer)) > 0;) {
    std::lock_guard hold(lock_);
    messages_.append(buffer, static_cast<std::size_t>(got));
    // Its last lines are what tell.
    if (messages_.size() > 8192) messages_.erase(0, messages_.size() - 4096);
  }
  std::lock_guard hold(lock_);
  reading_ = false;
  ended_.notify_all();
}

ChildProcess::Sent ChildProcess::Send(Subprocess::Input input, const void* data, std::size_t size,
                                      std::chrono::seconds patience,
                                      const std::function<bool()>& stop) {
  std::span<const std::uint8_t> left(static_cast<const std::uint8_t*>(data), size);
  auto taken = std::chrono::steady_clock::now();
  while (!left.empty()) {
    // Once stopped, what is still to send is not waited for at all.
    if (stop()) return Sent::Stopped;
    // A tenth of a second at most: often enough to see a signal promptly.
    std::int64_t sent = process_.Write(input, left, std::chrono::milliseconds(100));
    if (sent < 0) return Sent::Gone;
    if (sent > 0) {
      left = left.subspan(static_cast<std::size_t>(sent));
      taken = std::chrono::steady_clock::now();
      continue;
    }
    if (std::chrono::steady_clock::now() - taken >= patience) return Sent::Stalled;
  }
  return Sent::All;
}

bool ChildProcess::Exited(Subprocess::End& end) {
  if (!process_.Started()) return true;
  return process_.WaitForEnd(std::chrono::milliseconds(0), end);
}

std::string ChildProcess::LastMessage() {
  process_.Kill();
  std::unique_lock hold(lock_);
  // Once it has gone, all it said has been read.
  ended_.wait_for(hold, std::chrono::seconds(5), [&] { return !reading_; });
  return LastLine(messages_);
}

void ChildProcess::Kill() {
  // Its inputs end first, so that nothing it started is left waiting on them with its standard
  // error open.
  process_.CloseInput(Subprocess::Standard);
  process_.CloseInput(Subprocess::Second);
  process_.Kill();
  // Its standard error has closed with it and all it started.
  if (reader_.joinable()) reader_.join();
}
