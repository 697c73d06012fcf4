// libFuzzer target: the player (and introkit's check) over block files.
//
// An input of a whole block file's size or more is a block file.  A shorter
// input is laid over the built-in show's block from data area offset 0x8600
// on, where the parameters lie (cycle tables, closing text, dissolve
// orders, effects, slide steps, glyph table, speed, scroll text, end screen
// size, band tables), so that short inputs reach every path of the player.
// The show runs on the headless machine with the virtual clock and ends by a
// scripted Esc; nothing may crash, hang or touch memory outside the block.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "check.h"
#include "hosts/headless.h"
#include "intro/block.h"
#include "intro/player.h"
#include "pc/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto block = std::make_unique<intro::Block>();
  if (size >= intro::image::end) {
    intro::load_image(*block, data, size);
  } else {
    *block = intro::default_block();
    std::vector<std::uint8_t> img = intro::save_image(*block);
    std::size_t at = intro::image::data_base + 0x8600;
    for (std::size_t i = 0; i < size && at + i < img.size(); ++i) img[at + i] = data[i];
    intro::load_image(*block, img.data(), img.size());
  }
  (void)introkit::check_block(*block);

  hosts::HeadlessHost host;
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  machine.set_key_script(pc::parse_key_script("<wait:300> <Esc>"));
  try {
    intro::play(machine, *block);
  } catch (const pc::ProgramExit&) {
  }
  return 0;
}
