// The counter file's count and text, the same on every system.
#include "platform/counter_file_common.h"

#include <charconv>

namespace platform {

NextCount count_after(std::string_view stored, int max) {
  int last = 0;
  std::from_chars(stored.data(), stored.data() + stored.size(), last);
  NextCount next;
  next.value = last >= 0 && last < max ? last + 1 : 1;
  next.text = std::to_string(next.value) + "\n";
  return next;
}

}  // namespace platform
