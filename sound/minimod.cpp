#include "sound/minimod.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <new>
#include <vector>

#include "pc/cp437.h"
#include "pc/dir_files.h"
#include "sound/devices.h"
#include "sound/mixer.h"
#include "sound/mod_file.h"

namespace sound {
namespace {

// What plays, shared with the exit guard so that the guard outlives neither.
struct Playback {
  Mixer mixer;
  pc::AudioOut* out = nullptr;
  bool playing = false;

  // The early return makes repeated calls harmless, so the destructor, the exit guard and the
  // program can each call this.
  void stop() {
    if (!playing) return;
    // The output stops first because settle() below changes, on this thread, the module that
    // render() uses without a lock.
    if (out != nullptr) out->stop();
    out = nullptr;
    // No further block will come to pick up the Halt, so settle() applies it here and lets go of
    // the module.
    mixer.post(Mixer::Halt{});
    mixer.settle();
    playing = false;
  }
};

// Where the tune lives: the DOS current directory, then the program's own;
// in both the name is matched without regard to case.
struct TuneFile {
  // Borrowed from the Dos object, and null when the name is empty; dir() must not be called then.
  const pc::HeldDir* current_dir = nullptr;
  pc::HeldDir program_dir;  // open when the tune is there
  std::string name;
  const pc::HeldDir& dir() const { return program_dir.is_open() ? program_dir : *current_dir; }
};

// A tune found in neither place still comes back with the current directory, and read_tune() then
// fails to open it.
TuneFile find_tune(const pc::Dos& dos, std::string_view cp437_name) {
  TuneFile t;
  t.name = dos.host_name(cp437_name);
  if (t.name.empty()) return t;
  t.current_dir = &dos.current_dir();
  if (t.current_dir->has(t.name) || dos.program_dir().empty()) return t;
  pc::HeldDir there(dos.program_dir());
  // The file's own spelling may differ in case from the name asked for, so name and directory are
  // replaced together.
  const std::string name = there.match_ignoring_case(pc::cp437::to_utf8(cp437_name));
  if (there.has(name)) {
    t.program_dir = std::move(there);
    t.name = name;
  }
  return t;
}

enum class ReadResult { ok, unreadable, too_big };

ReadResult read_tune(const TuneFile& tune, std::vector<std::uint8_t>& bytes) {
  // Only a regular file is read (a directory, FIFO or device is no tune).
  std::string text;
  switch (tune.dir().read_file(tune.name, free_memory_bytes, text).status) {
    case platform::ReadStatus::ok:
      bytes.assign(text.begin(), text.end());
      return ReadResult::ok;
    case platform::ReadStatus::too_big:
      return ReadResult::too_big;
    default:
      return ReadResult::unreadable;
  }
}

int decoder_rate(std::uint16_t rate_hz) {
  return std::clamp<int>(rate_hz, 8000, 48000);
}

}  // namespace

struct MiniMod::Impl {
  pc::Machine& machine;
  Variant variant;
  bool initialised = false;
  Hardware hw;
  // Kept here as well as in the mixer, so volumes set before a tune is loaded are posted again
  // with it.
  std::array<std::uint8_t, 4> volumes{255, 255, 255, 255};
  std::shared_ptr<Playback> playback = std::make_shared<Playback>();

