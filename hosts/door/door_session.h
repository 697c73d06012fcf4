// The door's rules for one run, whatever carries the caller: the caller's
// minutes and idle time with their notices on the bottom row, the reason
// the run ends, and the run's line in door.log (who came, what the run left
// in its folder, why it ended).  The door host keeps them for a caller on a
// line (door_host.cpp), the console host for a caller at the Windows
// console the door was started in (hosts/console/console_host.cpp).  Times
// are milliseconds from the start of the run, on the clock of the host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/door/time_limits.h"
#include "hosts/host_options.h"

namespace pc {
class Machine;
}

namespace hosts::door {

// The bottom row's notices: white on red, centred.
inline constexpr std::uint8_t notice_attribute = 0x4F;
// The first column of a notice `length` characters long on `width` columns.
int notice_column(int width, std::size_t length);

class DoorSession {
 public:
  explicit DoorSession(const DoorOptions& door);

  const DoorOptions& options() const { return door_; }

  // A key came from the caller at `now_ms`.
  void key_came(std::uint64_t now_ms) { last_key_ms_ = now_ms; }

  // Looks at the run at `now_ms`: the connection `lost`, an ending event
  // from outside (`quit`), the caller's time up.  The first reason is the
  // one kept; the time's comes with a last notice for the caller.
  void look(std::uint64_t now_ms, bool lost, bool quit);
  // Whether a reason to end the run has come.
  bool ending() const { return !end_reason_.empty(); }
  const std::string& end_reason() const { return end_reason_; }
  // Whether a warning came or went on the bottom row since the last call.
  bool take_notice_changed();
  // The notice across the bottom of the caller's screen now ("": none).
  std::string_view notice() const;
  // Milliseconds from `now_ms` to the next change of the caller's time (0:
  // none comes).
  std::uint64_t next_change_ms(std::uint64_t now_ms) const;

  // A line in door.log before the run's own.
  void note(const std::string& text) const;
  // The run's line in door.log: the files in the run's folder (an empty
  // folder goes), the end's reason or else `exit_code`, what carried the
  // caller (`carried`, as "N bytes sent") and the keys dropped.  A line that
  // cannot be written goes to the machine's notes (standard error after the
  // run).
  void write_log(pc::Machine& machine, int exit_code, const std::string& carried,
                 std::uint64_t keys_dropped) const;

 private:
  DoorOptions door_;
  TimeLimits limits_;
  std::uint64_t last_key_ms_ = 0;
  TimeState shown_state_ = TimeState::ok;
  bool notice_changed_ = false;
  std::string message_;  // the last notice, at the end
  std::string end_reason_;
};

}  // namespace hosts::door
