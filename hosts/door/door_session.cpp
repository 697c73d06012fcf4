/*
 * Tracks one run's time, notices and ending, and writes its log lines. look() weighs the clock and
 * last_key_ms_ against the limits and leaves its verdict in shown_state_, message_ and
 * end_reason_, which notice() and write_log() read later. The first end reason freezes that state,
 * since look() returns at once from then on.
 */
#include "hosts/door/door_session.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>
#include <vector>

#include "hosts/door/door_files.h"
#include "pc/machine.h"
#include "platform/utf8.h"

namespace hosts::door {

namespace {

// localtime_r fills the tm given to it, where localtime would hand back a shared static one.
std::tm local_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

// The length is cast to int so that a notice wider than the screen gives a negative number,
// clamped to column 0, instead of wrapping. Eighteen characters on 80 columns start at column 31.
int notice_column(int width, std::size_t length) {
  return std::max(0, (width - static_cast<int>(length)) / 2);
}

DoorSession::DoorSession(const DoorOptions& door) : door_(door) {
  limits_.session_ms = static_cast<std::uint64_t>(door_.drop.minutes_left) * 60'000;
  limits_.idle_ms = static_cast<std::uint64_t>(door_.idle_minutes) * 60'000;
}

// A lost connection wins over a quit, and both win over the clock. An ending does not set
// notice_changed_, so the host has to check ending() as well as take_notice_changed().
void DoorSession::look(std::uint64_t now_ms, bool lost, bool quit) {
  if (ending()) return;
  const TimeState state = time_state(limits_, now_ms, last_key_ms_);
  auto last_notice = [&](std::string reason, std::string text) {
    end_reason_ = std::move(reason);
    message_ = std::move(text);
    shown_state_ = TimeState::ok;
  };
  if (lost) {
    end_reason_ = "connection lost";
  } else if (quit) {
    end_reason_ = "ended by a signal";
  } else if (state == TimeState::end_session) {
    last_notice("time limit", " Your time is up. ");
  } else if (state == TimeState::end_idle) {
    last_notice("idle timeout",
                " No key for " + std::to_string(door_.idle_minutes) + " minutes: goodbye. ");
  } else if (state != shown_state_) {
    shown_state_ = state;
    notice_changed_ = true;
  }
}

bool DoorSession::take_notice_changed() {
  return std::exchange(notice_changed_, false);
}

std::string_view DoorSession::notice() const {
  if (!message_.empty()) return message_;
  if (shown_state_ == TimeState::warn_session)
    return " One minute left: the door closes when your time is up. ";
  if (shown_state_ == TimeState::warn_idle)
    return " No key for a while: the door closes in a minute. Type to stay. ";
  return {};
}

std::uint64_t DoorSession::next_change_ms(std::uint64_t now_ms) const {
  return time_to_next_state(limits_, now_ms, last_key_ms_);
}

void DoorSession::note(const std::string& text) const {
  if (!door_.log_path.empty())
    append_log(door_.log_path, log_line(local_now(), door_.drop.node, door_.drop.handle, text));
}

void DoorSession::write_log(pc::Machine& machine, int exit_code, const std::string& carried,
                            std::uint64_t keys_dropped) const {
  std::string outcome;
  std::error_code ec;
  const std::filesystem::path dir = platform::path_of(door_.run_dir);
  std::vector<std::string> names;
  if (!dir.empty()) {
    // With the error code, a folder that cannot be opened lists as empty instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      names.push_back(platform::utf8_of(e.path().filename()));
  }
  // Directory order is unspecified; sorting makes the log line repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    outcome += outcome.empty() ? "wrote " : ", ";
    // Only the folder's last part is logged: A.TXT and B.TXT in a folder RUN1 give "wrote
    // RUN1/A.TXT, RUN1/B.TXT".
    outcome += platform::utf8_of(dir.filename() / platform::path_of(n));
  }
  if (names.empty()) {
    outcome = "no file";
    // remove() takes a directory only when it is empty, so a folder whose listing failed keeps its
    // files. This runs even when no log is kept.
    if (!dir.empty()) std::filesystem::remove(dir, ec);
  }
  outcome += " (" + (end_reason_.empty() ? "exit " + std::to_string(exit_code) : end_reason_) +
             ", " + carried +
             (keys_dropped ? ", " + std::to_string(keys_dropped) + " keys dropped" : "") + ")";
  if (door_.log_path.empty()) return;
  // A line that cannot be written goes to standard error instead, after
  // the run (the caller's connection is closed by then).
  const std::string line = log_line(local_now(), door_.drop.node, door_.drop.handle, outcome);
  const std::string why = append_log(door_.log_path, line);
  if (!why.empty())
    machine.notes.push_back(door_.log_path + ": cannot write the log line (" + why + "): " + line);
}

}  // namespace hosts::door
