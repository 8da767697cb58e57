#pragma once
// An X screen of its own for a test (Xvfb), with or without a window manager (openbox) or with one
// that fails, and the X tools that look at it and press keys in it (xwininfo, xprop, xdotool).
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class VirtualDesktop {
 public:
  // dpi: the screen's, as a desktop scaled by dpi / 96 reports it; 0 for the server's own.
  VirtualDesktop(int width, int height, bool windowManager, int dpi = 0) {
    int pipe_[2];
    if (pipe(pipe_) != 0) return;
    std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A server that resets as its last client leaves refuses a client that comes meanwhile: on
    // a bare screen the tools' short visits would now and then keep the program out.
    std::vector<std::string> command{"Xvfb", "-displayfd", "3",   "-screen", "0",
                                     size,   "-nolisten",  "tcp", "-noreset"};
    if (dpi > 0) command.insert(command.end(), {"-dpi", std::to_string(dpi)});
    server_ = Spawn(command, &actions, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_[1]);
    std::string number;
    char c = 0;
    while (read(pipe_[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    if (windowManager) StartWindowManager();
  }

  ~VirtualDesktop() {
    if (dropper_) XCloseDisplay(dropper_);
    // A stopped window manager would not end, nor one that waits on a stopped server.
    for (pid_t child : {manager_, server_}) {
      if (child > 0) kill(child, SIGCONT);
    }
    for (pid_t child : {manager_, server_}) {
      if (child <= 0) continue;
      kill(child, SIGTERM);
      waitpid(child, nullptr, 0);
    }
  }
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& Display() const { return display_; }

  // Starts openbox (in place of any window manager that drops requests) and waits until it runs:
  // it announces itself on the root window before it takes requests, and drops a request to
  // show a window that comes in between.
  void StartWindowManager() {
    if (dropper_) XCloseDisplay(dropper_);
    dropper_ = nullptr;
    std::string ready = "/tmp/quimbarone-wm-" + std::to_string(getpid()) + "-" + display_.substr(1);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    manager_ = Spawn({"openbox", "--startup", "touch " + ready}, &quiet, Environment().data());
    posix_spawn_file_actions_destroy(&quiet);
    for (int i = 0; i < 200 && access(ready.c_str(), F_OK) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::remove(ready.c_str());
  }

  // Takes the window manager's part and answers nothing, until StartWindowManager.
  void DropWindowRequests() {
    dropper_ = XOpenDisplay(display_.c_str());
    if (!dropper_) return;
    XSelectInput(dropper_, DefaultRootWindow(dropper_), SubstructureRedirectMask);
    XSync(dropper_, False);
  }
  // Waits up to 10 s for a request to show a window, which is then dropped.
  bool DroppedARequestToShow() const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    XEvent request;
    while (dropper_ && !XCheckTypedEvent(dropper_, MapRequest, &request)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return dropper_ != nullptr;
  }

  // A window manager that takes requests and never answers them, as a hung one does.
  void StopWindowManager() const {
    if (manager_ > 0) kill(manager_, SIGSTOP);
  }
  // A display that answers nothing more; the X tools then wait for it too.
  void StopServer() const {
    if (server_ > 0) kill(server_, SIGSTOP);
  }
  // The display gone, as when its server crashes: every connection to it breaks.
  void KillServer() {
    if (server_ <= 0) return;
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = -1;
  }

  // Asks the program's window to close, as a window manager's close button does.
  void Close() const {
    std::string id = WindowId();
    ::Display* x = XOpenDisplay(display_.c_str());
    if (!x || id.empty()) return;
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = std::stoul(id);
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, close.xclient.window, False, NoEventMask, &close);
    XCloseDisplay(x);
  }

  // Runs an X tool on this screen and returns what it printed.
  std::string Tool(const std::vector<std::string>& command) const {
    std::string file = "/tmp/quimbarone-tool-" + std::to_string(getpid());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = Spawn(command, &actions, Environment().data());
    posix_spawn_file_actions_destroy(&actions);
    if (child > 0) waitpid(child, nullptr, 0);
    std::string text;
    if (FILE* f = std::fopen(file.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
      std::fclose(f);
    }
    std::remove(file.c_str());
    return text;
  }

  // Whether the cursor where the pointer is shows anything: a hidden one is all transparent.
  bool CursorShown() const {
    ::Display* x = XOpenDisplay(display_.c_str());
    if (!x) return false;
    bool shown = false;
    int event = 0, error = 0, major = 4, minor = 0;
    if (XFixesQueryExtension(x, &event, &error) && XFixesQueryVersion(x, &major, &minor)) {
      if (XFixesCursorImage* image = XFixesGetCursorImage(x)) {
        for (int i = 0; i < image->width * image->height; ++i) {
          if (image->pixels[i] >> 24 != 0) shown = true;
        }
        XFree(image);
      }
    }
    XCloseDisplay(x);
    return shown;
  }

  struct Geometry {
    bool shown = false;
    int x = 0, y = 0, w = 0, h = 0;                // the window's inside, on the screen
    int left = 0, right = 0, top = 0, bottom = 0;  // its frame
  };
  // The program's window, waiting up to 10 s for it to appear, shown or not.
  Geometry Window() const {
    std::string id = WindowId();
    Geometry g;
    if (id.empty()) return g;
    std::istringstream info(Tool({"xwininfo", "-id", id}));
    for (std::string line; std::getline(info, line);) {
      auto value = [&](const char* key, int& into) {
        if (line.find(key) != std::string::npos) into = std::stoi(line.substr(line.find(':') + 1));
      };
      value("Absolute upper-left X", g.x);
      value("Absolute upper-left Y", g.y);
      value("Width", g.w);
      value("Height", g.h);
      if (line.find("Map State: IsViewable") != std::string::npos) g.shown = true;
    }
    std::string frame = Tool({"xprop", "-id", id, "_NET_FRAME_EXTENTS"});
    if (std::size_t eq = frame.find('='); eq != std::string::npos) {
      std::sscanf(frame.c_str() + eq + 1, " %d, %d, %d, %d", &g.left, &g.right, &g.top, &g.bottom);
    }
    return g;
  }

  // The program's window once it is as wanted, or as it is after 10 s of waiting for that: the
  // window manager places, frames and switches it in its own time.
  Geometry WindowWhen(const std::function<bool(const Geometry&)>& wanted) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Geometry g = Window();
    while (!wanted(g) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      g = Window();
    }
    return g;
  }

 private:
  std::string WindowId() const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::string id = Tool({"xdotool", "search", "--name", "^Quimbarone$"});
      if (!id.empty() || std::chrono::steady_clock::now() > deadline) {
        return id.substr(0, id.find('\n'));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  std::vector<char*> Environment() const {
    environment_.clear();
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) environment_.emplace_back(*e);
    }
    environment_.push_back("DISPLAY=" + display_);
    std::vector<char*> pointers;
    for (std::string& e : environment_) pointers.push_back(e.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  static pid_t Spawn(const std::vector<std::string>& command,
                     const posix_spawn_file_actions_t* actions, char* const* envp) {
    std::vector<std::string> copies = command;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), envp) != 0) return -1;
    return child;
  }

  std::string display_;
  pid_t server_ = -1;
  pid_t manager_ = -1;
  ::Display* dropper_ = nullptr;
  mutable std::vector<std::string> environment_;
};
