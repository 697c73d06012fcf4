/*
 * Turns the device table into the printed menu, and a pressed key back into a device number. Both
 * directions ask device_offered() about the same Hardware, so a letter is accepted exactly when
 * its line is in the menu. Letters follow the table index and not the line printed, so without a
 * Sound Blaster the menu has just a and p.
 */
#include "sound/devices.h"

namespace sound {
namespace {

// CP437: DB full block, FE small square, F9 bullet operator, FA middle dot.
constexpr std::array<std::string_view, device_count> names = {
    "\xDB\xFEPC shiz Speaker  \xFE\xDB",
    "\xDB\xFE"
    "D\xF9"
    "A cnvt L1      \xFE\xDB",
    " D\xF9"
    "A cnvt L2         ",
    "D/A converter on LPT3",
    "D/A on 1&2   (Stereo)",
    "D/A on 1&2     (Mono)",
    "Reserved             ",
    "\xDB>SB BEST Choice\xFA"
    "2?0\xDB",
    "Mono D/A User Defined",
    "Stereo D/A User Def  ",
    "\"Stereo-on-1\"  (LPT?)",
    "\xDB\xFE"
    "Dis Snd Src \xFAL1\xFA \xFE\xDB",
    "Disney Snd Src (LPT2)",
    "Disney Snd Src (LPT3)",
    "Quad-on-one    (LPT?)",
    "\xDB\xFE"
    "Forget the sound!\xFE\xDB",
};
// The literal is split after the F9 escape because a hex escape takes in every hex digit that
// follows, so the 1 would become part of it.
constexpr std::string_view board_stereo_on_1 =
    "\xDB\xFEStereo\xF9ON\xF9"
    "1  LPT?\xFE\xDB";

}  // namespace

// The first field starting with A decides: "A240 I5" gives '4', while "A300 A220" gives nothing
// because the search ends at the bad field.
std::optional<char> blaster_port_digit(std::string_view blaster) {
  std::size_t i = 0;
  while (i < blaster.size()) {
    while (i < blaster.size() && blaster[i] == ' ') ++i;
    std::size_t end = blaster.find(' ', i);
    if (end == std::string_view::npos) end = blaster.size();
    std::string_view field = blaster.substr(i, end - i);
    // Trailing spaces leave an empty field, so that is tested before field[0].
    if (!field.empty() && (field[0] == 'A' || field[0] == 'a')) {
      if (field.size() == 4 && field[1] == '2' && field[2] >= '1' && field[2] <= '6' &&
          field[3] == '0')
        return field[2];
      return std::nullopt;
    }
    i = end;
  }
  return std::nullopt;
}

std::string device_name(Variant variant, int n, const Hardware& hw) {
  if (n == 10 && variant == Variant::board) return std::string(board_stereo_on_1);
  // at() throws for an index outside 0..15.
  std::string name(names.at(static_cast<std::size_t>(n)));
  // Index 18 is the question mark in "2?0" of entry 7; rewording that name moves it.
  if (n == device_sound_blaster) name[18] = hw.blaster_port_digit;
  return name;
}

bool device_offered(int n, const Hardware& hw) {
  if (n == device_pc_speaker || n == table_no_sound) return true;
  if (n == device_sound_blaster) return hw.sound_blaster;
  return false;  // no printer ports in this port, and 6, 8, 9, 14 are never offered
}

std::string device_list_text(Variant variant, const Hardware& hw) {
  std::string text;
  for (int n = 0; n < device_count; ++n) {
    if (!device_offered(n, hw)) continue;
    text += static_cast<char>('a' + n);
    text += ".    ";
    text += device_name(variant, n, hw);
    text += "\r\n";
  }
  text += "\n\rSelect an output device : ";
  return text;
}

std::optional<std::uint16_t> device_for_key(std::uint8_t key, const Hardware& hw) {
  if (key < 'a' || key >= 'a' + device_count) return std::nullopt;
  int n = key - 'a';
  if (!device_offered(n, hw)) return std::nullopt;
  // The no-sound slot is 15 in the table but 255 to callers: 'p' gives 255, 'h' gives 7.
  return n == table_no_sound ? device_none : static_cast<std::uint16_t>(n);
}

}  // namespace sound
