// modc: compiles a tune source into a 4-channel ProTracker module.
//   modc TUNE_SOURCE OUTPUT.dat
// Reads the patterns as text, synthesises the samples, sets the song's speed
// and tempo on the first row played, and writes the module.  Any fault in the
// source is one line "FILE:LINE: what" on standard error and exit code 1; an
// output that cannot be written is "modc: cannot write FILE: why" and exit
// code 70, the earlier module left as it was.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "pc/dir_files.h"
#include "pc/input_file.h"
#include "pc/quoted.h"
#include "platform/signals.h"
#include "platform/utf8.h"
#include "tools/modc/mod_writer.h"
#include "tools/modc/synth.h"
#include "tools/modc/tune_source.h"

namespace {

constexpr std::size_t max_tune_source_bytes = 1024 * 1024;

// Speed and tempo go into free effect slots of the first row played.
void set_timing(modc::Song& song) {
  modc::Pattern& first = song.patterns[static_cast<std::size_t>(song.order.front())];
  const std::uint8_t wanted[2] = {static_cast<std::uint8_t>(song.speed),
                                  static_cast<std::uint8_t>(song.tempo_bpm)};
  int next = 0;
  for (auto& c : first[0]) {
    if (next == 2) break;
    if (c.effect == 0 && c.param == 0) {
      c.effect = 0xF;
      c.param = wanted[next++];
    }
  }
  if (next < 2) throw std::runtime_error("the first row played needs two free effect slots");
}

constexpr int exit_write_failed = 70;

// Removes what a failed run may have left at `name`.
void remove_output(const char* name) {
  std::error_code ec;
  std::filesystem::remove(platform::path_of(name), ec);
}

}  // namespace

int main(int argc, char** argv) {
  platform::Utf8Arguments utf8_args(argc, argv);
  argc = utf8_args.argc(), argv = utf8_args.argv();
  // A write past the file-size limit fails where it is made, and is reported.
  platform::ignore_write_signals();
  if (argc != 3) {
    std::cerr << "usage: modc TUNE_SOURCE OUTPUT.dat\n";
    return 2;
  }
  std::string text, why;
  if (!pc::read_input_file(platform::path_of(argv[1]), max_tune_source_bytes, text, &why)) {
    std::cerr << "modc: " << pc::printable_message(argv[1]) << ": cannot read: " << why << "\n";
    return 2;
  }
  try {
    modc::Song song = modc::parse_tune(text, argv[1]);
    set_timing(song);
    std::vector<modc::SampleData> samples;
    for (const auto& spec : song.samples) samples.push_back(modc::synthesise(spec));
    const std::vector<std::uint8_t> bytes = modc::write_mod(song, samples);
    // Under a temporary name, renamed when whole: a failure leaves the
    // earlier module as it was.
    if (const std::string why =
            pc::write_new_file(platform::path_of(argv[2]), bytes.data(), bytes.size());
        !why.empty()) {
      std::cerr << "modc: " << pc::printable_message(why) << "\n";
      return exit_write_failed;
    }
  } catch (const std::runtime_error& e) {  // a fault in the source: no module, not a stale one
    std::cerr << "modc: " << pc::printable_message(e.what()) << "\n";
    remove_output(argv[2]);
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "modc: internal error: " << pc::printable_message(e.what()) << "\n";
    remove_output(argv[2]);
    return 70;
  } catch (...) {
    std::cerr << "modc: internal error\n";
    remove_output(argv[2]);
    return 70;
  }
  return 0;
}
