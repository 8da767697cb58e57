#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

// Esc twice quits where the demo takes no Esc. An Esc that the demo takes switches to the text
// screen at once; one that the display shows still in graphics half a second later on its clock
// is left waiting, and then the window asks "Esc again to quit". A second Esc within 3 s of the
// first ends the run as closing the window does. Every Esc reaches the key buffer all the same.
class QuitWatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds TakenWithin{500};
  static constexpr std::chrono::seconds AgainWithin{3};

  // An Esc at now, whose answer is due once the program has latched dueTick (the display clock's
  // reading half a second on); true when it is the second and the run ends.
  bool Escape(Clock::time_point now, std::int64_t dueTick);
  // The program's newest latched tick and whether its newest frame is the text screen; true when
  // a second Esc came before the first proved untaken, and the run ends.
  bool Latched(std::int64_t tick, bool textMode);
  bool SignUp(Clock::time_point now) const;
  // When the sign goes, if it is up.
  std::optional<Clock::time_point> SignUntil(Clock::time_point now) const;

 private:
  struct First {
    Clock::time_point at;
    std::int64_t dueTick;
    bool answered = false;
    bool untaken = false;
    bool again = false;  // a second Esc came before the answer
  };
  std::optional<First> first_;
};
