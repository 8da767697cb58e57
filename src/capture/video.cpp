#include "capture/video.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "capture/output_file.h"
#include "machine/clock.h"

const char* const VideoExtensions = ".mp4, .m4v, .mov, .mkv or .webm";

namespace {

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// H.264 and VP9 take 4:2:0, which every player takes, tagged as BT.709 as video_pixels.h makes it.
const std::vector<std::string> Bt709{"-colorspace", "bt709", "-color_primaries", "bt709",
                                     "-color_trc",  "bt709", "-color_range",     "tv"};

std::vector<std::string> CodecArguments(Container container) {
  std::vector<std::string> args;
  switch (container) {
    case Container::Matroska:
      return {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "16", "-c:a", "flac"};
    case Container::Mp4:
      // superfast at quality 16: a whole run in well under a quarter of its length on 8 cores,
      // and a mean error of under 2 levels in the frames' colours. The index goes first, so
      // that it plays while it loads.
      args = {"-c:v", "libx264", "-preset", "superfast", "-crf", "16"};
      args.insert(args.end(), Bt709.begin(), Bt709.end());
      args.insert(args.end(), {"-c:a", "aac", "-b:a", "160k", "-movflags", "+faststart"});
      return args;
    case Container::WebM:
      // VP9's default settings take seven times the run's length; its realtime mode, with rows in
      // parallel, between a quarter and a third of it, and a mean error near H.264's.
      args = {"-c:v",    "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
              "-row-mt", "1",          "-crf",      "32",       "-b:v",      "0"};
      args.insert(args.end(), Bt709.begin(), Bt709.end());
      args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k"});
      return args;
  }
  return args;
}

// Whether ffmpeg wrote to the file between the two looks at it.
bool Changed(const struct stat& before, const struct stat& now) {
  return now.st_size != before.st_size || now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
         now.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
}

// The last line of what ffmpeg wrote, without its end of line.
std::string LastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n ");
  if (end == std::string::npos) return "";
  std::size_t start = text.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, end + 1 - start);
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

std::optional<Container> ContainerOf(const std::filesystem::path& file) {
  std::string extension = Lowercase(file.extension().string());
  if (extension == ".mp4" || extension == ".m4v" || extension == ".mov") return Container::Mp4;
  if (extension == ".mkv") return Container::Matroska;
  if (extension == ".webm") return Container::WebM;
  return std::nullopt;
}

VideoSize VideoSizeFor(Container container) {
  return container == Container::Matroska ? VideoSize{1600, 1200, true}
                                          : VideoSize{960, 720, false};
}

std::int64_t VideoFramesOf(std::int64_t ticks, int fps) {
  if (fps == 0) return ticks;
  // The fps filter keeps the length, rounded to the nearest frame.
  return (2 * ticks * TickPeriodNumerator * fps + TickPeriodDenominator) /
         (2 * TickPeriodDenominator);
}

std::filesystem::path FindFfmpeg() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / "ffmpeg";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string VideoEncoder::Start(const std::filesystem::path& file, int fps, int soundRate) {
  file_ = file;
  container_ = *ContainerOf(file);
  VideoSize size = VideoSizeFor(container_);
  TemporaryFile temporary = CreateLockedTemporaryFor(file);
  if (temporary.fd < 0) return CannotWrite(file, errno);
  lock_ = temporary.fd;
  temporary_ = temporary.path;
  std::filesystem::path program = FindFfmpeg();
  if (program.empty()) return Failed("ffmpeg is not on PATH");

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
                                size.lossless ? "bgr0" : "yuv420p",
                                "-video_size",
                                std::to_string(size.width) + "x" + std::to_string(size.height),
                                "-framerate",
                                rate,
                                "-i",
                                "pipe:0"};
  if (soundRate > 0) {
    args.insert(args.end(),
                {"-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "4096", "-f",
                 "s16le", "-ar", std::to_string(soundRate), "-ac", "1", "-i", "pipe:3"});
  }
  for (std::string& a : CodecArguments(container_)) args.push_back(std::move(a));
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

  // Sockets rather than pipes: a send to an ffmpeg that has gone returns an error instead of
  // raising SIGPIPE, and one that is not taken can give up.
  int frames[2] = {-1, -1}, sound[2] = {-1, -1}, messages[2] = {-1, -1};
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  bool opened =
      null >= 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, frames) == 0 &&
      (soundRate == 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sound) == 0) &&
      pipe2(messages, O_CLOEXEC) == 0;
  int error = errno;
  pid_t parent = getpid();
  pid_t child = opened ? fork() : -1;
  if (child == 0) {
    // Only what is safe between fork and exec. ffmpeg dies with the thread that started it, even
    // killed, and is in a group of its own, so that a Ctrl-C at the terminal reaches only the
    // tool, which stops it itself.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Out of the way of the numbers they go to first.
    int in = fcntl(frames[0], F_DUPFD, 10), out = fcntl(null, F_DUPFD, 10);
    int err = fcntl(messages[1], F_DUPFD, 10);
    int music = soundRate > 0 ? fcntl(sound[0], F_DUPFD, 10) : -1;
    if (in < 0 || out < 0 || err < 0 || (soundRate > 0 && music < 0) || dup2(in, 0) < 0 ||
        dup2(out, 1) < 0 || dup2(err, 2) < 0 || (music >= 0 && dup2(music, 3) < 0)) {
      _exit(127);
    }
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  if (child < 0 && opened) error = errno;
  for (int fd : {null, frames[0], sound[0], messages[1]}) {
    if (fd >= 0) close(fd);
  }
  frames_ = frames[1];
  sound_ = sound[1];
  if (child < 0) {
    CloseIfOpen(messages[0]);
    Abort();
    return Failed(std::string("cannot start ffmpeg: ") + std::strerror(error));
  }
  child_ = child;
  // Signals go to the main thread, whose clock turns them into the program's exit.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  reading_ = true;
  reader_ = std::thread(&VideoEncoder::ReadMessages, this, messages[0]);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return "";
}

