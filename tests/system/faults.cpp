/*
 * Makes things go wrong for a program under test and observes what comes of it. The two observers
 * follow the machine's own clock: each signs on in its constructor and off in its destructor, so
 * the machine must outlive it, and does its work when time_passing() is called. The handle limit
 * and the directory faults act on the real process. The directory ones change its mounts and
 * working directory and do not undo this, so they belong in a child; they return an empty string
 * on success, or the reason for failure.
 */
#include "faults.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "process.h"

namespace systest {

FaultAt::FaultAt(pc::Machine& machine, std::uint64_t at_us, std::function<void()> act)
    : machine_(machine), at_us_(at_us), act_(std::move(act)) {
  machine_.add_time_observer(this);
}

FaultAt::~FaultAt() {
  machine_.remove_time_observer(this);
}

void FaultAt::time_passing(const pc::Machine&, std::uint64_t, std::uint64_t to_us) {
  if (done_ || to_us < at_us_) return;
  // Set before the call, so that an action which lets machine time pass does not set itself off
  // again. For at_us_ = 1000 a step from 900 to 999 does nothing, and one that reaches 1000 fires.
  done_ = true;
  act_();
}

AppearsAt::AppearsAt(pc::Machine& machine, std::filesystem::path dir)
    : machine_(machine), dir_(std::move(dir)) {
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir_, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    before_.insert(it->path().filename());
  machine_.add_time_observer(this);
}

AppearsAt::~AppearsAt() {
  machine_.remove_time_observer(this);
}

void AppearsAt::time_passing(const pc::Machine&, std::uint64_t from_us, std::uint64_t) {
  if (seen_) return;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir_, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (!before_.count(it->path().filename())) {
      seen_ = true;
      // The new file was already there as this step of time was reported, so the step's start is
      // the time kept.
      at_us_ = from_us;
      return;
    }
  }
}

bool NoFreeHandles::take() {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  // dup() gives the lowest free number, and the soft limit is one above the highest number
  // allowed. With 0 to 4 in use it gives 5, and a limit of 5 then leaves nothing to open, while
  // handles already open go on working.
  const int lowest_free = dup(0);
  if (lowest_free < 0) return false;
  close(lowest_free);
  old_soft_ = lim.rlim_cur;
  lim.rlim_cur = static_cast<rlim_t>(lowest_free);
  if (setrlimit(RLIMIT_NOFILE, &lim) != 0) return false;
  taken_ = true;
  return true;
}

void NoFreeHandles::release() {
  if (!taken_) return;
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = static_cast<rlim_t>(old_soft_);
  setrlimit(RLIMIT_NOFILE, &lim);
  taken_ = false;
}

namespace {

bool write_proc(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// A mount namespace of this process of its own (a user namespace too when
// not root), its mounts private.  An empty string on success.
std::string enter_mount_namespace() {
  // Read before unshare(), since in a new user namespace the ids are unmapped until the maps are
  // written.
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (uid == 0) {
    if (unshare(CLONE_NEWNS) != 0)
      return std::string("no mount namespace: ") + std::strerror(errno);
  } else {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("no user and mount namespace: ") + std::strerror(errno);
    // Stay the same user inside, so that the directory is still ours.
    write_proc("/proc/self/setgroups", "deny");
    // The kernel takes an unprivileged gid_map only after setgroups is denied. A map such as "1000
    // 1000 1" keeps that one id as itself.
    if (!write_proc("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write_proc("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return "cannot map the user into the namespace";
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("cannot make mounts private: ") + std::strerror(errno);
  return {};
}

}  // namespace

std::string make_read_only_in_child(const std::filesystem::path& dir) {
  if (std::string why = enter_mount_namespace(); !why.empty()) return why;
  if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return std::string("cannot bind-mount: ") + std::strerror(errno);
  // The first bind ignores a read-only flag, so a second call has to set it.
  if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    return std::string("cannot remount read-only: ") + std::strerror(errno);
  // Enter the mount, not the directory beneath it.
  if (chdir("/") != 0 || chdir(dir.c_str()) != 0) return "cannot enter the directory";
  // Check that it holds: root could write through permission bits, not through this.
  const auto probe = dir / ".probe";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
    return "the read-only mount still takes writes";
  }
  return {};
}

std::string make_full_in_child(const std::filesystem::path& dir) {
  if (std::string why = enter_mount_namespace(); !why.empty()) return why;
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
    return std::string("cannot mount a small file system: ") + std::strerror(errno);
  if (chdir("/") != 0 || chdir(dir.c_str()) != 0) return "cannot enter the directory";
  // Fill it: files can still be made, no byte more can be written.
  const int fd = open(".filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return std::string("cannot make the filler: ") + std::strerror(errno);
  const std::string block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  // Kept before the single-byte writes, which use up any room smaller than a block and change
  // errno.
  const int err = errno;
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
  if (err != ENOSPC) return std::string("filling ended with: ") + std::strerror(err);
  return {};
}

// `audible` may be null, and is set only when the data chunk is found and ends exactly at the end
// of the file.
bool wav_complete(const std::filesystem::path& path, bool* audible) {
  const std::string w = read_file(path);
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(
        static_cast<unsigned char>(w[at]) | static_cast<unsigned char>(w[at + 1]) << 8 |
        static_cast<unsigned char>(w[at + 2]) << 16 |
        static_cast<unsigned>(static_cast<unsigned char>(w[at + 3])) << 24);
  };
  if (w.size() < 44 || w.compare(0, 4, "RIFF") != 0 || w.compare(8, 4, "WAVE") != 0) return false;
  if (u32(4) != w.size() - 8) return false;
  // Walk the chunks to "data".
  std::size_t at = 12;
  while (at + 8 <= w.size()) {
    const std::uint32_t size = u32(at + 4);
    if (w.compare(at, 4, "data") == 0) {
      if (at + 8 + size != w.size()) return false;
      if (audible)
        *audible = std::any_of(w.begin() + static_cast<long>(at + 8), w.end(),
                               [](char c) { return c != 0; });
      return true;
    }
    // A chunk of odd size is followed by a pad byte. A 16-byte chunk at 12 puts the next at 12 + 8
    // + 16 = 36.
    at += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace systest
