#include "app/door_setup.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "hosts/door/door_files.h"
#include "hosts/door/drop_file.h"
#include "pc/input_file.h"
#include "platform/dir_files.h"
#include "platform/sockets.h"

namespace app {
namespace {

std::string read_drop_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    throw UsageError("--door=" + path + ": no such drop file");
  std::string text, why;
  if (!pc::read_input_file(path, hosts::door::max_drop_file_bytes, text, &why))
    throw UsageError("--door=" + path + ": " + why);
  return text;
}

// Makes DIR/NAME (NAME-2, NAME-3 ... when taken); returns its path.
std::filesystem::path make_run_dir(const std::filesystem::path& dir, const std::string& name) {
  for (int n = 1; n <= 100; ++n) {
    const std::filesystem::path p = dir / (n == 1 ? name : name + "-" + std::to_string(n));
    const int err = platform::make_private_dir(p);
    if (err == 0) return p;
    if (err != EEXIST)
      throw UsageError("--door-dir=" + dir.string() +
                       ": cannot make a folder there: " + std::strerror(err));
  }
  throw UsageError("--door-dir=" + dir.string() + ": too many runs of this name");
}

}  // namespace

void set_up_door(RunOptions& o) {
  if (o.given.door.empty()) {
    if (!o.given.door_dir.empty()) throw UsageError("--door-dir needs --door");
    return;
  }
  const std::string& path = o.given.door;
  hosts::DoorOptions& door = o.host.door;
  std::string error;
  if (!hosts::door::parse_drop_file(read_drop_file(path), door.drop, &error))
    throw UsageError("--door=" + path + ": " + error);
  if (door.drop.socket_fd >= 0 && !platform::is_stream_socket(door.drop.socket_fd))
    throw UsageError("--door=" + path + ": handle " + std::to_string(door.drop.socket_fd) +
                     " is not an open socket");

  const std::filesystem::path dir = o.given.door_dir.empty() ? "." : o.given.door_dir;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec))
    throw UsageError("--door-dir=" + dir.string() + ": not a directory");
  const std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  door.run_dir =
      make_run_dir(dir, hosts::door::run_folder_name(now, door.drop.node, door.drop.handle));
  door.log_path = (dir / "door.log").string();
  door.on = true;

  // What a door implies, unless asked otherwise (its charset is the door
  // host's own: hosts::DoorOptions).
  if (o.audio == AudioChoice::automatic) o.audio = AudioChoice::none;
  if (!o.clock) o.clock = pc::ClockKind::real;
}

void drop_empty_run_dir(const RunOptions& o) {
  if (o.host.door.run_dir.empty()) return;
  std::error_code ec;
  if (std::filesystem::is_empty(o.host.door.run_dir, ec))
    std::filesystem::remove(o.host.door.run_dir, ec);
}

}  // namespace app
