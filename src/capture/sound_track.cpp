/*
 * Gathers the mixed samples in one buffer and passes them to the video encoder tick by tick. sent_
 * is the sample index the video's sound has reached, so SendThrough and PadThrough each go on from
 * where the last send ended.
 */
#include "capture/sound_track.h"

#include <algorithm>

#include "capture/output_file.h"
#include "capture/wav_file.h"
#include "machine/clock.h"

void SoundTrack::Add(int rate, std::span<const std::int16_t> samples) {
  rate_ = rate;
  samples_.insert(samples_.end(), samples.begin(), samples.end());
}

void SoundTrack::StartVideoAt(std::int64_t tick) { sent_ = TickSample(tick, rate_); }

std::string SoundTrack::SendThrough(VideoEncoder& video, std::int64_t last) {
  if (rate_ == 0) return "";
  // The first sample of tick last + 1 is the exclusive end; what is not mixed yet waits for a
  // later call.
  std::int64_t end =
      std::min(static_cast<std::int64_t>(samples_.size()), TickSample(last + 1, rate_));
  if (end <= sent_) return "";
  std::string error = video.SendSound(std::span(samples_).subspan(
      static_cast<std::size_t>(sent_), static_cast<std::size_t>(end - sent_)));
  sent_ = end;
  return error;
}

std::string SoundTrack::PadThrough(VideoEncoder& video, std::int64_t last) {
  if (rate_ == 0) return "";
  std::int64_t end = TickSample(last + 1, rate_);
  if (end <= sent_) return "";
  // The silence goes to the video alone and is not added to samples_.
  std::vector<std::int16_t> silence(static_cast<std::size_t>(end - sent_));
  sent_ = end;
  return video.SendSound(silence);
}

std::string SoundTrack::Write(const std::filesystem::path& file) const {
  if (rate_ > 0) return WriteWholeFile(file, WavBytes(rate_, samples_));
  std::error_code ignored;
  std::filesystem::remove(file, ignored);  // a silent run leaves none
  return "";
}
