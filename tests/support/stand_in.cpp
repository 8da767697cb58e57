// Stands in for ffmpeg in the tests, which Debian does not build for Windows. It writes to the
// file that its last argument names (after "file:") its arguments, one a line, then for its
// standard input and for the input after its second -i the number of bytes that came and
// their FNV-1a hash, and says "stand-in done" on stderr. With "stall" as its first argument it
// reads nothing and waits, at most a minute, to be stopped.
// QUIMBARONE_STAND_IN in its environment makes it an ffmpeg that fails: "fail" says so and
// exits 1 at once, before it opens an input; on Windows, "wrap" starts itself again to stall
// with its standard handles, as a wrapper that does not hand over would, creates the file
// "wrapped" and waits for it.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

struct Taken {
  std::uint64_t bytes = 0;
  std::uint64_t hash = 14695981039346656037ULL;
};

Taken ReadAll(std::FILE* in) {
  Taken taken;
  if (!in) return taken;
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
    for (std::size_t i = 0; i < n; ++i) {
      taken.hash = (taken.hash ^ static_cast<unsigned char>(block[i])) * 1099511628211ULL;
    }
    taken.bytes += n;
  }
  return taken;
}

#ifdef _WIN32
// Starts this program again to stall on the same standard handles, and waits for it.
int Wrap() {
  wchar_t self[MAX_PATH];
  if (!GetModuleFileNameW(nullptr, self, MAX_PATH)) return 2;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE* handles[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
  DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) {
    *handles[i] = GetStdHandle(streams[i]);
    SetHandleInformation(*handles[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  std::wstring line = L"ffmpeg stall";
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return 2;
  }
  CloseHandle(started.hThread);
  if (std::FILE* mark = std::fopen("wrapped", "wb")) std::fclose(mark);
  WaitForSingleObject(started.hProcess, 120'000);
  CloseHandle(started.hProcess);
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "stall") {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return 3;
  }
  const char* fault = std::getenv("QUIMBARONE_STAND_IN");
  std::string failing = fault ? fault : "";
  if (failing == "fail") {
    std::fputs("stand-in: no encoder here\n", stderr);
    return 1;
  }
#ifdef _WIN32
  if (failing == "wrap") return Wrap();
#endif
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::string second;
  int inputs = 0;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-i" && ++inputs == 2) second = args[i + 1];
  }
  // Both at once, as ffmpeg reads them.
  Taken fromSecond;
  std::thread other([&] {
    if (second.empty()) return;
    std::FILE* in = second == "pipe:3" ? fdopen(3, "rb") : std::fopen(second.c_str(), "rb");
    fromSecond = ReadAll(in);
    if (in) std::fclose(in);
  });
  Taken fromStandard = ReadAll(stdin);
  other.join();
  std::string out = args.empty() ? "" : args.back();
  if (out.rfind("file:", 0) == 0) out = out.substr(5);
  std::FILE* record = std::fopen(out.c_str(), "wb");
  if (!record) return 2;
  for (const std::string& a : args) std::fprintf(record, "%s\n", a.c_str());
  for (const Taken& t : {fromStandard, fromSecond}) {
    std::fprintf(record, "%" PRIu64 " %016" PRIx64 "\n", t.bytes, t.hash);
  }
  std::fclose(record);
  std::fputs("stand-in done\n", stderr);
  return 0;
}
