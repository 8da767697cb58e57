// Every test process works in a fresh directory of its own: tests that run the program side by
// side each write their "$$$" there, and nothing is left in the build tree. It is the home of
// the programs they start get one beside it, so that none reads or writes the user's remembered
// window, settings or pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateDirectory : public testing::Environment {
 public:
  void SetUp() override {
    std::string name = (std::filesystem::temp_directory_path() / "quimbarone-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    directory_ = name;
    std::filesystem::current_path(directory_);
    home_ = name + "-home";
    std::filesystem::create_directory(home_);
    for (const char* variable : {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
      ASSERT_EQ(setenv(variable, home_.c_str(), 1), 0);
    }
  }
  void TearDown() override {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(directory_);
    std::filesystem::remove_all(home_);
  }

 private:
  std::filesystem::path directory_;
  std::filesystem::path home_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new PrivateDirectory);

}  // namespace
