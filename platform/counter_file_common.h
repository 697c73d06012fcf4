// What both backends' counter_file.cpp share: the count that follows the
// file's text, and the text that holds it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// How many of the file's first bytes hold the count.
inline constexpr std::size_t count_bytes = 15;

struct NextCount {
  int value = 1;
  std::string text;  // what the file holds after
};

// The count after the one `stored` (the file's first bytes) holds: 1 when
// it holds none, a negative one or `max` or more.
NextCount count_after(std::string_view stored, int max);

}  // namespace platform
