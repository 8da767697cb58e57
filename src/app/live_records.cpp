/*
 * Turns a finished run's record into text once and writes it to up to two places: last-run in the
 * state folder, then the file the caller names, whose failure alone makes the result false.
 */
#include "app/live_records.h"

#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>

#include "host/live/host_files.h"
#include "host/virtual/run_record_text.h"
#include "os/files.h"
#include "os/user_folders.h"

namespace fs = std::filesystem;

fs::path LastRunFile() {
  // With no state folder the path stays empty, and KeepRunRecord then skips that copy silently.
  fs::path folder = StateFolder();
  return folder.empty() ? fs::path() : folder / "last-run";
}

bool KeepRunRecord(const RunRecord& record, const fs::path& file) {
  std::string text = RecordText(record, QUIMBARONE_VERSION);
  std::string why;
  if (fs::path last = LastRunFile(); !last.empty() && !SaveStateFile(last, text, why)) {
    SayAboutFile("cannot keep the run's record in " + TextOf(last) + ": " + why);
  }
  if (file.empty()) return true;
  // Through a new file beside it, so that nobody sees half a record.
  fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  fs::path temporary = WriteTemporary(
      folder, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), why);
  if (!temporary.empty()) {
    if (MoveReplacing(temporary, file)) return true;
    // Taken before RemovePath, whose own system calls could change errno.
    why = std::strerror(errno);
    RemovePath(temporary);
  }
  SayAboutFile("cannot write the run's record to " + TextOf(file) + ": " + why);
  return false;
}
