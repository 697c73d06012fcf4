// The CP437 table against the system's own IBM437 converter (iconv, or
// Windows' code page 437), and the UTF-8 helpers.
#include "pc/cp437.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cstring>
#include <string>

namespace {

namespace cp437 = pc::cp437;

#ifdef _WIN32
// One byte through Windows' code page 437 to UTF-16; 0 when it fails.
char32_t system_ibm437(std::uint8_t code) {
  const char in[1] = {static_cast<char>(code)};
  wchar_t out[2] = {};
  if (MultiByteToWideChar(437, MB_ERR_INVALID_CHARS, in, 1, out, 2) != 1) return 0;
  return static_cast<char32_t>(out[0]);
}
#else
// One byte through iconv(3) from IBM437 to UTF-32 (host order); 0 when it fails.
char32_t system_ibm437(std::uint8_t code) {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(code)};
  unsigned char out[8] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  std::size_t inleft = 1, outleft = sizeof out;
  const std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || sizeof out - outleft != 4) return 0;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                               static_cast<unsigned>(out[3]) << 24);
}
#endif

TEST(Cp437, AgreesWithTheSystemsConverterForEveryPrintableCode) {
  ASSERT_NE(system_ibm437('A'), 0u) << "the system has no IBM437 converter";
  for (int code = 0x20; code <= 0xFE; ++code) {
    if (code == 0x7F) continue;
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(static_cast<std::uint32_t>(cp437::to_unicode(c)),
              static_cast<std::uint32_t>(system_ibm437(c)))
        << "code 0x" << std::hex << code;
  }
}

TEST(Cp437, ControlCodesShowTheirFontPictures) {
  // 31 characters, one for each code from 1 to 31 in order.
  const std::string want =
      "\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
      "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2"
      "\u25BC";
  std::string codes;
  // Starts at 1 because code 0 has no picture: it stays U+0000 and is checked by itself below.
  for (int c = 1; c < 0x20; ++c) codes += static_cast<char>(c);
  EXPECT_EQ(cp437::to_utf8(codes), want);
  EXPECT_EQ(cp437::to_unicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437::to_unicode(0x00), U'\0');
  EXPECT_EQ(cp437::to_unicode(0xFF), U'\u00A0');
}

TEST(Cp437, EveryCodeRoundTripsAndControlCodePointsMapBack) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    // from_unicode gives an optional, and an empty one never equals a value, so a code whose
    // character is not found fails here too.
    EXPECT_EQ(cp437::from_unicode(cp437::to_unicode(c)), c) << code;
  }
  // Control code points are a second way in: U+0001 and its picture U+263A both give code 1,
  // though to_unicode gives only the picture.
  for (char32_t cp = 0; cp < 0x20; ++cp)
    EXPECT_EQ(cp437::from_unicode(cp), static_cast<std::uint8_t>(cp));
  EXPECT_EQ(cp437::from_unicode(0x7F), 0x7F);
  EXPECT_EQ(cp437::from_unicode(U'\u2500'), 0xC4);
  for (char32_t cp : {U'\u0080', U'\u00C0', U'\u4E00', U'\U0001F600', char32_t{0x2FFFF}})
    EXPECT_FALSE(cp437::from_unicode(cp).has_value()) << static_cast<std::uint32_t>(cp);
}

TEST(Cp437, Utf8ConversionsWithFallbackAndMalformedInput) {
  EXPECT_EQ(cp437::to_utf8("\xC9\xCD\xBB Caf\x82"), "\u2554\u2550\u2557 Caf\u00E9");
  EXPECT_EQ(cp437::from_utf8("\u2554\u2550\u2557 Caf\u00E9"), "\xC9\xCD\xBB Caf\x82");
  // One replacement stands for a whole code point, not for each byte: U+4E00 is three bytes and
  // U+1F600 four, yet each becomes a single '?'.
  EXPECT_EQ(cp437::from_utf8("a\u4E00b\U0001F600c"), "a?b?c");
  EXPECT_EQ(cp437::from_utf8("x\u00C0", '_'), "x_");
  EXPECT_EQ(cp437::from_utf8(""), "");
  // Malformed input fails the whole conversion, where a well-formed character outside CP437 is
  // merely replaced. The good 'a' before a truncated form does not save it.
  const std::string_view malformed[] = {
      "\x80",              // lone continuation byte
      "\xC3",              // truncated
      "a\xE2\x94",         // truncated three-byte form
      "\xC0\x80",          // overlong NUL
      "\xE0\x80\xAF",      // overlong '/'
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",              // never valid
      "\xC3\x28",          // bad continuation
  };
  for (std::string_view m : malformed)
    EXPECT_FALSE(cp437::from_utf8(m).has_value()) << testing::PrintToString(std::string(m));
}

TEST(Cp437, AMalformedSequenceLeavesTheByteThatDoesNotBelong) {
  struct Case {
    std::string_view bytes;
    std::size_t end;  // where decoding stops
  };
  const Case cases[] = {
      {"\x80x", 1},             // a stray continuation byte alone
      {"\xE2\x94x", 2},         // cut short: 'x' starts the next character
      {"\xE2\xE2\x94\x80", 1},  // cut short by the next sequence's lead
      {"\xC0\x80x", 2},         // overlong: the whole form
      {"\xE2\x94", 2},          // truncated at the end
  };
  for (const Case& c : cases) {
    std::size_t i = 0;
    EXPECT_FALSE(cp437::decode_utf8(c.bytes, i).has_value());
    EXPECT_EQ(i, c.end) << testing::PrintToString(std::string(c.bytes));
  }
  for (auto [lead, n] : {std::pair{0x41, 1}, {0xC3, 2}, {0xE2, 3}, {0xF0, 4}, {0x80, 0}, {0xF8, 0}})
    EXPECT_EQ(cp437::utf8_length(static_cast<std::uint8_t>(lead)), n) << lead;
}

}  // namespace
