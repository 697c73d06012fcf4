/*
 * Feeds the bytes terminals send for keys into a KeyDecoder and compares the keystrokes that come
 * out. Most tests go through a helper that gives one fresh decoder the whole input in a single
 * read and then lets the Esc timeout pass. The tests of the timeout and of split reads drive a
 * decoder directly, since there the clock and the read boundaries are what is checked. Time is
 * passed in as plain millisecond numbers, so nothing sleeps.
 */
#include "hosts/ansi/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/scancodes.h"

namespace hosts::ansi {
namespace {

namespace sc = pc::scan;

// An `ascii` of 0 stands for a key that types no character, such as F1 or Alt+D; a `scan` of 0 for
// a character that comes without a key, such as é.
Keystroke key(std::uint8_t scan, std::uint8_t ascii) {
  return {Keystroke::Kind::key, scan, ascii, false};
}
// Differs from key() in the last member, so an arrow decoded without that flag fails the
// comparison.
Keystroke grey(std::uint8_t scan) {
  return {Keystroke::Kind::key, scan, 0, true};
}

// The tick falls exactly on the timeout, so an Esc still held back at the end of `bytes` comes out
// too.
std::vector<Keystroke> decode(std::string_view bytes, DecoderOptions options = {}) {
  KeyDecoder d(options);
  std::vector<Keystroke> out;
  d.feed(bytes, 1000, out);
  d.tick(1000 + options.esc_timeout_ms, out);
  return out;
}

// `bytes` must decode to exactly one keystroke; `name` identifies the row when it fails.
struct Case {
  const char* name;
  std::string bytes;
  Keystroke expected;
};

TEST(TerminalKeyDecoder, EachKeyInEachTerminalsForm) {
  // In the kitty rows the number after the first semicolon is 1 plus the modifier bits (shift 1,
  // alt 2, ctrl 4): "97;2;65" is the key 'a' with shift, typing 65, 'A'. The Alt literals are
  // split because a hex escape takes in every hex digit after it, and 'd' is one.
  const Case cases[] = {
      {"up xterm", "\x1b[A", grey(sc::up)},
      {"up application cursor", "\x1bOA", grey(sc::up)},
      {"down", "\x1b[B", grey(sc::down)},
      {"right", "\x1b[C", grey(sc::right)},
      {"left ss3", "\x1bOD", grey(sc::left)},
      {"ctrl+left modifiers dropped", "\x1b[1;5D", grey(sc::left)},
      {"home xterm", "\x1b[H", grey(sc::home)},
      {"home vt220", "\x1b[1~", grey(sc::home)},
      {"home rxvt", "\x1b[7~", grey(sc::home)},
      {"home ss3", "\x1bOH", grey(sc::home)},
      {"end xterm", "\x1b[F", grey(sc::end)},
      {"end vt220", "\x1b[4~", grey(sc::end)},
      {"end rxvt", "\x1b[8~", grey(sc::end)},
      {"delete", "\x1b[3~", grey(sc::del)},
      {"backspace DEL", "\x7f", key(sc::backspace, 8)},
      {"backspace BS", "\x08", key(sc::backspace, 8)},
      {"enter CR", "\r", key(sc::enter, 13)},
      {"enter LF", "\n", key(sc::enter, 13)},
      {"alt+d meta",
       "\x1b"
       "d",
       key(sc::letter('d'), 0)},
      {"alt+D meta",
       "\x1b"
       "D",
       key(sc::letter('d'), 0)},
      {"kp minus application keypad", "\x1bOm", key(sc::kp_minus, '-')},
      {"kp plus application keypad", "\x1bOk", key(sc::kp_plus, '+')},
      {"kp plus vt220 comma key", "\x1bOl", key(sc::kp_plus, '+')},
      {"kp minus kitty", "\x1b[57412u", key(sc::kp_minus, '-')},
      {"kp plus kitty", "\x1b[57413u", key(sc::kp_plus, '+')},
      {"esc kitty", "\x1b[27u", key(sc::esc, 27)},
      {"alt+d kitty", "\x1b[100;3u", key(sc::letter('d'), 0)},
      // Every key as an escape code, with the text it types.
      {"letter kitty", "\x1b[97u", key(sc::letter('a'), 'a')},
      {"shifted letter kitty with text", "\x1b[97;2;65u", key(sc::letter('a'), 'A')},
      {"shifted letter kitty without text", "\x1b[97;2u", key(sc::letter('a'), 'A')},
      {"shifted digit kitty with text", "\x1b[49;2;33u", key(sc::digit(1), '!')},
      {"shifted digit kitty, shifted key only", "\x1b[49:33;2u", key(sc::digit(1), '!')},
      {"enter kitty", "\x1b[13u", key(sc::enter, 13)},
      {"backspace kitty", "\x1b[127u", key(sc::backspace, 8)},
      {"shift+tab kitty", "\x1b[9;2u", key(sc::tab, 0)},
      {"kp 5 kitty", "\x1b[57404u", key(sc::kp_5, '5')},
      {"kp minus kitty with text", "\x1b[57412;1;45u", key(sc::kp_minus, '-')},
      {"f1 ss3", "\x1bOP", key(sc::function_key(1), 0)},
      {"f1 vt220", "\x1b[11~", key(sc::function_key(1), 0)},
      {"f2 kitty", "\x1b[Q", key(sc::function_key(2), 0)},
      {"minus", "-", key(sc::minus, '-')},
      {"plus", "+", key(sc::equals, '+')},
      {"shifted letter", "M", key(sc::letter('m'), 'M')},
      {"space", " ", key(sc::space, ' ')},
      {"utf-8 graphics to cp437", "\xe2\x96\x91", key(0, 0xB0)},  // ░
      {"utf-8 latin to cp437", "\xc3\xa9", key(0, 0x82)},         // é
  };
  for (const Case& c : cases) {
    const auto got = decode(c.bytes);
    // Stops here on a wrong count, as got[0] would not exist for an empty result.
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0], c.expected) << c.name;
  }
}

