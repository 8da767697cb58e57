#include "os/user_folders.h"

#include <shlobj.h>
#include <windows.h>

#include "os/files.h"

namespace fs = std::filesystem;

namespace {

// The folder as the shell knows it for this user, or empty; there or not, since whoever writes in
// it makes it.
fs::path KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR name = nullptr;
  fs::path found;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &name))) found = name;
  // Freed even on failure, as the call asks.
  CoTaskMemFree(name);
  return found;
}

}  // namespace

fs::path PicturesFolder() { return KnownFolder(FOLDERID_Pictures); }

std::string PathAsShown(const fs::path& folder) { return TextOf(folder); }

fs::path StateFolder() {
  fs::path local = KnownFolder(FOLDERID_LocalAppData);
  if (local.empty()) return {};
  return local / "Quimbarone";
}
