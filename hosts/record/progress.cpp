/*
 * Rewrites one terminal line in place as a recording advances. Calls to update() that come too
 * early or too soon after the last line are dropped; the rest, like done(), print through show().
 * That sets any_shown_, so done() ends a line only if one was begun.
 */
#include "hosts/record/progress.h"

#include <cstdio>

#include "platform/terminal_device.h"

namespace hosts::record {
namespace {

constexpr auto update_every = std::chrono::milliseconds(250);
// A recording over in less than this shows no line at all.
constexpr auto first_after = std::chrono::seconds(1);

}  // namespace

Progress::Progress(std::string name)
    : on_(false),
      name_(std::move(name)),
      start_(std::chrono::steady_clock::now()),
      shown_(start_) {}

void Progress::show_progress(bool on) {
  on_ = on && platform::error_is_terminal();
}

void Progress::update(std::uint64_t program_us, std::uint64_t pictures) {
  if (!on_) return;
  const auto now = std::chrono::steady_clock::now();
  // Both waits run on the steady clock, so changes to the system time do not disturb them.
  if (now - start_ < first_after || now - shown_ < update_every) return;
  shown_ = now;
  show(program_us, pictures, false);
}

void Progress::done(std::uint64_t program_us, std::uint64_t pictures) {
  if (!on_ || !any_shown_) return;
  show(program_us, pictures, true);
}

void Progress::show(std::uint64_t program_us, std::uint64_t pictures, bool last) {
  const double wall_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double program_s = static_cast<double>(program_us) / 1e6;
  char line[512];
  // The carriage return goes back to the line's start, and the closing escape erases what a longer
  // earlier line left behind. 30 s recorded in 10 s shows 3.0x.
  const int n = std::snprintf(line, sizeof line,
                              "\rrecording %s: %.1f s of program time, %llu pictures, %.1fx real "
                              "time\x1b[K%s",
                              name_.c_str(), program_s, static_cast<unsigned long long>(pictures),
                              wall_s > 0 ? program_s / wall_s : 0.0, last ? "\n" : "");
  if (n > 0) {
    std::fputs(line, stderr);  // a progress line that cannot be shown is no failure
    std::fflush(stderr);
  }
  any_shown_ = true;
}

}  // namespace hosts::record
