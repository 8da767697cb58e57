#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "machine/run_record.h"

// The live program's records of its runs, those each run leaves.

// Leaves the run's record in the state folder as last-run, replacing the last run's whole, and
// in file too where one is named. Says on stderr what could not be written; false when file
// could not.
bool KeepRunRecord(const RunRecord& record, const std::filesystem::path& file);

// Where every run leaves its record.
std::filesystem::path LastRunFile();
