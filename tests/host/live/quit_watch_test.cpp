// Esc twice quits only where the demo left the first Esc waiting, and only within 3 s of it.
#include "host/live/quit_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = QuitWatch::Clock;

// A run of Escs and latched ticks, at times from the start in ms.
struct Step {
  int at;
  enum { Esc, Graphics, Text } what;
  std::int64_t tick = 0;  // for an Esc, its due tick; else the tick latched
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  bool quits;      // whether the last step ends the run
  bool signAt100;  // whether the sign is up 100 ms after the last step, where the run goes on
};

TEST(QuitWatch, QuitsOnASecondEscOnlyWhereTheFirstWasLeftWaiting) {
  const Case cases[] = {
      {"the wipes: the sign, then a second Esc quits",
       {{0, Step::Esc, 35}, {500, Step::Graphics, 35}, {1500, Step::Esc, 140}},
       true,
       false},
      {"the sign comes once the first proves untaken",
       {{0, Step::Esc, 35}, {400, Step::Graphics, 34}, {500, Step::Graphics, 35}},
       false,
       true},
      {"no answer yet: no sign", {{0, Step::Esc, 35}, {400, Step::Graphics, 34}}, false, false},
      {"a quick second Esc quits once the first proves untaken",
       {{0, Step::Esc, 35}, {200, Step::Esc, 49}, {500, Step::Graphics, 35}},
       true,
       false},
      {"the title took it: no sign, and the next Esc is a first",
       {{0, Step::Esc, 35}, {500, Step::Text, 35}, {1000, Step::Esc, 105}},
       false,
       false},
      {"a quick second Esc after one the demo took does not quit",
       {{0, Step::Esc, 35}, {200, Step::Esc, 49}, {500, Step::Text, 35}},
       false,
       false},
      {"3 s on, the sign has gone and an Esc is a first again",
       {{0, Step::Esc, 35}, {500, Step::Graphics, 35}, {3000, Step::Esc, 245}},
       false,
       false},
      {"an answer after 3 s (the clock held) shows no sign",
       {{0, Step::Esc, 35}, {3100, Step::Graphics, 35}},
       false,
       false},
  };
  for (const Case& c : cases) {
    QuitWatch watch;
    Clock::time_point start{};
    bool quit = false;
    for (const Step& step : c.steps) {
      auto now = start + milliseconds(step.at);
      quit = step.what == Step::Esc ? watch.Escape(now, step.tick)
                                    : watch.Latched(step.tick, step.what == Step::Text);
    }
    EXPECT_EQ(quit, c.quits) << c.name;
    auto after = start + milliseconds(c.steps.back().at + 100);
    if (!c.quits) {
      EXPECT_EQ(watch.SignUp(after), c.signAt100) << c.name;
    }
  }
}

TEST(QuitWatch, TheSignLastsUntil3sAfterTheFirstEsc) {
  QuitWatch watch;
  Clock::time_point start{};
  watch.Escape(start, 35);
  watch.Latched(40, false);
  ASSERT_TRUE(watch.SignUntil(start + milliseconds(600)).has_value());
  EXPECT_EQ(*watch.SignUntil(start + milliseconds(600)), start + milliseconds(3000));
  EXPECT_FALSE(watch.SignUp(start + milliseconds(3000)));
}

}  // namespace
