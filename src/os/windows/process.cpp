/*
 * Runs a program in a job, feeds it through named pipes and reads its standard error from an
 * anonymous one. Start makes our ends, opens the program's ends as inheritable handles and drops
 * our copies of those once it runs. Write first sees that the pipe is connected, then bounds its
 * wait with overlapped I/O, while ReadMessages simply blocks. WaitForEnd clears started_ and ends
 * the rest of the job, and Kill goes through it too; the process and job handles stay open until
 * the destructor.
 */
#include "os/process.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "os/windows/job_process.h"
#include "os/windows/text.h"

namespace {

void CloseIfOpen(HANDLE& handle) {
  if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  // Marked invalid so that closing again does nothing.
  handle = INVALID_HANDLE_VALUE;
}

// One argument as the program's C library splits the command line back into argv: quoted
// where it holds a space or a quote, a quote escaped, and the backslashes before one doubled.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  // An empty argument has to be quoted, or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special just before a quote. For a\"b, the one backslash becomes 1 * 2 + 1 =
    // 3, giving "a\\\"b"; the backslash in a b\c is followed by c and stays single.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The writing end of a pipe that the program reads, written with a bound on each wait.
struct Feed {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
  bool connected = false;
  bool connecting = false;
  // The system writes here while a connect is pending, so the Feed must neither move nor go before
  // that connect has ended.
  OVERLAPPED pending{};

  ~Feed() {
    Close();
    if (event) CloseHandle(event);
  }
  void Close() {
    if (pipe != INVALID_HANDLE_VALUE && connecting) {
      // Cancelling merely asks. The wait that follows makes sure the system is done with pending
      // before its memory can go.
      CancelIoEx(pipe, &pending);
      DWORD ignored = 0;
      GetOverlappedResult(pipe, &pending, &ignored, TRUE);
    }
    connecting = false;
    CloseIfOpen(pipe);
  }
};

std::atomic<unsigned> pipesMade{0};

// A named pipe of ours that only this machine can open, one client at a time.
HANDLE MakePipe(const std::wstring& name) {
  // FILE_FLAG_FIRST_PIPE_INSTANCE makes this fail when the name already exists. The outgoing
  // buffer is 1 MiB, as much as Write hands over in one call.
  return CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 20, 0, 0, nullptr);
}

std::wstring PipeName(const char* what) {
  wchar_t name[96];
  // The process id and the counter keep names apart between processes and within one: the third
  // name made by process 1234 may be \\.\pipe\quimbarone-1234-2-input.
  std::swprintf(name, 96, L"\\\\.\\pipe\\quimbarone-%lu-%u-%hs", GetCurrentProcessId(),
                pipesMade.fetch_add(1), what);
  return name;
}

// Waiting leaves the connect pending for the next call to pick up; Closed means that no connection
// was made and none is to be expected.
enum class Link { Open, Waiting, Closed };

// Whether the program has opened the pipe's other end, waiting as long as wait for it. A program
// that has ended never will.
Link Connect(Feed& feed, DWORD wait, HANDLE program) {
  if (feed.connected) return Link::Open;
  if (!feed.connecting) {
    feed.pending = {};
    feed.pending.hEvent = feed.event;
    ResetEvent(feed.event);
    if (ConnectNamedPipe(feed.pipe, &feed.pending)) {
      feed.connected = true;
      return Link::Open;
    }
    DWORD error = GetLastError();
    // The program opened its end before this call, which counts as success.
    if (error == ERROR_PIPE_CONNECTED) {
      feed.connected = true;
      return Link::Open;
    }
    if (error != ERROR_IO_PENDING) return Link::Closed;
    feed.connecting = true;
  }
  // The event stands first because the lowest signalled index is the one reported: a program that
  // connected and then ended still counts as connected.
  HANDLE either[2] = {feed.event, program};
  DWORD woken = WaitForMultipleObjects(2, either, FALSE, wait);
  if (woken == WAIT_TIMEOUT) return Link::Waiting;
  // The program ended or the wait failed. connecting stays true, so that Close still cancels the
  // connect.
  if (woken != WAIT_OBJECT_0) return Link::Closed;
  DWORD ignored = 0;
  feed.connecting = false;
  feed.connected = GetOverlappedResult(feed.pipe, &feed.pending, &ignored, FALSE);
  return feed.connected ? Link::Open : Link::Closed;
}

}  // namespace

