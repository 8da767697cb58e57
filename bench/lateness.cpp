// How late a live run's frames were shown: its witness log against the replay of its record.
// For each frame presented, its time less the time its tick was due on the schedule; the p50,
// the p99 and the largest of those, the ticks that changed the picture in the replay but were
// never presented, and the ticks presented more than once. One table row a run; the frames must
// be the replay's, or the row says so and the status is 1.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/clock.h"
#include "support/run_check.h"

namespace {

constexpr char Usage[] =
    "Usage: quimbarone-lateness --header\n"
    "       quimbarone-lateness NAME RECORD WITNESS\n"
    "The lateness of the frames a live run presented (its --witness log) against the replay\n"
    "of its --record, as one row of a table under --header's.\n";

// The nearest-rank percentile of sorted values, in milliseconds.
double Percentile(const std::vector<std::int64_t>& sorted, double share) {
  auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
  return static_cast<double>(sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1]) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--header") == 0) {
    std::printf("lateness: %-24s %7s %8s %8s %8s %7s %7s\n", "run", "frames", "p50 ms", "p99 ms",
                "max ms", "unseen", "twice");
    return 0;
  }
  if (argc != 4) {
    std::fputs(Usage, stderr);
    return 2;
  }
  RunRecord record;
  std::vector<WitnessLine> lines;
  std::string why;
  if (!ReadRecordFile(argv[2], record, why) || !ReadWitness(argv[3], lines, why)) {
    std::fprintf(stderr, "quimbarone-lateness: %s\n", why.c_str());
    return 1;
  }
  if (lines.empty()) {
    std::fprintf(stderr, "quimbarone-lateness: %s presents no frame\n", argv[3]);
    return 1;
  }
  // The replay's contact block goes nowhere, as the row is all this prints.
  int out = dup(STDOUT_FILENO);
  int nowhere = open("/dev/null", O_WRONLY);
  if (out < 0 || nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) {
    std::perror("quimbarone-lateness");
    return 1;
  }
  Replay replay = ReplayRecord(record);
  std::fflush(stdout);
  dup2(out, STDOUT_FILENO);
  close(out);
  close(nowhere);
  std::vector<std::int64_t> late;
  std::map<std::int64_t, int> shown;
  for (const WitnessLine& line : lines) {
    late.push_back(line.time - TickNanoseconds(line.tick));
    ++shown[line.tick];
  }
  std::sort(late.begin(), late.end());
  // A tick whose picture is the tick before's needs no frame of its own.
  int unseen = 0;
  std::optional<std::uint32_t> before;
  for (const auto& [tick, digest] : replay.digests) {
    if (digest != before && !shown.contains(tick)) ++unseen;
    before = digest;
  }
  int twice = static_cast<int>(std::count_if(shown.begin(), shown.end(),
                                             [](const auto& entry) { return entry.second > 1; }));
  std::printf("lateness: %-24s %7zu %8.2f %8.2f %8.2f %7d %7d\n", argv[1], lines.size(),
              Percentile(late, 0.5), Percentile(late, 0.99), Percentile(late, 1.0), unseen, twice);
  if (std::string faults = CheckWitness(record, replay, lines); !faults.empty()) {
    std::printf("lateness: %s: the frames are not the replay's:\n%s", argv[1], faults.c_str());
    return 1;
  }
  return 0;
}
