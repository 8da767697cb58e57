/*
 * Reads a record file and parses it, folding either step's failure into one message; nullopt means
 * success.
 */
#include "app/record_file.h"

#include "host/virtual/run_record_text.h"
#include "os/files.h"

std::optional<std::string> LoadRunRecord(const std::filesystem::path& file, RunRecord& record) {
  std::string why;
  std::optional<std::string> text = ReadSmallFile(file, RecordLimit, why);
  if (text) {
    if (std::optional<std::string> fault = ReadRecordText(*text, record)) why = *fault;
  } else if (why.empty()) {
    // No text and no reason together mean the file is absent.
    why = "no such file";
  }
  if (why.empty()) return std::nullopt;
  return "cannot replay " + TextOf(file) + ": " + why;
}
