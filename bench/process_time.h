// Time measurements of a running process for the benchmarks: wall seconds
// since a moment, and the CPU seconds (user + system, all threads) a process
// has used so far, read from /proc.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The voluntary context switches of every thread of a process so far: each
// is a sleep the process went into, and the wake-up that ended it.
inline unsigned long long wake_ups(pid_t pid) {
  const std::string task = "/proc/" + std::to_string(pid) + "/task";
  unsigned long long total = 0;
  std::error_code ec;
  for (const auto& thread : std::filesystem::directory_iterator(task, ec)) {
    std::ifstream in(thread.path() / "status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
        total += std::stoull(line.substr(line.find(':') + 1));
  }
  return total;
}

inline double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  // Fields after the command: state (3) ... utime (14), stime (15).
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stoull(f);
    if (i == 15) {
      stime = std::stoull(f);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace bench
