#include "os/self_check.h"

#include <windows.h>

#include <cwctype>
#include <string>

#include "os/process.h"
#include "os/windows/job_process.h"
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
  std::wstring environment = EnvironmentWith(variables);
  JobProcess check;
  bool started = StartInJob(self, L"quimbarone-self-check", CREATE_NO_WINDOW, environment.data(),
                            null, null, null, check);
  CloseHandle(null);
  if (!started) return false;
  child_ = reinterpret_cast<std::intptr_t>(check.process);
  job_ = reinterpret_cast<std::intptr_t>(check.job);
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
