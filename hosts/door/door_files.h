// Where a door run's files go: one folder per run in the sysop's door
// directory, named for when and who (YYYYMMDD-HHMMSS-nNODE-HANDLE), and one
// line per run in door.log there.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace hosts::door {

// `handle` with nothing but A-Z a-z 0-9 - _ (other bytes become '_', runs of
// them one), at most 24 characters, "caller" when nothing is left.
std::string safe_handle(std::string_view handle);

// The run's folder name for a caller on `node` at local time `when`.
std::string run_folder_name(std::tm when, int node, std::string_view handle);

// The log line (without its newline): time, node, caller, and what came of it.
std::string log_line(std::tm when, int node, std::string_view handle, std::string_view outcome);

// Appends `line` and a newline to the log at `path` in one write.  The log
// is a plain file, made when missing: a link at its name is not followed,
// and a FIFO, device or directory there is refused without waiting on it.
// An empty string, or why the line could not be written.
std::string append_log(const std::string& path, const std::string& line);

}  // namespace hosts::door
