// The device table, what this port offers, and which keys choose a device.
#include "sound/devices.h"

#include <gtest/gtest.h>

#include "pc/cp437.h"

namespace sound {
namespace {

// The letters of the offered devices, in the order listed.
std::string letters(const std::string& list) {
  // Each device line opens with its letter, so the first byte of every line is collected: a list
  // of the lines "a. ..." and "p. ..." gives "ap".
  std::string out;
  for (std::size_t at = 0; at < list.size();) {
    out += list[at];
    std::size_t eol = list.find("\r\n", at);
    if (eol == std::string::npos) break;
    at = eol + 2;
    // The prompt text has no letter of its own to give, so the walk has to end at the blank line
    // before it.
    if (at < list.size() && list[at] == '\n') break;  // the LF, CR before the prompt
  }
  return out;
}

TEST(Devices, EveryNameHas21Characters) {
  for (Variant v : {Variant::member, Variant::board})
    for (int n = 0; n < device_count; ++n)
      EXPECT_EQ(device_name(v, n, Hardware{}).size(), 21u) << "device " << n;
}

// The names as the user reads them, in Unicode; "?" of the Sound Blaster is
// the port digit.
TEST(Devices, NamesReadAsListed) {
  // Compared as UTF-8 because the names hold CP437 box and block characters; there one character
  // may take several bytes, so the length of 21 is checked on the raw names instead.
  const char* const member_names[device_count] = {
      "█■PC shiz Speaker  ■█", "█■D∙A cnvt L1      ■█",   " D∙A cnvt L2         ",
      "D/A converter on LPT3", "D/A on 1&2   (Stereo)",   "D/A on 1&2     (Mono)",
      "Reserved             ", "█>SB BEST Choice·240█",   "Mono D/A User Defined",
      "Stereo D/A User Def  ", "\"Stereo-on-1\"  (LPT?)", "█■Dis Snd Src ·L1· ■█",
      "Disney Snd Src (LPT2)", "Disney Snd Src (LPT3)",   "Quad-on-one    (LPT?)",
      "█■Forget the sound!■█"};
  // The digit '4' is what makes device 7 read 240 in the table above.
  const Hardware hw{true, '4'};
  for (int n = 0; n < device_count; ++n)
    EXPECT_EQ(pc::cp437::to_utf8(device_name(Variant::member, n, hw)), member_names[n]) << n;
  EXPECT_EQ(pc::cp437::to_utf8(device_name(Variant::board, 10, hw)), "█■Stereo∙ON∙1  LPT?■█");
}

TEST(Devices, OnlyDeviceTenDiffersBetweenThePrograms) {
  for (int n = 0; n < device_count; ++n) {
    // Both names are made with the same default Hardware, so a difference can come from the
    // variant alone.
    const bool same = device_name(Variant::member, n, {}) == device_name(Variant::board, n, {});
    EXPECT_EQ(same, n != 10) << "device " << n;
  }
  EXPECT_EQ(device_name(Variant::member, 10, {}), "\"Stereo-on-1\"  (LPT?)");
}

TEST(Devices, ListsOfferedDevicesWithTheirTableLetters) {
  struct Case {
    Hardware hw;
    std::string letters;
  };
  // A letter is the device's place in the whole table, not in the shortened list: device 7 is h
  // and device 15 is p, whatever is left out between them.
  const Case cases[] = {
      {{false, '2'}, "ap"},  // no sound output: the speaker and no sound
      {{true, '2'}, "ahp"},  // with an output the Sound Blaster is h, no sound stays p
  };
  for (const Case& c : cases) {
    const std::string list = device_list_text(Variant::member, c.hw);
    EXPECT_EQ(letters(list), c.letters);
    EXPECT_TRUE(list.ends_with("\r\n\n\rSelect an output device : ")) << list;
  }
  const std::string with_sb = device_list_text(Variant::board, {true, '4'});
  // The literal is split after \xFA because a hex escape takes in every hex digit that follows,
  // and "240" would become part of it. The same goes for \xFE before the F of "Forget".
  EXPECT_NE(with_sb.find("h.    \xDB>SB BEST Choice\xFA"
                         "240\xDB\r\n"),
            std::string::npos);
  // The p line has to follow the h line directly: 6 characters of letter and blanks, 21 of name
  // and 2 of line end make 29. The 2 steps over the line end found in front of "h.".
  EXPECT_EQ(with_sb.find("p.    \xDB\xFE"
                         "Forget the sound!\xFE\xDB\r\n"),
            with_sb.find("\r\nh.") + 2 + 29);
}

TEST(Devices, BlasterPortDigit) {
  struct Case {
    const char* blaster;
    std::optional<char> digit;
  };
  // A digit comes from an A field of the form 2x0, in either case and at any place in the string.
  // A280 has a digit that is not taken, A2200 is too long and A330 does not begin with 2.
  const Case cases[] = {
      {"A220 I5 D1 T4", '2'},    {"A240 I7 D1 H5 P330 T6", '4'},
      {"I5 D1 A260", '6'},       {"a210", '1'},
      {"A280 I5", std::nullopt}, {"A2200", std::nullopt},
      {"A330", std::nullopt},    {"", std::nullopt},
      {"I5 D1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(blaster_port_digit(c.blaster), c.digit) << c.blaster;
}

TEST(Devices, KeysChooseOnlyOfferedDevices) {
  const Hardware with_sb{true, '2'}, without{false, '2'};
  EXPECT_EQ(device_for_key('a', without), device_pc_speaker);
  EXPECT_EQ(device_for_key('p', without), device_none);
  EXPECT_EQ(device_for_key('h', with_sb), device_sound_blaster);
  // Without an output even h is refused; b, k and o are in the table but not offered, and q and z
  // lie past its last letter, p.
  for (std::uint8_t k : {'h', 'b', 'k', 'o', 'q', 'z'})
    EXPECT_EQ(device_for_key(k, without), std::nullopt) << k;
  // The loop variable is a std::uint8_t, so '\xE0' arrives as 224 even where char is signed;
  // int{k} prints the number, as several of these keys have no visible character.
  for (std::uint8_t k : {'A', 'H', 'P', '0', '1', '7', '\x1b', '\r', ' ', '\0', '\xE0'})
    EXPECT_EQ(device_for_key(k, with_sb), std::nullopt) << int{k};
}

}  // namespace
}  // namespace sound
