#pragma once
// A capture tool's run, all it made: status, stdout, stderr and a digest of each of OUTDIR's
// files by path.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/subprocess.h"

// FNV-1a's 64 bits: files that differ have different digests, for any test's count of files.
inline std::uint64_t Digest(const std::string& bytes,
                            std::uint64_t digest = 14695981039346656037u) {
  for (char c : bytes) digest = (digest ^ static_cast<std::uint8_t>(c)) * 1099511628211u;
  return digest;
}

struct Captured {
  int status = -1;
  std::string out, err;
  std::map<std::string, std::uint64_t> files;  // "frames/000001.png", "audio.wav", ...

  // The frames' digests alone, by tick.
  std::map<long, std::uint64_t> Frames() const {
    std::map<long, std::uint64_t> frames;
    for (const auto& [name, digest] : files) {
      if (name.starts_with("frames/")) frames[std::stol(name.substr(7, 6))] = digest;
    }
    return frames;
  }
};

// Runs the tool in dir with options and OUTDIR dir/name; the demo's arguments after "--".
inline Captured Capture(const std::filesystem::path& dir, const std::string& name,
                        std::vector<std::string> options) {
  std::vector<std::string> args{CAPTURE_TOOL, "--quiet"};
  auto tail = options.begin();
  while (tail != options.end() && *tail != "--") ++tail;
  args.insert(args.end(), options.begin(), tail);
  args.push_back(name);
  args.insert(args.end(), tail, options.end());
  ProcessResult run = BackgroundProcess(args, dir).Wait();
  Captured captured{run.status, run.out, run.err, {}};
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / name, error)) {
    if (!entry.is_regular_file()) continue;
    captured.files[std::filesystem::relative(entry.path(), dir / name).generic_string()] =
        Digest(ReadText(entry.path()));
  }
  return captured;
}

// Where two captures' outputs first differ ("" when they do not), named for a test's message.
inline std::string FirstDifference(const Captured& a, const Captured& b) {
  if (a.status != b.status) {
    return "status " + std::to_string(a.status) + " and " + std::to_string(b.status);
  }
  if (a.out != b.out) return "stdout";
  auto x = a.files.begin(), y = b.files.begin();
  for (; x != a.files.end() && y != b.files.end(); ++x, ++y) {
    if (x->first != y->first) return "the files " + x->first + " and " + y->first;
    if (x->second != y->second) return x->first;
  }
  if (x != a.files.end()) return "a file " + x->first + " the other lacks";
  if (y != b.files.end()) return "a file " + y->first + " the other lacks";
  return "";
}
