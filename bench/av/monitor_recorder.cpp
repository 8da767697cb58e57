// Records a PulseAudio source (a null sink's monitor) as raw signed 16-bit mono samples, and
// stamps each chunk against CLOCK_MONOTONIC: when the first sample after it left the sink, that
// is, the time of the read less the latency the server reports for the stream.
// Usage: quimbarone-monitor-recorder SOURCE RATE SAMPLES-FILE STAMPS-FILE
// Runs until SIGTERM or SIGINT; each stamps line is "SAMPLES-SO-FAR NANOSECONDS LATENCY-US".
// A monitor's latency that is negative (sound not yet left the sink) reads as 0.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

volatile std::sig_atomic_t stopping = 0;

void Stop(int) { stopping = 1; }

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
struct FreeSimple {
  void operator()(pa_simple* s) const { pa_simple_free(s); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s SOURCE RATE SAMPLES-FILE STAMPS-FILE\n", argv[0]);
    return 2;
  }
  const int rate = std::atoi(argv[2]);
  if (rate <= 0) {
    std::fprintf(stderr, "%s: bad rate %s\n", argv[0], argv[2]);
    return 2;
  }
  std::unique_ptr<std::FILE, CloseFile> samples(std::fopen(argv[3], "wb"));
  std::unique_ptr<std::FILE, CloseFile> stamps(std::fopen(argv[4], "w"));
  if (!samples || !stamps) {
    std::perror(argv[0]);
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = Stop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(rate), 1};
  // Chunks of 10 ms, and room for two seconds, so that a busy machine loses nothing.
  const std::size_t chunk = static_cast<std::size_t>(rate) / 100;
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(4 * rate);
  attributes.fragsize = static_cast<std::uint32_t>(2 * chunk);
  int error = 0;
  std::unique_ptr<pa_simple, FreeSimple> stream(
      pa_simple_new(nullptr, "quimbarone-monitor-recorder", PA_STREAM_RECORD, argv[1], "monitor",
                    &spec, nullptr, &attributes, &error));
  if (!stream) {
    std::fprintf(stderr, "%s: %s\n", argv[0], pa_strerror(error));
    return 1;
  }
  std::fprintf(stderr, "recording\n");
  std::vector<std::int16_t> buffer(chunk);
  std::int64_t total = 0;
  while (!stopping) {
    if (pa_simple_read(stream.get(), buffer.data(), buffer.size() * 2, &error) < 0) {
      if (stopping) break;
      std::fprintf(stderr, "%s: %s\n", argv[0], pa_strerror(error));
      return 1;
    }
    const std::int64_t now = MonotonicNs();
    const pa_usec_t latency = pa_simple_get_latency(stream.get(), &error);
    std::fwrite(buffer.data(), 2, buffer.size(), samples.get());
    total += static_cast<std::int64_t>(buffer.size());
    if (latency != static_cast<pa_usec_t>(-1))
      std::fprintf(stamps.get(), "%lld %lld %lld\n", static_cast<long long>(total),
                   static_cast<long long>(now - static_cast<std::int64_t>(latency) * 1000),
                   static_cast<long long>(latency));
  }
  return 0;
}