struct Subprocess::System {
  JobProcess child;
  HANDLE messages = INVALID_HANDLE_VALUE;
  // Indexed by Input: Standard is 0, Second is 1.
  Feed feeds[2];
  std::wstring secondPipe;
};

std::filesystem::path FindOnPath(const std::string& name) {
  const wchar_t* path = _wgetenv(L"PATH");
  std::wstring folders = path ? path : L"";
  std::wstring file = Widen(name) + L".exe";
  // With "C:\a;C:\b", 9 characters long, start goes 0, 5, 10, and 10 ends the loop.
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(L';', start);
    if (end == std::wstring::npos) end = folders.size();
    std::wstring folder = folders.substr(start, end - start);
    start = end + 1;
    // An empty entry is no folder: nothing is started from wherever the run stands.
    if (folder.empty()) continue;
    if (folder.size() > 1 && folder.front() == L'"' && folder.back() == L'"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    std::filesystem::path candidate = std::filesystem::path(folder) / file;
    DWORD attributes = GetFileAttributesW(candidate.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return candidate;
    }
  }
  return {};
}

std::filesystem::path ThisProgram() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    // A path that does not fit fills the whole buffer and returns its size, so a length equal to
    // the size means trying again with twice the room: 260, 520 and so on.
    if (length < name.size()) return name.substr(0, length);
    name.resize(name.size() * 2);
  }
}

std::chrono::nanoseconds ProcessorTime() {
  FILETIME created{}, ended{}, system{}, user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &system, &user)) return {};
  // In steps of 100 ns.
  auto time = [](FILETIME t) {
    // A count of 156250 steps is 15,625,000 ns, or 15.625 ms.
    return std::chrono::nanoseconds(
        100 * ((static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime));
  };
  return time(user) + time(system);
}

Subprocess::Subprocess() : system_(std::make_unique<System>()) {
  // Named here, before any pipe exists, so that the caller can put SecondInputName into the
  // arguments it passes to Start.
  system_->secondPipe = PipeName("input");
  secondName_ = Narrow(system_->secondPipe);
}

Subprocess::~Subprocess() {
  // Comes first, as it needs the process and job handles that are closed last.
  Kill();
  CloseInput(Standard);
  CloseInput(Second);
  CloseIfOpen(system_->messages);
  if (system_->child.process) CloseHandle(system_->child.process);
  if (system_->child.job) CloseHandle(system_->child.job);
}

std::string Subprocess::Start(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments, bool secondInput) {
  System& s = *system_;
  auto failed = [] {
    // Taken before any other call can overwrite it.
    DWORD error = GetLastError();
    wchar_t text[256] = L"";
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   text, 256, nullptr);
    std::string why = Narrow(text);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.')) {
      why.pop_back();
    }
    return why;
  };
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Manual-reset, so the signal outlasts the wait that saw it and GetOverlappedResult can still
  // find it. That is why each operation resets the event first.
  for (Feed& feed : s.feeds) feed.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::wstring standardPipe = PipeName("standard");
  s.feeds[Standard].pipe = MakePipe(standardPipe);
  if (s.feeds[Standard].pipe == INVALID_HANDLE_VALUE) return failed();
  if (secondInput) {
    s.feeds[Second].pipe = MakePipe(s.secondPipe);
    if (s.feeds[Second].pipe == INVALID_HANDLE_VALUE) return failed();
  }
  // The program's ends: its standard input, the null device for its output, and its errors.
  HANDLE input =
      CreateFileW(standardPipe.c_str(), GENERIC_READ, 0, &inherited, OPEN_EXISTING, 0, nullptr);
  HANDLE null = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                            OPEN_EXISTING, 0, nullptr);
  HANDLE errors = INVALID_HANDLE_VALUE;
  // CreatePipe makes both ends inheritable; the reading end is ours, so that is taken back.
  bool opened = input != INVALID_HANDLE_VALUE && null != INVALID_HANDLE_VALUE &&
                CreatePipe(&s.messages, &errors, &inherited, 0) &&
                SetHandleInformation(s.messages, HANDLE_FLAG_INHERIT, 0);
  std::string failure = opened ? "" : failed();
  if (opened) {
    // Opening input above connected this pipe already. The second one is opened by the program
    // itself, in its own time, which is what Connect waits for.
    s.feeds[Standard].connected = true;
    std::wstring line;
    for (const std::string& a : arguments) AppendArgument(line, Widen(a));
    // A group of its own takes no Ctrl+C from the console.
    if (StartInJob(program, line, CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr, input, null,
                   errors, s.child)) {
      started_ = true;
    } else {
      failure = failed();
    }
  }
  // The program holds its own copies by now. If ours stayed open, ReadMessages would not see the
  // end of the messages, nor Write that nobody reads any more.
  for (HANDLE h : {input, null, errors}) {
    HANDLE copy = h;
    CloseIfOpen(copy);
  }
  return failure;
}