void VideoEncoder::ReadMessages(int fd) {
  char buffer[512];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    std::lock_guard hold(messagesLock_);
    messages_.append(buffer, static_cast<std::size_t>(got));
    // Its last lines are what tell.
    if (messages_.size() > 8192) messages_.erase(0, messages_.size() - 4096);
  }
  close(fd);
  std::lock_guard hold(messagesLock_);
  reading_ = false;
  messagesEnded_.notify_all();
}

std::string VideoEncoder::Send(int fd, const void* data, std::size_t size, const char* what) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  auto taken = std::chrono::steady_clock::now();
  while (size > 0) {
    ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes += sent;
      size -= static_cast<std::size_t>(sent);
      taken = std::chrono::steady_clock::now();
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (stop_()) return "";  // stopped, not failed
      if (std::chrono::steady_clock::now() - taken >= FfmpegPatience) {
        return Failed("ffmpeg took no " + std::string(what) + " for " +
                      std::to_string(FfmpegPatience.count()) + " s");
      }
      // Often enough to see a signal promptly.
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, 100);
      continue;
    }
    return Failed("ffmpeg stopped taking " + std::string(what));
  }
  return "";
}

std::string VideoEncoder::SendFrame(std::span<const std::uint8_t> frame) {
  return Send(frames_, frame.data(), frame.size(), "frames");
}

std::string VideoEncoder::SendSound(std::span<const std::int16_t> samples) {
  return Send(sound_, samples.data(), samples.size_bytes(), "sound");
}

void VideoEncoder::EndSound() { CloseIfOpen(sound_); }

std::string VideoEncoder::Finish() {
  CloseIfOpen(frames_);
  CloseIfOpen(sound_);
  int status = 0;
  // ffmpeg still encodes what it has taken; it is stuck only once the video stops changing.
  struct stat written {};
  fstat(lock_, &written);
  auto changed = std::chrono::steady_clock::now();
  for (;;) {
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) break;
    if (done < 0 && errno != EINTR) {
      std::string error = Failed(std::string("cannot wait for ffmpeg: ") + std::strerror(errno));
      Abort();
      return error;
    }
    if (stop_()) {
      Abort();
      return "";
    }
    struct stat now {};
    fstat(lock_, &now);
    if (Changed(written, now)) {
      written = now;
      changed = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - changed >= FfmpegPatience) {
      std::string error = Failed("ffmpeg wrote nothing to the video for " +
                                 std::to_string(FfmpegPatience.count()) + " s");
      Abort();
      return error;
    }
    // Often enough to stop ffmpeg promptly on a signal.
    timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  child_ = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string error = Failed(
        WIFEXITED(status) ? "ffmpeg failed with status " + std::to_string(WEXITSTATUS(status))
                          : "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status)));
    Abort();
    return error;
  }
  if (std::rename(temporary_.c_str(), file_.c_str()) != 0) {
    int error = errno;
    Abort();
    return CannotWrite(file_, error);
  }
  temporary_.clear();
  Abort();
  return "";
}

void VideoEncoder::Abort() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
  }
  // Its standard error has closed with it.
  if (reader_.joinable()) reader_.join();
  CloseIfOpen(frames_);
  CloseIfOpen(sound_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  CloseIfOpen(lock_);
}

std::string VideoEncoder::Failed(const std::string& what) {
  std::string failure = "cannot make " + file_.string() + ": " + what;
  // Whatever it was doing, ffmpeg has failed: once it has gone, all it said has been read.
  if (child_ > 0) kill(child_, SIGKILL);
  std::unique_lock hold(messagesLock_);
  messagesEnded_.wait_for(hold, std::chrono::seconds(5), [&] { return !reading_; });
  std::string last = LastLine(messages_);
  return last.empty() ? failure : failure + ": ffmpeg: " + last;
}
