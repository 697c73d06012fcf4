// Helpers for the textfx tests: screen fills, cell checks and a sampler that
// catches the screen and the DAC at given moments of program time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/text_page.h"
#include "pc/types.h"
#include "testkit.h"

namespace fxtest {

// Records the text page and the DAC as they stand at each requested program
// time (in microseconds).
class Sampler : public pc::TimeObserver {
 public:
  struct Sample {
    pc::TextScreen page{};
    pc::Palette dac{};
  };

  Sampler(pc::Machine& machine, std::vector<std::uint64_t> times_us)
      : machine_(machine), times_(std::move(times_us)) {
    machine_.add_time_observer(this);
  }
  ~Sampler() override { machine_.remove_time_observer(this); }

  void time_passing(const pc::Machine& m, std::uint64_t from_us, std::uint64_t to_us) override {
    for (std::uint64_t t : times_) {
      if (t < from_us || t >= to_us || samples_.count(t)) continue;
      Sample& s = samples_[t];
      m.vga().b800().read(0, s.page.data(), s.page.size());
      s.dac = m.vga().dac();
    }
  }

  bool has(std::uint64_t t) const { return samples_.count(t) != 0; }
  const Sample& at(std::uint64_t t) const { return samples_.at(t); }

 private:
  pc::Machine& machine_;
  std::vector<std::uint64_t> times_;
  std::map<std::uint64_t, Sample> samples_;
};

inline std::uint8_t page_char(const pc::TextScreen& p, int column, int row) {
  return pc::ConstTextPage(p).char_at(column, row);
}
inline std::uint8_t page_attr(const pc::TextScreen& p, int column, int row) {
  return pc::ConstTextPage(p).attr_at(column, row);
}

// A screen whose every cell tells its row and column: character 'A' + row - 1
// (or 'a' + ... when `lower`), attribute from the row and a base.
inline pc::TextScreen pattern_screen(bool lower, std::uint8_t attr_base) {
  pc::TextScreen s{};
  const pc::TextPage page(s);
  for (int r = 1; r <= pc::text_rows; ++r)
    for (int c = 1; c <= pc::text_columns; ++c)
      page.put(c, r, static_cast<std::uint8_t>((lower ? 'a' : 'A') + r - 1),
               static_cast<std::uint8_t>(attr_base + r));
  return s;
}

inline bool same_row(const pc::TextScreen& a, int row_a, const pc::TextScreen& b, int row_b) {
  const auto first = pc::ConstTextPage(a).row(row_a), second = pc::ConstTextPage(b).row(row_b);
  return std::equal(first.begin(), first.end(), second.begin());
}

// Characters and attributes of `count` cells from (column, row), as a string
// of characters and a vector of attributes.
inline std::string chars_at(testkit::Pc& pc, int column, int row, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>(pc.char_at(column + i, row));
  return s;
}
inline std::vector<int> attrs_at(testkit::Pc& pc, int column, int row, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(pc.attr_at(column + i, row));
  return v;
}

}  // namespace fxtest