std::int64_t Subprocess::Write(Input which, std::span<const std::uint8_t> bytes,
                               std::chrono::milliseconds wait) {
  Feed& feed = system_->feeds[which];
  // Not asked for in Start, or closed since.
  if (feed.pipe == INVALID_HANDLE_VALUE) return -1;
  auto waitMs = static_cast<DWORD>(wait.count());
  switch (Connect(feed, waitMs, system_->child.process)) {
    case Link::Open: break;
    case Link::Waiting: return 0;
    case Link::Closed: return -1;
  }
  OVERLAPPED write{};
  write.hEvent = feed.event;
  ResetEvent(feed.event);
  // At most 1 MiB a call: of 3 MiB, the caller has to offer the rest again.
  DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
  DWORD written = 0;
  if (!WriteFile(feed.pipe, bytes.data(), chunk, nullptr, &write)) {
    if (GetLastError() != ERROR_IO_PENDING) return -1;
    if (WaitForSingleObject(feed.event, waitMs) != WAIT_OBJECT_0) CancelIoEx(feed.pipe, &write);
  }
  // Waits even after a cancel, since write is on this stack and the system may use it until the
  // operation ends. A cancel that came too late shows as an ordinary success with its full count.
  if (!GetOverlappedResult(feed.pipe, &write, &written, TRUE)) {
    // A write cut short by the timeout is no failure: the count the system gave for it is
    // returned.
    if (GetLastError() != ERROR_OPERATION_ABORTED) return -1;
  }
  return written;
}

void Subprocess::CloseInput(Input which) { system_->feeds[which].Close(); }

std::int64_t Subprocess::ReadMessages(std::span<char> bytes) {
  DWORD got = 0;
  if (ReadFile(system_->messages, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
    return got;
  }
  // The pipe breaks when its last writing handle closes, which is the normal end of the messages.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

bool Subprocess::WaitForEnd(std::chrono::milliseconds wait, End& end) {
  // Also false after the end has been told once, by an earlier call or through Kill.
  if (!started_) return false;
  if (WaitForSingleObject(system_->child.process, static_cast<DWORD>(wait.count())) !=
      WAIT_OBJECT_0) {
    return false;
  }
  DWORD status = 0;
  GetExitCodeProcess(system_->child.process, &status);
  // A status above 0x7fffffff turns negative in the int, as 0xC000013A does.
  end = {End::Exited, static_cast<int>(status)};
  started_ = false;
  // What it started goes with it. Its handle stays open, for a write that still waits on it.
  TerminateJobObject(system_->child.job, 1);
  return true;
}

void Subprocess::Kill() {
  if (!started_) return;
  // The job holds it and all it started.
  if (!TerminateJobObject(system_->child.job, 1)) TerminateProcess(system_->child.process, 1);
  End ignored;
  // Termination may finish after the call returns, so the end is awaited, for 10 seconds at most.
  // If that runs out, started_ stays true and a later Kill tries again.
  WaitForEnd(std::chrono::seconds(10), ignored);
}
