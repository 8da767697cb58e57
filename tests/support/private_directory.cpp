// Every test process works in a fresh directory of its own: tests that run the program side by
// side each write their "$$$" there, and nothing is left in the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

class PrivateDirectory : public testing::Environment {
 public:
  void SetUp() override {
    std::random_device random;
    std::filesystem::path temporary = std::filesystem::temp_directory_path();
    // A name nobody has: creating it fails where one exists.
    for (int tries = 0; tries < 100 && directory_.empty(); ++tries) {
      std::filesystem::path name = temporary / ("quimbarone-test-" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(name, error)) directory_ = name;
    }
    ASSERT_FALSE(directory_.empty()) << "no private directory in " << temporary;
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all);
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(directory_.parent_path());
    std::filesystem::remove_all(directory_);
  }

 private:
  std::filesystem::path directory_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new PrivateDirectory);

}  // namespace
