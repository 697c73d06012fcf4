// Tokens as error messages show them.
#include "pc/quoted.h"

#include <gtest/gtest.h>

namespace {

// The limit of 40 counts the token before escaping: 39 letters and two 0x1B bytes show the first
// as \x1b, then the dots.
TEST(Quoted, ControlBytesAreEscapedAndLongTokensCut) {
  // The C1 literal is split because a hex escape would take the following 2 as another digit; the
  // NUL is appended separately since construction from a literal stops there.
  struct Case {
    std::string token, shown;
  } cases[] = {
      {"plain text", "'plain text'"},
      {"\x1b[31mred\x07", "'\\x1b[31mred\\x07'"},
      {"del\x7f nul" + std::string(1, '\0'), "'del\\x7f nul\\x00'"},
      {"é€😀", "'é€😀'"},  // printable UTF-8 stays
      {"c1 \xC2\x9B"
       "2J",
       "'c1 \\xc2\\x9b2J'"},                                     // C1 CSI
      {"bad \xFF\xC3 \xE2\x82", "'bad \\xff\\xc3 \\xe2\\x82'"},  // no UTF-8
      {"\xC0\xAF", "'\\xc0\\xaf'"},                              // overlong
      {std::string(40, 'a'), "'" + std::string(40, 'a') + "'"},
      {std::string(41, 'a'), "'" + std::string(40, 'a') + "...'"},
      {std::string(39, 'a') + "\x1b\x1b", "'" + std::string(39, 'a') + "\\x1b...'"},
      {std::string(1000000, 'z'), "'" + std::string(40, 'z') + "...'"},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::quoted(c.token), c.shown) << c.shown;
  // The second argument replaces the default single quote.
  EXPECT_EQ(pc::quoted("a\tb", '"'), "\"a\\x09b\"");
}

}  // namespace
