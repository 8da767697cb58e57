/*
 * Keeps a mark file in the state folder whose mere existence says that the host keys were shown;
 * its text is never looked at here.
 */
#include "host/live/first_start.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "host/live/host_files.h"
#include "os/files.h"
#include "os/user_folders.h"

namespace fs = std::filesystem;

fs::path KeysShownMarkPath() {
  fs::path folder = StateFolder();
  if (folder.empty()) return {};
  return folder / "keys-shown";
}

bool KeysShown(const fs::path& mark) {
  std::error_code error;
  // An error while looking counts as no mark, so the answer is then as on a first start.
  return !mark.empty() && fs::exists(mark, error);
}

void MarkKeysShown(const fs::path& mark) {
  if (mark.empty()) return;
  constexpr std::string_view text = "quimbarone showed the host keys\n";
  std::string why;
  if (SaveStateFile(mark, text, why)) return;
  std::fprintf(stderr, "quimbarone: cannot keep the mark %s: %s\n", TextOf(mark).c_str(),
               why.c_str());
  std::fflush(stderr);
}
