#include "app/door_setup.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "hosts/door/console_line.h"
#include "hosts/door/door_files.h"
#include "hosts/door/drop_file.h"
#include "pc/input_file.h"
#include "platform/byte_channel.h"
#include "platform/counter_file.h"
#include "platform/dir_files.h"
#include "platform/sockets.h"
#include "platform/terminal_device.h"
#include "platform/utf8.h"

namespace app {
namespace {

// The largest screen side taken from the command line, as from a telnet
// client's window size.
constexpr int max_door_side = 255;
// How long a refusal stays on the caller's screen before the BBS's own.
constexpr int refusal_pause_ms = 2000;

std::tm local_now() {
  const std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  return now;
}

// Why a drop file cannot be read, or "" with its text in `text`.
std::string read_drop_file(const std::string& path, std::string& text) {
  std::error_code ec;
  const std::filesystem::file_type type =
      std::filesystem::status(platform::path_of(path), ec).type();
  if (type == std::filesystem::file_type::directory) return "it is a directory, not a drop file";
  if (type == std::filesystem::file_type::fifo) return "it is a FIFO, not a drop file";
  if (type != std::filesystem::file_type::regular &&
      type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none)
    return "it is not a regular file";
  if (type != std::filesystem::file_type::regular) return "no such drop file";
  std::string why;
  if (!pc::read_input_file(platform::path_of(path), hosts::door::max_drop_file_bytes, text, &why))
    return why;
  return "";
}

bool is_stream_socket(int fd) {
  return platform::is_stream_socket(fd);
}

// Whether standard input and output reach a caller: a terminal or a socket
// both, not a file, a pipe or nothing.
bool stdio_is_a_line() {
  return platform::on_terminal() || (platform::is_stream_socket(platform::standard_input()) &&
                                     platform::is_stream_socket(platform::standard_output()));
}

// Where a refusal can reach the caller: the socket the drop file names
// (as far as it can be read), else standard output when it is a line;
// no_handle for nowhere.
platform::Handle caller_line(std::string_view text) {
  const std::size_t first = text.find('\n');
  if (first != std::string_view::npos && text.substr(0, first).starts_with("2")) {
    std::string_view second = text.substr(first + 1);
    second = second.substr(0, second.find_first_of("\r\n"));
    int fd = -1;
    const auto [end, ec] = std::from_chars(second.data(), second.data() + second.size(), fd);
    if (ec == std::errc() && fd >= 0 && is_stream_socket(fd)) return fd;
  }
  return stdio_is_a_line() ? platform::standard_output() : platform::no_handle;
}

// A refusal: in door.log (when there is one), to the caller (one sentence,
// shown for a moment before the BBS's screen comes back), and as the
// UsageError that puts it on standard error.
[[noreturn]] void refuse(const std::string& log_path, const hosts::door::DropInfo& known,
                         platform::Handle line, const std::string& option, const std::string& why) {
  if (!log_path.empty())
    hosts::door::append_log(log_path, hosts::door::log_line(local_now(), known.node, known.handle,
                                                            "refused: " + option + ": " + why));
  if (line != platform::no_handle) {
    const std::string sentence = "\r\nThis door cannot start: " + why + ".\r\n";
    platform::ByteChannel channel(platform::no_handle, line, platform::is_stream_socket(line));
    bool gone = false;
    const bool sent = channel.write_some(sentence, sentence.size(), gone) > 0;
    if (sent) std::this_thread::sleep_for(std::chrono::milliseconds(refusal_pause_ms));
  }
  throw UsageError(option + ": " + why);
}

// Makes DIR/NAME (NAME-2, NAME-3 ... when taken); returns its path.
std::filesystem::path make_run_dir(const std::filesystem::path& dir, const std::string& name) {
  for (int n = 1; n <= 100; ++n) {
    const std::filesystem::path p =
        dir / platform::path_of(n == 1 ? name : name + "-" + std::to_string(n));
    const int err = platform::make_private_dir(p);
    if (err == 0) return p;
    if (err != EEXIST)
      throw UsageError("--door-dir=" + platform::utf8_of(dir) +
                       ": cannot make a folder there: " + std::strerror(err));
  }
  throw UsageError("--door-dir=" + platform::utf8_of(dir) + ": too many runs of this name");
}

// The next node number from DIR/door.node (1 up to the largest, then 1
// again): callers that come at the same moment get their own.
int next_node(const std::filesystem::path& dir) {
  std::string why;
  const int node = platform::next_count(dir / "door.node", hosts::door::max_drop_node, &why);
  if (node <= 0)
    throw UsageError("--door-dir=" + platform::utf8_of(dir) +
                     ": cannot count nodes in door.node: " + why);
  return node;
}

// "COLSxROWS", each side 1 and up, at most max_door_side.
void read_door_size(const std::string& text, hosts::DoorOptions& door) {
  const std::size_t x = text.find_first_of("xX");
  int columns = 0, rows = 0;
  auto number = [](std::string_view s, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && out > 0;
  };
  const std::string_view all(text);
  if (x == std::string::npos || !number(all.substr(0, x), columns) ||
      !number(all.substr(x + 1), rows))
    throw UsageError("--door-size=" + text + ": use COLSxROWS, as 80x24");
  door.columns = std::min(columns, max_door_side);
  door.rows = std::min(rows, max_door_side);
}

// The caller of --door-socket: the name given, the node counted, the
// minutes given, unpaced.
hosts::door::DropInfo socket_caller(const RunOptions::Given& given,
                                    const std::filesystem::path& dir) {
  hosts::door::DropInfo d;
  const std::string& name = given.door_caller;
  const bool printable = std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return c >= 0x20 && c != 0x7F && c != 0xFF;
  });
  if (name.empty() || name.size() > hosts::door::max_drop_name_bytes || !printable)
    throw UsageError("--door-caller: a name of 1 to " +
                     std::to_string(hosts::door::max_drop_name_bytes) +
                     " printable characters is needed");
  d.telnet = true;
  d.socket_fd = given.door_socket;
  d.real_name = d.handle = name;
  d.minutes_left = given.door_minutes;
  d.node = next_node(dir);
  return d;
}

}  // namespace

