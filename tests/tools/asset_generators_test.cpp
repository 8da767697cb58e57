// The stored assets are exactly what their generators make. Needs the generators' Debian
// packages, which make test installs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Binary mode keeps line endings as they are stored. A file that cannot be opened reads as empty,
// so it differs from a stored file with content.
std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetGenerators, RemakeEveryStoredFileByteForByte) {
  // Comes first so that a missing module is reported as such, not as a generator that failed.
  ASSERT_EQ(std::system("/usr/bin/python3 -c 'import PIL, numpy, skimage' >/dev/null 2>&1"), 0)
      << "the generators' Python modules are not installed (tools/install-deps test)";
  std::filesystem::path source = SOURCE_DIR;
  // The process id keeps test processes running at the same time out of each other's output.
  std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("quimbarone-assets-" + std::to_string(getpid()));
  std::filesystem::create_directories(out);
  // The variable keeps Python from leaving bytecode caches in the source tree; stderr stays open
  // for the generator's errors.
  std::string command = "PYTHONDONTWRITEBYTECODE=1 " + (source / "tools/assets/generate").string() +
                        " " + out.string() + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name :
       {"font.rle", "picture.rle", "picture_palette.bin", "banner.rle", "walker.rle", "icon64.rgba",
        "icons/quimbarone-48.png", "icons/quimbarone-64.png", "icons/quimbarone-128.png",
        "icons/quimbarone-256.png", "icons/quimbarone-192.png", "icons/quimbarone-512.png",
        "icons/quimbarone.ico", "module.mod", "textfont.bin"}) {
    // Compared inside EXPECT_TRUE so that a mismatch prints the name, not two binary files, and
    // the remaining files are still checked.
    EXPECT_TRUE(Contents(source / "assets" / name) == Contents(out / name)) << name;
  }
  std::filesystem::remove_all(out);
}

}  // namespace
