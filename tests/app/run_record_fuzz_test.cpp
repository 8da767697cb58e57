// Records broken every way a file gets broken (cut, bytes flipped, lines swapped or doubled,
// numbers too large, NULs), read here and through both programs' --replay: each is refused with
// status 2 and one line, at once, with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/virtual/run_record_text.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Real records: a capture's with a pair of keys on one tick and an Esc, and one with what only a
// live run has, moves and the demo's arguments.
std::vector<std::string> RealRecords() {
  TempDirectory dir;
  ProcessResult run =
      RunProcess({CAPTURE_TOOL, "--quiet", "--no-frames", "--seed", "3", "--key", "32@400", "--key",
                  "13@400", "--key", "27@900", "--record", "real", "out"},
                 dir.path);
  EXPECT_EQ(run.status, 0) << run.err;
  RunRecord live;
  live.seed = 1767225600;
  live.arguments = "s";
  live.keys = {{0, {0, 59}}, {2100, {27}}};
  live.moves = {{5012, 21'000'000}, {5013, 15'000'000}, {72'345, 3'000'000'000}};
  live.lastTick = 2900;
  live.status = 0;
  return {ReadText(dir.path / "real"), RecordText(live, "1.0.0")};
}

// The lines of text, each with its "\n".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// One mutation of text, of the kind that kind picks.
std::string Mutated(const std::string& text, int kind, std::mt19937& random) {
  auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  std::string out = text;
  std::vector<std::string> lines = Lines(text);
  switch (kind) {
    case 0:  // cut anywhere
      return text.substr(0, below(text.size()));
    case 1:  // bytes flipped
      for (std::size_t n = 1 + below(3); n > 0; --n) {
        out[below(out.size())] ^= static_cast<char>(1 + below(255));
      }
      return out;
    case 2:  // two lines swapped
      std::swap(lines[below(lines.size())], lines[below(lines.size())]);
      return Joined(lines);
    case 3: {  // a line twice
      std::string line = lines[below(lines.size())];
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(below(lines.size() + 1)), line);
      return Joined(lines);
    }
    case 4: {  // a number far too large, or signed
      static constexpr std::array<const char*, 6> Huge{"18446744073709551616",
                                                       "9223372036854775807",
                                                       "99999999999999999999999999",
                                                       "-1",
                                                       "4294967296",
                                                       "+5"};
      std::vector<std::size_t> digits;
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(out[i])) &&
            (i == 0 || !std::isdigit(static_cast<unsigned char>(out[i - 1])))) {
          digits.push_back(i);
        }
      }
      std::size_t at = digits[below(digits.size())];
      std::size_t end = out.find_first_not_of("0123456789", at);
      return out.replace(at, end - at, Huge[below(Huge.size())]);
    }
    case 5:  // NULs
      return out.insert(below(out.size() + 1), std::string(1 + below(3), '\0'));
    case 6:  // a line left out
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(below(lines.size())));
      return Joined(lines);
    case 7: {  // a line of anything printable
      std::string line;
      for (std::size_t n = below(60); n > 0; --n) line += static_cast<char>(' ' + below(95));
      lines[below(lines.size())] = line + "\n";
      return Joined(lines);
    }
    default:  // past the bound
      return text + std::string(RecordLimit, '#');
  }
}
constexpr int Kinds = 9;

// A refusal is one line; what is read is written the same and read back the same.
void ExpectSoundReading(const std::optional<std::string>& fault, const RunRecord& record,
                        const std::string& shown) {
  if (fault) {
    EXPECT_FALSE(fault->empty()) << shown;
    EXPECT_EQ(fault->find_first_of("\r\n"), std::string::npos) << shown << ": " << *fault;
    EXPECT_LT(fault->size(), 200u) << shown;
    return;
  }
  RunRecord again;
  EXPECT_FALSE(ReadRecordText(RecordText(record, "1.0.0"), again)) << shown;
  EXPECT_EQ(again, record) << shown;
}

TEST(RunRecordFuzz, TheReaderRefusesMutationsWithOneLineOrReadsThemWhole) {
  std::mt19937 random(36);
  for (const std::string& real : RealRecords()) {
    RunRecord base;
    ASSERT_FALSE(ReadRecordText(real, base)) << real;
    const std::string address = RecordQuery(base);
    for (int i = 0; i < 1500; ++i) {
      std::string text = Mutated(real, i % Kinds, random);
      RunRecord record;
      std::optional<std::string> fault = ReadRecordText(text, record);
      ExpectSoundReading(fault, record, testing::PrintToString(text.substr(0, 300)));
      // The address's items are its lines' with "=" and "&".
      std::string query = Mutated(address, i % Kinds, random);
      RunRecord fromQuery;
      fault = ReadRecordQuery(query, fromQuery);
      ExpectSoundReading(fault, fromQuery, testing::PrintToString(query.substr(0, 300)));
    }
  }
}

// What each program is given a case as, and what it may leave: the case alone.
struct Replayer {
  const char* name;
  std::vector<std::string> args;
};

