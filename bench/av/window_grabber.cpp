// Grabs a window with XShm after each Damage event on it, and at least every 2 ms, and writes
// each picture that differs from the one before: its CLOCK_MONOTONIC stamp, taken before the
// grab, and its colours at an 80x50 grid over the window's 4:3 picture, at the centres of every
// fourth pixel of a 320x200 page.
// Usage: quimbarone-window-grabber WINDOW-ID OUT-FILE [PPM-FILE NTH]
// Each record is an 8-byte stamp and 80 * 50 * 3 bytes (RGB, rows top first). The NTH
// different picture is also written whole to PPM-FILE, to be looked at. Ends when the window
// goes, or on SIGTERM or SIGINT.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 50;

volatile std::sig_atomic_t stopping = 0;
bool windowGone = false;

void Stop(int) { stopping = 1; }

int OnXError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadMatch ||
      error->error_code == BadDrawable)
    windowGone = true;
  return 0;
}

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void WritePpm(const char* path, XImage* image, int w, int h) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                    static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, f);
    }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s WINDOW-ID OUT-FILE [PPM-FILE NTH]\n", argv[0]);
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const long nth = argc == 5 ? std::atol(argv[4]) : -1;
  struct sigaction action {};
  action.sa_handler = Stop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: no X display\n", argv[0]);
    return 1;
  }
  XSetErrorHandler(OnXError);
  int damageEvent = 0;
  int damageError = 0;
  if (!XShmQueryExtension(display) || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "%s: the X server has no XShm or no Damage\n", argv[0]);
    return 1;
  }
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || windowGone) {
    std::fprintf(stderr, "%s: no window %s\n", argv[0], argv[1]);
    return 1;
  }
  // The window keeps its size for the run.
  const int w = attributes.width;
  const int h = attributes.height;
  XShmSegmentInfo shm{};
  XImage* image =
      XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr, &shm, w, h);
  if (!image) return 1;
  shm.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * image->height, IPC_CREAT | 0600);
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = False;
  XShmAttach(display, &shm);
  XSync(display, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);  // gone with the last detach, whatever ends us
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);

  // The largest 4:3 picture in the window, centred, as the window shows it.
  const int boxW = std::min(w, h * 4 / 3);
  const int boxH = boxW * 3 / 4;
  const int boxX = (w - boxW) / 2;
  const int boxY = (h - boxH) / 2;
  std::array<int, kColumns> xs{};
  std::array<int, kRows> ys{};
  for (int i = 0; i < kColumns; ++i) xs[i] = boxX + (8 * i + 3) * boxW / 640;
  for (int j = 0; j < kRows; ++j) ys[j] = boxY + (8 * j + 3) * boxH / 400;

  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  std::vector<unsigned char> grid(kColumns * kRows * 3);
  std::vector<unsigned char> last;
  long pictures = 0;
  const int fd = ConnectionNumber(display);
  while (!stopping && !windowGone) {
    pollfd wake{fd, POLLIN, 0};
    poll(&wake, 1, 2);
    bool damaged = false;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damageEvent + XDamageNotify) damaged = true;
    }
    if (damaged) XDamageSubtract(display, damage, None, None);
    const std::int64_t stamp = MonotonicNs();
    if (!XShmGetImage(display, window, image, 0, 0, AllPlanes) || windowGone) break;
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i < kColumns; ++i) {
        const unsigned long p = XGetPixel(image, xs[i], ys[j]);
        unsigned char* g = &grid[(j * kColumns + i) * 3];
        g[0] = static_cast<unsigned char>(p >> 16);
        g[1] = static_cast<unsigned char>(p >> 8);
        g[2] = static_cast<unsigned char>(p);
      }
    if (grid == last) continue;
    last = grid;
    std::fwrite(&stamp, sizeof stamp, 1, out);
    std::fwrite(grid.data(), 1, grid.size(), out);
    if (pictures++ == nth) WritePpm(argv[3], image, w, h);
  }
  std::fclose(out);
  XShmDetach(display, &shm);
  shmdt(shm.shmaddr);
  XCloseDisplay(display);
  return 0;
}
