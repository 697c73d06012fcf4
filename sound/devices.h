// The kit's output devices: the sixteen-entry table, which of them this port
// offers, and the device list as the user sees it.
//
// The table is the kit's own; its entries 1 to 5 and 10 to 14 drive D/A
// converters and sound sources on the printer ports.  This port has no
// parallel-port output, so those are never offered.  The PC speaker and the
// no-sound entry are always offered; the Sound Blaster entry when there is a
// sound output to play on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sound/minimod.h"

namespace sound {

inline constexpr int device_count = 16;
inline constexpr int table_no_sound = 15;  // the table slot whose choice gives device 255

// What init found.
struct Hardware {
  bool sound_blaster = false;
  char blaster_port_digit = '2';  // the middle digit of the port base 2?0
};

// The middle digit of the port in a BLASTER setting ("A220 I5 D1 T4"), when
// its A field names a Sound Blaster base 210 to 260.
std::optional<char> blaster_port_digit(std::string_view blaster);

// The 21-character CP437 name of table entry `n` (0..15).
std::string device_name(Variant variant, int n, const Hardware& hw);

bool device_offered(int n, const Hardware& hw);

// The device list and prompt, exactly as printed through DOS character output.
std::string device_list_text(Variant variant, const Hardware& hw);

// The device number a key chooses, if it is an offered device's letter.
std::optional<std::uint16_t> device_for_key(std::uint8_t key, const Hardware& hw);

}  // namespace sound
