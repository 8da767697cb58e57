#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "machine/run_record.h"

// The record in file, for the live program's and the capture tool's --replay; what is wrong with
// it otherwise, in one line.
std::optional<std::string> LoadRunRecord(const std::filesystem::path& file, RunRecord& record);
