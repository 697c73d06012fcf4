// Faults brought about at a chosen moment of a run on the headless PC, and
// the checks of the files a run leaves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "pc/machine.h"

namespace systest {

// Calls `act` once, in the last wait before program time reaches `at_us`
// (so that what the program does right after that wait meets the fault).
class FaultAt : public pc::TimeObserver {
 public:
  FaultAt(pc::Machine& machine, std::uint64_t at_us, std::function<void()> act);
  ~FaultAt() override;
  void time_passing(const pc::Machine&, std::uint64_t from_us, std::uint64_t to_us) override;
  bool done() const { return done_; }

 private:
  pc::Machine& machine_;
  std::uint64_t at_us_;
  std::function<void()> act_;
  bool done_ = false;
};

// Notes the program time of the first wait that begins after an entry not
// there at the start appears in `dir` (a file being made shows first under
// a temporary name).
class AppearsAt : public pc::TimeObserver {
 public:
  AppearsAt(pc::Machine& machine, std::filesystem::path dir);
  ~AppearsAt() override;
  void time_passing(const pc::Machine&, std::uint64_t from_us, std::uint64_t) override;
  bool seen() const { return seen_; }
  std::uint64_t at_us() const { return at_us_; }

 private:
  pc::Machine& machine_;
  std::filesystem::path dir_;
  std::set<std::filesystem::path> before_;
  bool seen_ = false;
  std::uint64_t at_us_ = 0;
};

// Leaves no free file handle: the soft limit on open files drops to the
// lowest free descriptor, until release() or destruction.
class NoFreeHandles {
 public:
  NoFreeHandles() = default;
  ~NoFreeHandles() { release(); }
  bool take();  // false when the limit cannot be set
  void release();

 private:
  bool taken_ = false;
  std::uint64_t old_soft_ = 0;
};

// Mounts a read-only view of `dir` over it in a mount namespace of this
// process (a user namespace too when not root).  Returns an empty string on
// success, or why it cannot be done here.
std::string make_read_only_in_child(const std::filesystem::path& dir);

// Mounts a small file system over `dir` in a mount namespace of this
// process and fills it, so that every write fails with "no space left".
// Returns an empty string on success, or why it cannot be done here.
std::string make_full_in_child(const std::filesystem::path& dir);

// Whether a WAV file is complete: RIFF and data sizes agree with the file.
// `audible` is set when some sample of the data is not silence.
bool wav_complete(const std::filesystem::path& path, bool* audible = nullptr);

}  // namespace systest