void set_up_door(RunOptions& o) {
  const RunOptions::Given& given = o.given;
  const bool by_socket = given.door_socket >= 0;
  if (given.door.empty() && !by_socket) {
    for (auto [set, name] : {std::pair{!given.door_dir.empty(), "--door-dir"},
                             {!given.door_size.empty(), "--door-size"},
                             {given.door_telnet, "--door-telnet"}})
      if (set) throw UsageError(std::string(name) + " needs --door or --door-socket");
    return;
  }
  if (!given.door.empty() && by_socket)
    throw UsageError("--door-socket: not with --door (the drop file names the connection)");
  hosts::DoorOptions& door = o.host.door;
  if (!given.door_size.empty()) read_door_size(given.door_size, door);

  const std::filesystem::path dir =
      platform::path_of(given.door_dir.empty() ? "." : given.door_dir);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec))
    throw UsageError("--door-dir=" + platform::utf8_of(dir) + ": not a directory");
  door.log_path = platform::utf8_of(dir / "door.log");

  if (by_socket) {
    const std::string option = "--door-socket=" + std::to_string(given.door_socket);
    if (!is_stream_socket(given.door_socket))
      refuse(door.log_path, {}, platform::no_handle, option, "not a connected stream socket");
    door.drop = socket_caller(given, dir);
  } else {
    const std::string option = "--door=" + given.door;
    std::string text;
    if (std::string why = read_drop_file(given.door, text); !why.empty())
      refuse(door.log_path, {}, caller_line(""), option, why);
    std::string error;
    hosts::door::DropInfo known;
    if (!hosts::door::parse_drop_file(text, known, &error))
      refuse(door.log_path, known, caller_line(text), option, error);
    // A BBS that cannot hand a socket over writes comm type 2 with a
    // handle of -1 (or one it does not own) and gives the door the caller
    // on standard input and output.
    if (known.telnet && (known.socket_fd < 0 || !is_stream_socket(known.socket_fd))) {
      const std::string handle = std::to_string(known.socket_fd);
      if (!stdio_is_a_line())
        refuse(door.log_path, known, platform::no_handle, option,
               "DOOR32.SYS handle " + handle +
                   " is not an open socket, and standard input and output are not a terminal "
                   "or a socket");
      hosts::door::append_log(
          door.log_path,
          hosts::door::log_line(local_now(), known.node, known.handle,
                                "DOOR32.SYS handle " + handle +
                                    " is not an open socket: the caller on standard input "
                                    "and output"));
      known.socket_fd = -1;
      if (!given.door_telnet) door.telnet = hosts::DoorTelnet::off;
    }
    // A caller on standard input and output (a local caller at the console
    // the door was started in, or the BBS's console or pipes as the line),
    // where this build can serve one there.
    if (known.socket_fd < 0) {
      if (const std::string why = hosts::door::console_line_refusal(); !why.empty())
        refuse(door.log_path, known, platform::no_handle, option, why);
    }
    door.drop = std::move(known);
  }

  door.run_dir = platform::utf8_of(make_run_dir(
      dir, hosts::door::run_folder_name(local_now(), door.drop.node, door.drop.handle)));
  door.on = true;

  // What a door implies, unless asked otherwise (its charset is the door
  // host's own: hosts::DoorOptions).
  if (o.audio == AudioChoice::automatic) o.audio = AudioChoice::none;
  if (!o.clock) o.clock = pc::ClockKind::real;
}

void drop_empty_run_dir(const RunOptions& o) {
  if (o.host.door.run_dir.empty()) return;
  std::error_code ec;
  const std::filesystem::path dir = platform::path_of(o.host.door.run_dir);
  if (std::filesystem::is_empty(dir, ec)) std::filesystem::remove(dir, ec);
}

}  // namespace app
