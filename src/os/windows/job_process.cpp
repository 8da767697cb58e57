/*
 * Starts a program suspended, places it in a job that kills it when the job's last handle closes,
 * and only then lets it run. The steps form one chain that stops at its first failure. The end
 * then either hands the process and job handles to the caller or closes whatever was made, so
 * started is written only on success.
 */
#include "os/windows/job_process.h"

#include <vector>

bool StartInJob(const std::filesystem::path& program, std::wstring line, DWORD flags,
                wchar_t* environment, HANDLE input, HANDLE output, HANDLE errors,
                JobProcess& started) {
  // Each handle once in the list: one may serve as more than one of the three.
  HANDLE handles[3] = {input};
  DWORD count = 1;
  // With one handle passed for all three, count stays 1; with input, a, a it ends at 2.
  for (HANDLE h : {output, errors}) {
    bool listed = false;
    for (DWORD i = 0; i < count; ++i) listed = listed || handles[i] == h;
    if (!listed) handles[count++] = h;
  }
  SIZE_T size = 0;
  // This call is expected to fail: it only reports in size the bytes that a list of one attribute
  // needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
  HANDLE job = nullptr;
  PROCESS_INFORMATION process{};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = errors;
  startup.lpAttributeList = attributes;
  // Suspended until it is in the job.
  flags |= EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
  bool ok =
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                count * sizeof(HANDLE), nullptr, nullptr) &&
      (job = CreateJobObjectW(nullptr, nullptr)) != nullptr &&
      SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) &&
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, environment,
                     nullptr, &startup.StartupInfo, &process);
  // Kept now, because the closing calls below may change the thread's last error.
  DWORD error = ok ? 0 : GetLastError();
  if (ok && !AssignProcessToJobObject(job, process.hProcess)) {
    ok = false;
    error = GetLastError();
    // It is still suspended, so it ends without having run any of its own code.
    TerminateProcess(process.hProcess, 1);
  }
  if (ok) ResumeThread(process.hThread);
  if (process.hThread) CloseHandle(process.hThread);
  DeleteProcThreadAttributeList(attributes);
  if (!ok) {
    if (process.hProcess) CloseHandle(process.hProcess);
    if (job) CloseHandle(job);
    SetLastError(error);
    return false;
  }
  started = {process.hProcess, job};
  return true;
}