const std::vector<Replayer> Replayers{
    {"quimbarone-capture",
     {CAPTURE_TOOL, "--quiet", "--replay", "case", "--record", "again", "out"}},
    {"quimbarone", {DEMO_PROGRAM, "--replay", "case", "--record", "again"}},
};

// Runs both programs on the case in dir beside the others of its batch, and says what was wrong.
struct CaseRun {
  fs::path dir;
  std::string shown;
  std::vector<std::unique_ptr<BackgroundProcess>> runs;
};

void StartCase(CaseRun& run, const fs::path& dir, const std::string& text, const std::string& shown,
               const std::string& file = "case") {
  run.dir = dir;
  run.shown = shown;
  fs::create_directories(dir);
  if (file == "case") WriteFile(dir / "case", text);
  for (const Replayer& replayer : Replayers) {
    std::vector<std::string> args = replayer.args;
    for (std::string& arg : args) arg = arg == "case" ? file : arg;
    // No display, and a state folder of the case's own: a record read by mistake fails visibly
    // and leaves its last-run where the test sees it.
    run.runs.push_back(std::make_unique<BackgroundProcess>(
        args, dir,
        std::vector<std::string>{
            "DISPLAY=", "WAYLAND_DISPLAY=", "XDG_STATE_HOME=" + (dir / "state").string()}));
  }
}

void CheckCase(CaseRun& run, const std::string& reason = "") {
  for (std::size_t i = 0; i < Replayers.size(); ++i) {
    ProcessResult result = run.runs[i]->Wait(std::chrono::seconds(60));
    std::string what = std::string(Replayers[i].name) + " on " + run.shown;
    EXPECT_EQ(result.status, 2) << what << ": " << result.err;
    EXPECT_TRUE(result.out.empty()) << what << ": " << result.out;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << what << ": " << result.err;
    EXPECT_EQ(result.err.find('\r'), std::string::npos) << what << ": " << result.err;
    EXPECT_EQ(result.err.rfind(std::string(Replayers[i].name) + ": cannot replay ", 0), 0u)
        << what << ": " << result.err;
    EXPECT_NE(result.err.find(reason), std::string::npos) << what << ": " << result.err;
  }
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(run.dir)) {
    if (entry.path().filename() != "case") left.push_back(entry.path().filename().string());
  }
  EXPECT_TRUE(left.empty()) << run.shown << " left " << testing::PrintToString(left);
}

TEST(RunRecordFuzz, BothProgramsRefuseEveryBadRecordWithStatus2AndOneLineWritingNothing) {
  constexpr int Cases = 300, Batch = 8;
  TempDirectory dir;
  std::mt19937 random(3600);
  std::vector<std::string> real = RealRecords();
  std::vector<std::string> cases;
  int read = 0;
  for (int i = 0; static_cast<int>(cases.size()) < Cases; ++i) {
    std::string text = Mutated(real[i % real.size()], i % Kinds, random);
    RunRecord record;
    // A mutation that is still a record is a run, not a case.
    if (!ReadRecordText(text, record)) {
      ++read;
      continue;
    }
    cases.push_back(text);
  }
  EXPECT_LT(read, Cases / 4) << "most mutations must break the record";
  for (std::size_t first = 0; first < cases.size(); first += Batch) {
    std::vector<CaseRun> batch(std::min<std::size_t>(Batch, cases.size() - first));
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const std::string& text = cases[first + i];
      StartCase(
          batch[i], dir.path / std::to_string(first + i), text,
          "case " + std::to_string(first + i) + " " + testing::PrintToString(text.substr(0, 300)));
    }
    for (CaseRun& run : batch) CheckCase(run);
  }
}

// The file step: a file past the bound is refused by its size, unread, however large; a FIFO
// or a device is not opened, so never waited on.
TEST(RunRecordFuzz, AFilePastTheBoundOrNoRegularFileIsRefusedUnread) {
  TempDirectory dir;
  const std::vector<std::pair<std::string, std::string>> files{
      {"one-past", "larger than 1048576 bytes"},
      {"sparse", "larger than 1048576 bytes"},
      {"fifo", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {"folder", "not a regular file"},
      {"missing", "no such file"}};
  fs::path made = dir.path / "made";
  fs::create_directories(made);
  WriteFile(made / "one-past", std::string(RecordLimit + 1, 'a'));
  // 64 GiB of nothing: reading it would take longer than the bound and more memory than there is.
  WriteFile(made / "sparse", "");
  fs::resize_file(made / "sparse", std::uintmax_t{64} << 30);
  ASSERT_EQ(mkfifo((made / "fifo").c_str(), 0600), 0);
  fs::create_directories(made / "folder");
  for (const auto& [file, reason] : files) {
    fs::path path = file.starts_with("/") ? fs::path(file) : made / file;
    CaseRun run;
    StartCase(run, dir.path / fs::path(file).filename(), "", file, path.string());
    CheckCase(run, reason);
  }
}

}  // namespace
