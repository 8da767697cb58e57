#include "host/live/first_start.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
  return !mark.empty() && fs::exists(mark, error);
}

void MarkKeysShown(const fs::path& mark) {
  if (mark.empty()) return;
  constexpr std::string_view text = "quimbarone showed the host keys\n";
  std::string why;
  // The state folder's rule: one made here is the user's alone.
  if (MakeFolders(mark.parent_path(), true, why)) {
    fs::path temporary = WriteTemporary(
        mark.parent_path(),
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), why);
    if (!temporary.empty()) {
      if (MoveReplacing(temporary, mark)) return;
      why = std::strerror(errno);
      RemovePath(temporary);
    }
  }
  std::fprintf(stderr, "quimbarone: cannot keep the mark %s: %s\n", TextOf(mark).c_str(),
               why.c_str());
  std::fflush(stderr);
}
