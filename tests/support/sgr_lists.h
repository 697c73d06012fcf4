// The parameters of every SGR sequence (CSI ... m) in terminal output, one
// list each, for tests that check which colour codes a host sends.
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace testkit {

inline std::vector<std::vector<int>> sgr_lists(const std::string& out) {
  std::vector<std::vector<int>> lists;
  for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 1)) {
    std::size_t j = i + 2;
    while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';'))
      ++j;
    if (j >= out.size() || out[j] != 'm') continue;
    std::vector<int>& list = lists.emplace_back();
    int v = 0;
    for (std::size_t k = i + 2; k <= j; ++k) {
      if (out[k] == ';' || out[k] == 'm') {
        list.push_back(v);
        v = 0;
      } else {
        v = v * 10 + (out[k] - '0');
      }
    }
  }
  return lists;
}

}  // namespace testkit
