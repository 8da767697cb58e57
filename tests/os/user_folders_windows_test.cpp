// Where the user's folders are on Windows: the shell's own, as the user's environment names
// them, and never from HOME, which a program started from a POSIX shell may still carry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "os/user_folders.h"

namespace {

namespace fs = std::filesystem;

fs::path FromEnvironment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? fs::path(value) : fs::path();
}

TEST(UserFolders, PicturesAndStateAreTheUsersKnownFolders) {
  fs::path profile = FromEnvironment(L"USERPROFILE");
  fs::path local = FromEnvironment(L"LOCALAPPDATA");
  ASSERT_FALSE(profile.empty());
  ASSERT_FALSE(local.empty());
  EXPECT_EQ(PicturesFolder(), profile / "Pictures");
  EXPECT_EQ(StateFolder(), local / "Quimbarone");
}

}  // namespace
