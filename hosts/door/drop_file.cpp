/*
 * Turns a drop file's text into a DropInfo, or into a reason for refusing it. parse_drop_file()
 * cuts the text into trimmed lines, picks the format from the first one and hands a Reader over
 * them to read_door32() or read_door_sys(). The lines are views into the caller's text, which must
 * outlive the parse; the names are copied out.
 */
#include "hosts/door/drop_file.h"

#include <charconv>
#include <vector>

namespace hosts::door {

namespace {

// A carriage return is cut only at the end, where CRLF files leave one.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Empty lines are kept, because fields are found by line number. A newline at the very end adds no
// line: "a\n\nb\n" gives three.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    lines.push_back(trim(text.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Numbered access to the lines, counted from 1 as in the error messages.
class Reader {
 public:
  Reader(std::vector<std::string_view> lines, const char* format, std::string* error)
      : lines_(std::move(lines)), format_(format), error_(error) {}

  // Returns false so that a check can report and return in one statement; error_ may be null.
  bool fail(int line, const std::string& what) {
    if (error_) *error_ = std::string(format_) + " line " + std::to_string(line) + ": " + what;
    return false;
  }
  // A line past the end reads as empty, which number() refuses but name() accepts. n must be at
  // least 1.
  std::string_view line(int n) const {
    return n <= static_cast<int>(lines_.size()) ? lines_[static_cast<std::size_t>(n - 1)]
                                                : std::string_view();
  }
  std::size_t count() const { return lines_.size(); }

  // A decimal number in [lo, hi] at line n.
  bool number(int n, long long lo, long long hi, long long& out) {
    const std::string_view s = line(n);
    long long v = 0;
    // from_chars takes a minus sign but no plus or blanks, and reports overflow in ec. The test of
    // `end` refuses trailing text such as "19200x"; `out` is set only on success.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
      return fail(n, "not a number");
    if (v < lo || v > hi)
      return fail(n, std::to_string(v) + " is out of range (" + std::to_string(lo) + " to " +
                         std::to_string(hi) + ")");
    out = v;
    return true;
  }

  // A name at line n: printable CP437, at most max_drop_name_bytes.
  bool name(int n, std::string& out) {
    const std::string_view s = line(n);
    if (s.size() > max_drop_name_bytes) return fail(n, "the name is too long");
    // Unsigned, so that CP437 letters from 0x80 up do not compare as negative and fail the test
    // for control characters.
    for (unsigned char c : s) {
      if (c < 0x20 || c == 0x7F || c == 0xFF) return fail(n, "the name holds a control character");
    }
    out.assign(s);
    return true;
  }

 private:
  std::vector<std::string_view> lines_;
  const char* format_;
  std::string* error_;
};

bool read_door32(Reader& r, DropInfo& out) {
  if (r.count() < 11) return r.fail(static_cast<int>(r.count()), "too few lines (11 needed)");
  long long comm = 0, handle = 0, baud = 0, minutes = 0, emulation = 0, node = 0;
  if (!r.number(1, 0, 2, comm) || !r.number(2, -1, max_drop_fd, handle) ||
      !r.number(3, 0, max_drop_baud, baud) || !r.number(9, 1, max_drop_minutes, minutes) ||
      !r.number(10, 0, 9, emulation) || !r.number(11, 0, max_drop_node, node) ||
      !r.name(6, out.real_name) || !r.name(7, out.handle))
    return false;
  if (emulation == 0) return r.fail(10, "the caller's terminal has no ANSI");
  out.format = DropFormat::door32_sys;
  out.local = comm == 0;
  out.telnet = comm == 2;
  // Only comm type 2 takes the handle; a serial caller (1) gets -1 but keeps the baud for pacing.
  out.socket_fd = comm == 2 ? static_cast<int>(handle) : -1;
  out.baud = out.local ? 0 : static_cast<std::uint32_t>(baud);
  out.minutes_left = static_cast<int>(minutes);
  out.node = static_cast<int>(node);
  return true;
}

// Needs a first line of the form "COMn:", as parse_drop_file() has checked; the cuts below rely on
// its length.
bool read_door_sys(Reader& r, DropInfo& out) {
  if (r.count() < 21) return r.fail(static_cast<int>(r.count()), "too few lines (21 needed)");
  long long port = 0, baud = 0, node = 0, minutes = 0, rows = 0;
  std::string_view com = r.line(1);
  com.remove_prefix(3);
  com.remove_suffix(1);
  // "COM1:" is down to "1" here. The one-line Reader has no error string, since the failure is
  // reported through `r` as a bad port.
  Reader port_reader({com}, "DOOR.SYS", nullptr);
  if (!port_reader.number(1, 0, 99, port)) return r.fail(1, "not a COMn: port");
  if (!r.number(2, 0, max_drop_baud, baud) || !r.number(4, 0, max_drop_node, node) ||
      !r.number(19, 1, max_drop_minutes, minutes) || !r.number(21, 0, 255, rows) ||
      !r.name(10, out.real_name))
    return false;
  const std::string_view graphics = r.line(20);
  if (graphics == "NG") return r.fail(20, "the caller's terminal has no ANSI");
  if (graphics != "GR" && graphics != "7E") return r.fail(20, "not GR, NG or 7E");
  // A shorter file leaves the handle empty, and parse_drop_file() then puts the real name there.
  if (r.count() >= 36 && !r.name(36, out.handle)) return false;
  out.format = DropFormat::door_sys;
  out.local = port == 0;
  out.socket_fd = -1;
  out.baud = out.local ? 0 : static_cast<std::uint32_t>(baud);
  out.minutes_left = static_cast<int>(minutes);
  out.node = static_cast<int>(node);
  out.page_rows = static_cast<int>(rows);
  return true;
}

}  // namespace

bool parse_drop_file(std::string_view text, DropInfo& out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (text.size() > max_drop_file_bytes) return fail("the drop file is too large");
  if (text.find('\0') != std::string_view::npos) return fail("the drop file holds a NUL byte");
  std::vector<std::string_view> lines = split_lines(text);
  if (lines.empty()) return fail("the drop file is empty");
  // Filled apart from `out`, so a refusal halfway through leaves the caller's DropInfo untouched.
  DropInfo info;
  const std::string_view first = lines[0];
  bool ok = false;
  // Five characters ensure at least one between "COM" and the colon.
  if (first.size() >= 5 && first.substr(0, 3) == "COM" && first.back() == ':') {
    Reader r(std::move(lines), "DOOR.SYS", error);
    ok = read_door_sys(r, info);
  } else if (first.size() == 1 && first[0] >= '0' && first[0] <= '9') {
    Reader r(std::move(lines), "DOOR32.SYS", error);
    ok = read_door32(r, info);
  } else {
    return fail("not a DOOR32.SYS or DOOR.SYS drop file");
  }
  if (!ok) return false;
  if (info.handle.empty()) info.handle = info.real_name;
  out = std::move(info);
  return true;
}

}  // namespace hosts::door
