// Shared helpers of the art tests.
#pragma once

#include <string>

#include "art/screen_source.h"
#include "art/settings.h"
#include "pc/text_page.h"

namespace art_test {

inline std::string data_path(const std::string& name) {
  return std::string(BBS_TEST_DATA) + "/" + name;
}

inline std::uint8_t ch(const pc::TextScreen& s, int column, int row) {
  return pc::ConstTextPage(s).char_at(column, row);
}
inline std::uint8_t at(const pc::TextScreen& s, int column, int row) {
  return pc::ConstTextPage(s).attr_at(column, row);
}

// A source of the given rows of chars and attrs (the rest empty), with extra lines after.
inline std::string screen_text(const std::string& chars_row1, const std::string& attrs_row1,
                               const std::string& tail = "",
                               const std::string& head = "screen t\n") {
  std::string s = head + "chars\n" + chars_row1 + "\n";
  for (int i = 1; i < 25; ++i) s += "\n";
  s += "attrs\n" + attrs_row1 + "\n";
  for (int i = 1; i < 25; ++i) s += "\n";
  return s + tail;
}

}  // namespace art_test