  Impl(pc::Machine& m, Variant v) : machine(m), variant(v) {}
};

MiniMod::MiniMod(pc::Machine& machine, Variant variant)
    : impl_(std::make_unique<Impl>(machine, variant)) {
  // However the program ends (Ctrl+Break, a run-time error), the tune stops
  // and the output is handed back before the host finishes.
  std::weak_ptr<Playback> weak = impl_->playback;
  // The guard holds a weak pointer, so once the MiniMod is gone it finds nothing and does nothing.
  machine.at_exit([weak] {
    if (auto p = weak.lock()) p->stop();
  });
}

MiniMod::~MiniMod() {
  impl_->playback->stop();
}

// The audio output alone decides whether the Sound Blaster is offered. BLASTER only sets the digit
// shown in its name, '2' when the setting is absent or has no usable port.
void MiniMod::init() {
  Hardware hw;
  hw.sound_blaster = impl_->machine.audio_out() != nullptr;
  if (const char* blaster = std::getenv("BLASTER"))
    hw.blaster_port_digit = blaster_port_digit(blaster).value_or('2');
  impl_->hw = hw;
  impl_->initialised = true;
}

std::uint16_t MiniMod::select_device() {
  if (!impl_->initialised) init();
  pc::Console& con = impl_->machine.console();
  con.dos_print(device_list_text(impl_->variant, impl_->hw));
  for (;;) {
    std::uint8_t key = con.read_char();
    if (key == 0) {  // an extended key: its scan code follows and is no letter
      con.read_char();
      continue;
    }
    std::optional<std::uint16_t> device = device_for_key(key, impl_->hw);
    if (!device) continue;
    // The no-sound choice is not echoed; only the line break appears.
    if (*device != device_none) con.dos_putc(key);
    con.dos_print("\r\n");
    return *device;
  }
}

void MiniMod::set_channel_volumes(std::uint8_t v1, std::uint8_t v2, std::uint8_t v3,
                                  std::uint8_t v4) {
  impl_->volumes = {v1, v2, v3, v4};
  impl_->playback->mixer.post(Mixer::Volumes{impl_->volumes});
}

std::uint16_t MiniMod::load_and_play(std::uint16_t device, std::uint16_t rate_hz,
                                     std::uint16_t /*flag*/, std::uint16_t /*mode*/,
                                     std::string_view file_name) {
  Playback& pb = *impl_->playback;
  if (pb.playing) return status::already_playing;

  const TuneFile tune = find_tune(impl_->machine.dos(), file_name);
  if (tune.name.empty()) return status::not_a_mod;

  std::shared_ptr<openmpt::module_ext> module;
  // Reading and decoding both allocate, so both stand inside the try and running out of memory
  // becomes a status.
  try {
    std::vector<std::uint8_t> bytes;
    switch (read_tune(tune, bytes)) {
      case ReadResult::unreadable:
        return status::not_a_mod;
      case ReadResult::too_big:
        return status::out_of_memory;
      case ReadResult::ok:
        break;
    }
    // A file shorter than its own contents call for is refused before the decoder sees it.
    const std::size_t needed = mod_required_bytes(bytes);
    if (needed == 0 || needed > bytes.size()) return status::not_a_mod;

    module = decode_module(bytes);
    if (module->get_num_channels() != 4) return status::not_a_mod;
  } catch (const std::bad_alloc&) {
    return status::out_of_memory;
  } catch (const openmpt::exception&) {
    return status::not_a_mod;
  }

  // Mixer and output get the same clamped rate, since a mismatch would change pitch and speed. A
  // request for 4000 becomes 8000, and 65535 becomes 48000.
  const int rate = decoder_rate(rate_hz);
  // Both commands are queued before the output starts, so the first block already has the module
  // and its volumes.
  pb.mixer.post(Mixer::Volumes{impl_->volumes});
  pb.mixer.post(Mixer::Play{std::move(module),
                            device == device_pc_speaker ? Output::speaker : Output::clean, rate});
  pb.playing = true;
  pc::AudioOut* out = device == device_none ? nullptr : impl_->machine.audio_out();
  // The output is remembered only if it started, so stop() leaves alone one that never ran.
  if (out != nullptr && out->start(rate, &pb.mixer)) pb.out = out;
  // With no output the tune still counts as playing, silently, as on a PC
  // whose speaker is unplugged.
  return status::ok;
}

void MiniMod::stop() {
  impl_->playback->stop();
}

// The tune repeats without end, so this stays true until stop().
bool MiniMod::playing() const {
  return impl_->playback->playing;
}

}  // namespace sound
