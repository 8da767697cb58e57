#pragma once
#include <windows.h>

#include <filesystem>
#include <string>

// A program started from here, in a job that ends it when the job's last handle, ours, closes:
// when this process ends, however it ends.
struct JobProcess {
  HANDLE process = nullptr;
  HANDLE job = nullptr;
};

// Starts program with its command line, its environment block (nullptr: this process's) and
// flags of the caller's, inheriting only its three standard handles, whatever else is open.
// False when it did not start, with GetLastError saying why and nothing left open.
bool StartInJob(const std::filesystem::path& program, std::wstring line, DWORD flags,
                wchar_t* environment, HANDLE input, HANDLE output, HANDLE errors,
                JobProcess& started);
