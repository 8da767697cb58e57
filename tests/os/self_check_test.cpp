// This program started again to answer by its exit status: what it is told arrives, and one that
// does not answer in time is ended.
#include "os/self_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* Asked = "QUIMBARONE_SELF_CHECK_TEST";

// The check's own run answers before any test starts: with the number it is given, 0 when the
// variable that was already set came through unreplaced, or not at all.
const bool answered = [] {
  const char* asked = std::getenv(Asked);
  if (!asked) return false;
  std::string answer = asked;
  if (answer == "hang") std::this_thread::sleep_for(60s);
  std::_Exit(answer == "before" ? 0 : std::atoi(asked));
}();

// The value, or with none, no variable of that name.
void Set(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

TEST(SelfCheck, AnswersWithWhatItIsTold) {
  // Set here already: the variable given takes its place.
  Set(Asked, "before");
  for (int told : {0, 1, 7}) {
    SelfCheck check;
    ASSERT_TRUE(check.Start({std::string(Asked) + "=" + std::to_string(told)}));
    EXPECT_EQ(check.Answer(60s), told);
  }
  Set(Asked, nullptr);
}

TEST(SelfCheck, OneThatDoesNotAnswerInTimeIsEnded) {
  SelfCheck check;
  ASSERT_TRUE(check.Start({std::string(Asked) + "=hang"}));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(check.Answer(300ms), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  // Asked again, it has nothing more to say.
  EXPECT_EQ(check.Answer(0ms), -1);
}

}  // namespace
