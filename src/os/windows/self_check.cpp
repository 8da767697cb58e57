#include "os/self_check.h"

#include <windows.h>

#include <cwctype>
#include <string>

#include "os/process.h"
#include "os/windows/text.h"

namespace {

// A variable's name, for comparing: Windows' names are case-blind.
std::wstring NameOf(const std::wstring& entry) {
  std::wstring name = entry.substr(0, entry.find(L'=', 1));
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
  return name;
}

// This process's environment block with the variables set in it.
std::wstring EnvironmentWith(const std::vector<std::string>& variables) {
  std::vector<std::wstring> added;
  for (const std::string& v : variables) added.push_back(Widen(v));
  std::wstring block;
  if (wchar_t* own = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = own; *entry; entry += std::wcslen(entry) + 1) {
      std::wstring e = entry;
      bool replaced = false;
      for (const std::wstring& a : added) replaced = replaced || NameOf(a) == NameOf(e);
      if (!replaced) block.append(e).push_back(L'\0');
    }
    FreeEnvironmentStringsW(own);
  }
  for (const std::wstring& a : added) block.append(a).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

// Direct3D does not say what draws it: under wine the host's GL does, maybe in software.
RenderDevice FindRenderDevice() { return RenderDevice::Unsure; }

SelfCheck::~SelfCheck() { Answer(std::chrono::milliseconds(0)); }

bool SelfCheck::Start(const std::vector<std::string>& variables) {
  std::filesystem::path self = ThisProgram();
  if (self.empty()) return false;
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE null =
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, OPEN_EXISTING, 0, nullptr);
  if (null == INVALID_HANDLE_VALUE) return false;
  // The null device is all it inherits, whatever else is open.
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &null,
                                          sizeof null, nullptr, nullptr);
  // A job that ends the check when this process ends, however it ends.
  HANDLE job = listed ? CreateJobObjectW(nullptr, nullptr) : nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  bool ready = job && SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                              sizeof limits);
  PROCESS_INFORMATION process{};
  bool started = false;
  if (ready) {
    std::wstring line = L"quimbarone-self-check";
    std::wstring environment = EnvironmentWith(variables);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = startup.StartupInfo.hStdOutput = startup.StartupInfo.hStdError =
        null;
    startup.lpAttributeList = attributes;
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW | CREATE_SUSPENDED |
                  CREATE_UNICODE_ENVIRONMENT;
    if (CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, flags, environment.data(),
                       nullptr, &startup.StartupInfo, &process)) {
      if (AssignProcessToJobObject(job, process.hProcess)) {
        ResumeThread(process.hThread);
        started = true;
      } else {
        TerminateProcess(process.hProcess, 1);
      }
      CloseHandle(process.hThread);
    }
  }
  if (listed) DeleteProcThreadAttributeList(attributes);
  CloseHandle(null);
  if (!started) {
    if (process.hProcess) CloseHandle(process.hProcess);
    if (job) CloseHandle(job);
    return false;
  }
  child_ = reinterpret_cast<std::intptr_t>(process.hProcess);
  job_ = reinterpret_cast<std::intptr_t>(job);
  return true;
}

int SelfCheck::Answer(std::chrono::milliseconds wait) {
  if (child_ < 0) return -1;
  auto process = reinterpret_cast<HANDLE>(child_);
  DWORD status = 0;
  bool ended = WaitForSingleObject(process, static_cast<DWORD>(wait.count())) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(process, &status);
  if (!ended) {
    // Killed; the wait for its end has a bound all the same, and closing the job kills it too.
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
  }
  CloseHandle(process);
  CloseHandle(reinterpret_cast<HANDLE>(job_));
  child_ = job_ = -1;
  return ended ? static_cast<int>(status) : -1;
}