// Where every key comes as an escape code, modifier keys alone come too:
// none is a key for the program; Ctrl+C is Ctrl+Break.
TEST(TerminalKeyDecoder, KittyModifierKeysAloneAreNoKeys) {
  // Left Shift, then left Ctrl with its own modifier set, then Caps Lock.
  EXPECT_TRUE(decode("\x1b[57441u\x1b[57442;5u\x1b[57358u").empty());
  const auto got = decode("\x1b[99;5u");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, Keystroke::Kind::ctrl_break);
}

TEST(TerminalKeyDecoder, LinuxConsoleKeypadMinusOnlyThere) {
  DecoderOptions linux_console;
  linux_console.linux_console = true;
  // The same three bytes mean two different keys, so only the option can tell them apart.
  EXPECT_EQ(decode("\x1bOS", linux_console), std::vector<Keystroke>{key(sc::kp_minus, '-')});
  EXPECT_EQ(decode("\x1bOS"), std::vector<Keystroke>{key(sc::function_key(4), 0)});  // F4 elsewhere
}

TEST(TerminalKeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder d;
  std::vector<Keystroke> out;
  d.feed("\x1b", 1000, out);
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(d.deadline_ms().has_value());
  // The default timeout is 50 ms and its end is inclusive: fed at 1000, the Esc is still held at
  // 1049 and comes at 1050.
  d.tick(1049, out);
  EXPECT_TRUE(out.empty());
  d.tick(1050, out);
  EXPECT_EQ(out, std::vector<Keystroke>{key(sc::esc, 27)});
  EXPECT_FALSE(d.deadline_ms().has_value());
}

TEST(TerminalKeyDecoder, SequencesSplitAcrossReads) {
  KeyDecoder d;
  std::vector<Keystroke> out;
  d.feed("\x1b", 1000, out);
  // Each read comes 10 ms after the last, well inside the timeout, so the held Esc is not given
  // out as a key.
  d.feed("[", 1010, out);
  d.feed("3", 1020, out);
  EXPECT_TRUE(out.empty());
  // One read both ends the Delete sequence and brings the next key; neither may be lost.
  d.feed("~a", 1030, out);
  EXPECT_EQ(out, (std::vector<Keystroke>{grey(sc::del), key(sc::letter('a'), 'a')}));
  out.clear();
  d.feed("\xe2\x96", 1040, out);  // half a UTF-8 character
  EXPECT_TRUE(out.empty());
  d.feed("\x88", 1041, out);
  EXPECT_EQ(out, std::vector<Keystroke>{key(0, 0xDB)});  // █
}

TEST(TerminalKeyDecoder, EscThenKeyInOneReadIsAlt_TwoEscsAreTwoKeys) {
  // The second Esc must not turn the first into an Alt prefix, as a letter in its place would.
  EXPECT_EQ(decode("\x1b\x1b"), (std::vector<Keystroke>{key(sc::esc, 27), key(sc::esc, 27)}));
}

TEST(TerminalKeyDecoder, CtrlCIsBreakInBothForms) {
  for (std::string bytes : {std::string("\x03"), std::string("\x1b[99;5u")}) {
    const auto got = decode(bytes);
    ASSERT_EQ(got.size(), 1u);
    // Only the kind is compared; the scan code and character of a break are left open.
    EXPECT_EQ(got[0].kind, Keystroke::Kind::ctrl_break);
  }
}

TEST(TerminalKeyDecoder, TerminalRepliesAreNotKeys) {
  // Ends in 'u' like a kitty key; the '?' marks it as a reply.
  EXPECT_TRUE(decode("\x1b[?1u").empty());      // kitty flags reply
  EXPECT_TRUE(decode("\x1b[?62;22c").empty());  // device attributes
}

TEST(TerminalKeyDecoder, MalformedUtf8TypesNothingAndSparesTheNextKey) {
  EXPECT_TRUE(decode("\xC1\x81").empty());      // an overlong 'A'
  EXPECT_TRUE(decode("\xED\xA0\x80").empty());  // a surrogate
  // 0xC3 announces a two-byte character, but 'a' cannot continue one: the lead byte is dropped and
  // the 'a' still counts as a key.
  EXPECT_EQ(decode("\xC3"
                   "a"),
            std::vector<Keystroke>{key(sc::letter('a'), 'a')});
  EXPECT_EQ(decode("\x80\xC3\xA9"), std::vector<Keystroke>{key(0, 0x82)});  // é after a stray byte
}

TEST(TerminalKeyDecoder, Cp437InputBytesPassThrough) {
  DecoderOptions cp437;
  cp437.utf8 = false;
  // As UTF-8 this byte would be a stray continuation byte and type nothing.
  EXPECT_EQ(decode("\xb0", cp437), std::vector<Keystroke>{key(0, 0xB0)});
}

}  // namespace
}  // namespace hosts::ansi
