#include "host/live/display_loss.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "machine/clock.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>

namespace {

// How long the program's exit path may take before the process ends without it.
constexpr std::chrono::seconds ExitPathLimit{5};

std::atomic<Handover*> handed{nullptr};
std::atomic<std::thread::id> windowThread;
std::atomic<bool> lost{false};
// Threads other than the window's that are held in the display library's call.
std::atomic<int> held{0};

// The first to notice says so and asks the program to stop as a signal does.
void NoteLoss(const char* display) {
  if (lost.exchange(true)) return;
  std::fprintf(stderr, "quimbarone: the display %s went away\n", display);
  NoteStop(1);
}

[[noreturn]] void EndProcess() {
  std::fflush(nullptr);
  std::_Exit(1);
}

// The window's thread takes no further step in the display library: it answers the program
// until the program is through its exit path (there is no window left to close), and then ends
// the process, without the static destructors that the other threads would run into. A program
// held in a call of its own to the display (SDL wakes the window through it) gets no further.
[[noreturn]] void ServeUntilTheProgramEnds() {
  auto limit = std::chrono::steady_clock::now() + ExitPathLimit;
  Handover* handover = handed.load();
  HeldFrame taken;
  Handover::ForWindow asked;
  // An ask it took before the call that broke would wait for ever.
  handover->Answer({});
  while (held == 0 && handover->Serve(taken, asked, std::chrono::steady_clock::now()) &&
         std::chrono::steady_clock::now() < limit) {
    if (asked.ask == Handover::Ask::Open || asked.ask == Handover::Ask::Close) {
      handover->Answer({});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EndProcess();
}

// Another thread, which cannot go back into the call that broke: Xlib would end the process
// there. The window's thread ends it as soon as it notices too.
[[noreturn]] void HoldUntilTheEnd() {
  ++held;
  std::this_thread::sleep_for(ExitPathLimit);
  EndProcess();
}

int OnXConnectionLost(::Display* display) {
  NoteLoss(DisplayString(display));
  if (std::this_thread::get_id() == windowThread.load()) ServeUntilTheProgramEnds();
  HoldUntilTheEnd();
}

}  // namespace

void EndRunOnLostDisplay(Handover& handover) {
  handed = &handover;
  windowThread = std::this_thread::get_id();
  // For every connection, as any of them may be the one that notices: SDL's own, the one it
  // wakes the window's thread through from others, and ours.
  XSetIOErrorHandler(OnXConnectionLost);
}
#else
// Elsewhere the display's library gives no such answer to take over.
void EndRunOnLostDisplay(Handover&) {}
#endif
