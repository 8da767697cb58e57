/*
 * Decides when Esc ends the run, from key presses (Escape) and latched frames (Latched). Both work
 * on one record of the first press: the answer and the second press may come in either order, and
 * the later one returns true.
 */
#include "host/live/quit_watch.h"

bool QuitWatch::Escape(Clock::time_point now, std::int64_t dueTick) {
  if (first_ && now < first_->at + AgainWithin) {
    if (!first_->answered) {
      first_->again = true;
      return false;
    }
    if (first_->untaken) return true;
  }
  // The first, or one after an Esc that the demo took: it may take this one too.
  first_ = First{now, dueTick};
  return false;
}

bool QuitWatch::Latched(std::int64_t tick, bool textMode) {
  // Only the first frame at or past dueTick decides; later ones find the press answered.
  if (!first_ || first_->answered || tick < first_->dueTick) return false;
  first_->answered = true;
  first_->untaken = !textMode;
  return first_->untaken && first_->again;
}

bool QuitWatch::SignUp(Clock::time_point now) const { return SignUntil(now).has_value(); }

std::optional<QuitWatch::Clock::time_point> QuitWatch::SignUntil(Clock::time_point now) const {
  if (!first_ || !first_->untaken) return std::nullopt;
  Clock::time_point until = first_->at + AgainWithin;
  if (now >= until) return std::nullopt;
  return until;
}
