// Key-script parsing: what each item gives, and exact error places.
#include "pc/keyscript.h"

#include <gtest/gtest.h>

namespace {

using pc::ScriptKey;
using Kind = ScriptKey::Kind;
namespace sc = pc::scan;

TEST(KeyScript, ItemsGiveTheirKeys) {
  // With the C++ escapes undone, the quoted item holds A, a backslash, a double quote and é. The
  // comment runs to the line end, so the unknown <Bogus> in it raises no error.
  auto keys = pc::parse_key_script(
      "\"A\\\\\\\"é\" # a comment <Bogus>\n"
      "<wait:5><wait:0x7> <enter> <Up> <Alt-D> <KP-> <char:219> <scan:0xE0> <Ctrl-Break> <wait:3>");
  struct Want {
    Kind kind;
    int scan, ascii;
    bool extended;
    std::uint32_t wait_ms;
  };
  // Waits add up on the key that follows: 5 and 0x7 make the 12 ms of <enter>. The last wait has
  // no key after it, so it becomes a pause entry of its own. Characters without a key, é and 219,
  // carry scan code 0.
  std::vector<Want> want = {
      {Kind::typed, sc::letter('a'), 'A', false, 0},
      {Kind::typed, sc::backslash, '\\', false, 0},
      {Kind::typed, sc::apostrophe, '"', false, 0},
      {Kind::typed, 0, 0x82, false, 0},
      {Kind::typed, sc::enter, 13, false, 12},
      {Kind::typed, sc::up, 0, true, 0},
      {Kind::typed, sc::letter('d'), 0, false, 0},
      {Kind::typed, sc::kp_minus, '-', false, 0},
      {Kind::typed, 0, 219, false, 0},
      {Kind::raw_scan, sc::extended_prefix, 0, false, 0},
      {Kind::ctrl_break, 0, 0, false, 0},
      {Kind::pause, 0, 0, false, 3},
  };
  // Fatal on a mismatch, because the loop below indexes keys by the size of want.
  ASSERT_EQ(keys.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(keys[i].kind, want[i].kind) << i;
    EXPECT_EQ(keys[i].scan, want[i].scan) << i;
    EXPECT_EQ(keys[i].ascii, want[i].ascii) << i;
    EXPECT_EQ(keys[i].extended, want[i].extended) << i;
    EXPECT_EQ(keys[i].wait_ms, want[i].wait_ms) << i;
  }
}

TEST(KeyScript, ErrorsNameLineColumnAndToken) {
  struct Case {
    const char* text;
    int line, column;
    const char* token;
  };
  // Columns count characters, not bytes: the two-byte é takes one column, which puts <Bogus> at
  // 15, not 16. An unclosed string is reported at its opening quote, a bad character inside a
  // string at its own place. 4294967296 is 2^32, one more than a 32-bit wait can hold.
  const Case cases[] = {
      {"<Foo>", 1, 1, "<Foo>"},
      {"  abc <Enter>", 1, 3, "abc"},
      {"<Enter>\n\n  \"abc", 3, 3, "\"abc"},
      {"\"ab\ncd\"", 1, 1, "\"ab"},
      {"\"a\\qb\"", 1, 3, "\\q"},
      {"\"tab\there\"", 1, 5, "\t"},
      {"\"€\"", 1, 2, "€"},
      {"\"\xC3\"", 1, 2, "\xC3"},
      {"# comment\n  \"é\" <Enter> <Bogus>", 2, 15, "<Bogus>"},
      {"<wait:x>", 1, 1, "<wait:x>"},
      {"<wait:-1>", 1, 1, "<wait:-1>"},
      {"<wait:4294967296>", 1, 1, "<wait:4294967296>"},
      {"<char:256>", 1, 1, "<char:256>"},
      {"<char:0>", 1, 1, "<char:0>"},
      {"<scan:0x100>", 1, 1, "<scan:0x100>"},
      {"<wait:100 <Enter>", 1, 1, "<wait:100"},
      {"<Enter><Esc>x", 1, 13, "x"},
  };
  for (const Case& c : cases) {
    try {
      pc::parse_key_script(c.text, "keys.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const pc::KeyScriptError& e) {
      EXPECT_EQ(e.file, "keys.txt") << c.text;
      EXPECT_EQ(e.line, c.line) << c.text;
      EXPECT_EQ(e.column, c.column) << c.text;
      EXPECT_EQ(e.token, c.token) << c.text;
      std::string where =
          "keys.txt:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
      // rfind from position 0 can match only at the very start, so this is a prefix test. The
      // wording after the place is left open.
      EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
    }
  }
}

// The message shows a token safely: control bytes escaped, a long one cut.
TEST(KeyScript, ErrorMessagesShowTokensSafely) {
  // The message is made for display, while the token field keeps the raw text. Of the
  // 102-character token the message shows the first 40, '<' and 39 x, and then "...".
  struct Case {
    std::string text, token, message;
  } cases[] = {
      // The byte-order mark is skipped: the bad key is at column 9.
      {"\xEF\xBB\xBF<Enter> <Bogus\x1b[2J\x07>", "<Bogus\x1b[2J\x07>",
       "k:1:9: unknown key: '<Bogus\\x1b[2J\\x07>'"},
      {"<" + std::string(100, 'x') + ">", "<" + std::string(100, 'x') + ">",
       "k:1:1: unknown key: '<" + std::string(39, 'x') + "...'"},
  };
  for (const Case& c : cases) {
    try {
      pc::parse_key_script(c.text, "k");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const pc::KeyScriptError& e) {
      EXPECT_EQ(e.what(), c.message);
      // The token must come back whole, with its control bytes unescaped and nothing cut.
      EXPECT_EQ(e.token, c.token);
    }
  }
  // After the byte-order mark the script is as without it.
  EXPECT_EQ(pc::parse_key_script("\xEF\xBB\xBF\"a\"").size(), 1u);
}

}  // namespace
