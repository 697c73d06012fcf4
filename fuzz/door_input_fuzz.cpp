// What a door takes from strangers: the caller's bytes through the telnet
// layer, and drop files.
//
// The first byte picks the read size for the split run; the rest is both the
// caller's input and a drop file.  Checked on every input:
// - the data and the answers do not depend on how the bytes were split;
// - no more data comes out than went in, and no CR is followed by NUL or LF;
// - the answers are whole refusals (IAC WONT x, IAC DONT x), each at most
//   once: a flood of requests gets no more answers than there are options;
// - off a socket, only line ends are changed;
// - a drop file read has every value within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "hosts/door/drop_file.h"
#include "hosts/door/telnet.h"

namespace {

using namespace hosts::door;

void check(bool ok) {
  if (!ok) std::abort();
}

void through_telnet(std::string_view bytes, std::size_t chunk) {
  CallerInput whole(true), split(true);
  std::string d1, r1, d2, r2;
  whole.feed(bytes, d1, r1);
  for (std::size_t i = 0; i < bytes.size(); i += chunk) split.feed(bytes.substr(i, chunk), d2, r2);
  check(d1 == d2 && r1 == r2);
  check(whole.take_size() == split.take_size());
  check(d1.size() <= bytes.size());
  check(r1.size() % 3 == 0);
  std::set<std::string> answers;
  for (std::size_t i = 0; i < r1.size(); i += 3) {
    const auto verb = static_cast<unsigned char>(r1[i + 1]);
    check(static_cast<unsigned char>(r1[i]) == telnet::iac &&
          (verb == telnet::wont || verb == telnet::dont));
    check(answers.insert(r1.substr(i, 3)).second);
  }

  CallerInput plain(false);
  std::string d3, r3;
  plain.feed(bytes, d3, r3);
  check(r3.empty());
  // Off a socket only the NUL or LF right after a CR goes.
  std::string folded;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (i == 0 || bytes[i - 1] != '\r' || (bytes[i] != '\0' && bytes[i] != '\n'))
      folded += bytes[i];
  check(d3 == folded);
}

void as_drop_file(std::string_view text) {
  DropInfo d;
  std::string error;
  if (!parse_drop_file(text, d, &error)) {
    check(!error.empty());
    return;
  }
  check(d.minutes_left >= 1 && d.minutes_left <= max_drop_minutes);
  check(d.node >= 0 && d.node <= max_drop_node);
  check(d.baud <= max_drop_baud && (!d.local || d.baud == 0));
  check(d.socket_fd >= -1 && d.socket_fd <= max_drop_fd);
  check(d.page_rows >= 0 && d.page_rows <= 255);
  for (const std::string* name : {&d.real_name, &d.handle}) {
    check(name->size() <= max_drop_name_bytes);
    for (unsigned char c : *name) check(c >= 0x20 && c != 0x7F && c != 0xFF);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t chunk = 1 + data[0] % 5;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  through_telnet(bytes, chunk);
  as_drop_file(bytes);
  return 0;
}
