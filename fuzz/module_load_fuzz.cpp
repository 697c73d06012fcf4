// Tune files through the music kit's load path: the file in the DOS current
// directory, read, checked, decoded and started on a sound output, then
// mixed for a moment and stopped, as the interview programs do.
//
// The first byte picks the device (PC speaker or Sound Blaster) and the
// playback rate; the rest is the file.  Checked on every input:
// - the status is one the kit documents (ok, not a MOD, out of memory);
// - ok exactly when the tune counts as playing, and only then is the output
//   started, once, at a rate the output can take;
// - a second load while it plays says "already playing";
// - the mix gives samples; after stop nothing plays and the output has
//   been stopped and is never pulled again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "hosts/headless.h"
#include "pc/machine.h"
#include "sound/minimod.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

class Output : public pc::AudioOut {
 public:
  bool start(int rate_hz, pc::AudioSource* source) override {
    ++starts;
    rate = rate_hz;
    source_ = source;
    return true;
  }
  void stop() override {
    ++stops;
    source_ = nullptr;
  }
  // Pulls `frames` samples, as the output's thread would.
  void pull(std::size_t frames) {
    check(source_ != nullptr);
    std::vector<std::int16_t> buf(frames, 0x5A5A);
    source_->render(buf.data(), buf.size());
  }
  bool pulling() const { return source_ != nullptr; }
  int starts = 0, stops = 0, rate = 0;

 private:
  pc::AudioSource* source_ = nullptr;
};

const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path dir = [] {
    auto d =
        std::filesystem::temp_directory_path() / ("bbs-module-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint16_t device =
      (data[0] & 1) ? sound::device_sound_blaster : sound::device_pc_speaker;
  const std::uint16_t rates[] = {0, 8000, 11025, 22050, 44100, 65535};
  const std::uint16_t rate_hz = rates[(data[0] >> 1) % 6];
  {
    std::ofstream f(scratch_dir() / "TUNE.DAT", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }

  hosts::HeadlessHost host;
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  machine.dos().set_current_dir(scratch_dir());
  Output out;
  machine.set_audio_out(&out);

  sound::MiniMod kit(machine, sound::Variant::member);
  kit.init();
  kit.set_channel_volumes(64, 64, 64, 64);
  const std::uint16_t status = kit.load_and_play(device, rate_hz, 0, 0, "TUNE.DAT");
  check(status == sound::status::ok || status == sound::status::not_a_mod ||
        status == sound::status::out_of_memory);
  check((status == sound::status::ok) == kit.playing());
  if (status != sound::status::ok) {
    check(out.starts == 0);
    return 0;
  }
  check(out.starts == 1 && out.rate >= 8000 && out.rate <= 48000);
  check(kit.load_and_play(device, rate_hz, 0, 0, "TUNE.DAT") == sound::status::already_playing);
  check(out.starts == 1);
  out.pull(512);
  out.pull(4096);
  kit.stop();
  check(!kit.playing());
  check(out.stops == 1 && !out.pulling());
  kit.stop();  // nothing plays: does nothing
  check(out.stops == 1);
  return 0;
}
