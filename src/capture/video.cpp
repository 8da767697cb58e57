#include "capture/video.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "capture/output_file.h"
#include "machine/clock.h"

namespace {

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

bool Lossless(const std::filesystem::path& file) {
  return Lowercase(file.extension().string()) == ".mkv";
}

// The encoders: FFV1 and FLAC for .mkv, else H.264 (4:2:0, which every player takes, tagged as
// BT.709) and AAC, with the index first in an MP4 so that it plays while it loads.
std::vector<std::string> CodecArguments(const std::filesystem::path& file) {
  if (Lossless(file)) {
    return {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "16", "-c:a", "flac"};
  }
  // superfast at quality 16: a whole run in well under a quarter of its length on 8 cores,
  // and a mean error of under 2 levels in the frames' colours.
  std::vector<std::string> args{"-c:v",         "libx264",    "-preset",
                                "superfast",    "-crf",       "16",
                                "-colorspace",  "bt709",      "-color_primaries",
                                "bt709",        "-color_trc", "bt709",
                                "-color_range", "tv",         "-c:a",
                                "aac",          "-b:a",       "160k"};
  std::string extension = Lowercase(file.extension().string());
  if (extension == ".mp4" || extension == ".m4v" || extension == ".mov") {
    args.insert(args.end(), {"-movflags", "+faststart"});
  }
  return args;
}

bool SendAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

VideoSize VideoSizeFor(const std::filesystem::path& file) {
  return Lossless(file) ? VideoSize{1600, 1200, true} : VideoSize{960, 720, false};
}

std::string VideoEncoder::Start(const std::filesystem::path& file, int fps, int soundRate) {
  file_ = file;
  size_ = VideoSizeFor(file);
  TemporaryFile temporary = CreateTemporaryFor(file);
  if (temporary.fd < 0) return CannotWrite(file, errno);
  close(temporary.fd);
  temporary_ = temporary.path;

  // Sockets rather than pipes: a send to an ffmpeg that has gone returns an error instead of
  // raising SIGPIPE.
  int frames[2], sound[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, frames) != 0) {
    return Failed(std::string("cannot start ffmpeg: ") + std::strerror(errno));
  }
  if (soundRate > 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sound) != 0) {
    close(frames[0]);
    close(frames[1]);
    return Failed(std::string("cannot start ffmpeg: ") + std::strerror(errno));
  }
  std::string rate =
      std::to_string(TickPeriodDenominator) + "/" + std::to_string(TickPeriodNumerator);
  // Both inputs say what they hold, so ffmpeg need not look ahead in them: it would wait on one
  // for what comes only after the other has been read.
  std::vector<std::string> args{"ffmpeg",
                                "-nostdin",
                                "-hide_banner",
                                "-loglevel",
                                "error",
                                "-y",
                                "-probesize",
                                "32",
                                "-analyzeduration",
                                "0",
                                "-f",
                                "rawvideo",
                                "-pix_fmt",
                                size_.lossless ? "bgr0" : "yuv420p",
                                "-video_size",
                                std::to_string(size_.width) + "x" + std::to_string(size_.height),
                                "-framerate",
                                rate,
                                "-i",
                                "pipe:0"};
  if (soundRate > 0) {
    args.insert(args.end(),
                {"-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "4096", "-f",
                 "s16le", "-ar", std::to_string(soundRate), "-ac", "1", "-i", "pipe:3"});
  }
  for (std::string& a : CodecArguments(file)) args.push_back(std::move(a));
  args.insert(args.end(), {"-aspect", "4:3"});
  if (soundRate > 0) args.insert(args.end(), {"-ar", "48000"});
  // The fps filter keeps the length: the last frame lasts to the end of its tick.
  if (fps > 0) args.insert(args.end(), {"-vf", "fps=" + std::to_string(fps)});
  // "file:" keeps ffmpeg from taking the name for a protocol; the temporary name keeps the
  // extension, by which ffmpeg picks the container.
  args.push_back("file:" + temporary_.string());

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, frames[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (soundRate > 0) posix_spawn_file_actions_adddup2(&actions, sound[0], 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that a Ctrl-C at the terminal reaches only the tool, which then
  // stops ffmpeg itself; and no signal blocked.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  int spawned = posix_spawnp(&child_, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(frames[0]);
  if (sound[0] >= 0) close(sound[0]);
  frames_ = frames[1];
  sound_ = sound[1];
  if (spawned != 0) {
    child_ = -1;
    Abort();
    return Failed(std::string("cannot start ffmpeg: ") + std::strerror(spawned));
  }
  return "";
}

std::string VideoEncoder::SendFrame(std::span<const std::uint8_t> frame) {
  if (SendAll(frames_, frame.data(), frame.size())) return "";
  return Failed("ffmpeg stopped taking frames");
}

std::string VideoEncoder::SendSound(std::span<const std::int16_t> samples) {
  if (SendAll(sound_, samples.data(), samples.size_bytes())) return "";
  return Failed("ffmpeg stopped taking the sound");
}

void VideoEncoder::EndSound() { CloseIfOpen(sound_); }

std::string VideoEncoder::Finish(const std::function<bool()>& stop) {
  CloseIfOpen(frames_);
  CloseIfOpen(sound_);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) break;
    if (done < 0 && errno != EINTR) {
      child_ = -1;
      Abort();
      return Failed(std::string("cannot wait for ffmpeg: ") + std::strerror(errno));
    }
    if (stop()) {
      Abort();
      return "stopped";
    }
    // Often enough to stop ffmpeg promptly on a signal.
    timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  child_ = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Abort();
    return Failed(WIFEXITED(status)
                      ? "ffmpeg failed with status " + std::to_string(WEXITSTATUS(status))
                      : "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status)));
  }
  if (std::rename(temporary_.c_str(), file_.c_str()) != 0) {
    int error = errno;
    Abort();
    return CannotWrite(file_, error);
  }
  temporary_.clear();
  return "";
}

void VideoEncoder::Kill() {
  if (child_ <= 0) return;
  kill(child_, SIGKILL);
  while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
}

void VideoEncoder::Abort() {
  Kill();
  CloseIfOpen(frames_);
  CloseIfOpen(sound_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

std::string VideoEncoder::Failed(const std::string& what) const {
  return "cannot make " + file_.string() + ": " + what;
}
