#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

// A mono 16-bit WAV written as the samples come; the sizes are filled in by Finish.
class WavFile {
 public:
  bool Open(const std::filesystem::path& path, int rate) {
    file_.open(path, std::ios::binary | std::ios::trunc);
    rate_ = rate;
    Header(0);
    return static_cast<bool>(file_);
  }
  bool IsOpen() const { return file_.is_open(); }
  bool Append(std::span<const std::int16_t> samples) {
    for (std::int16_t s : samples) Put16(static_cast<std::uint16_t>(s));
    samples_ += samples.size();
    return static_cast<bool>(file_);
  }
  bool Finish() {
    file_.seekp(0);
    Header(static_cast<std::uint32_t>(samples_ * 2));
    file_.close();
    return !file_.fail();
  }

 private:
  void Put16(std::uint16_t v) {
    file_.put(static_cast<char>(v & 0xff));
    file_.put(static_cast<char>(v >> 8));
  }
  void Put32(std::uint32_t v) {
    Put16(static_cast<std::uint16_t>(v & 0xffff));
    Put16(static_cast<std::uint16_t>(v >> 16));
  }
  void Header(std::uint32_t dataBytes) {
    file_.write("RIFF", 4);
    Put32(36 + dataBytes);
    file_.write("WAVEfmt ", 8);
    Put32(16);
    Put16(1);  // PCM
    Put16(1);  // mono
    Put32(static_cast<std::uint32_t>(rate_));
    Put32(static_cast<std::uint32_t>(rate_) * 2);
    Put16(2);
    Put16(16);
    file_.write("data", 4);
    Put32(dataBytes);
  }

  std::ofstream file_;
  int rate_ = 0;
  std::size_t samples_ = 0;
};
