// The short string of the period's Pascal run-time: a length byte and up to
// 255 CP437 characters, with a declared capacity that assignment cuts to.
// Positions are 1-based as the programs count them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class ShortString {
 public:
  explicit ShortString(int capacity = 255) : capacity_(std::clamp(capacity, 0, 255)) {}
  ShortString(int capacity, std::string_view cp437) : ShortString(capacity) { assign(cp437); }

  int capacity() const { return capacity_; }
  int length() const { return length_; }
  bool empty() const { return length_ == 0; }

  // Assignment cuts to the capacity.
  void assign(std::string_view cp437) {
    length_ = static_cast<int>(std::min<std::size_t>(cp437.size(), capacity_));
    std::copy_n(cp437.begin(), length_, chars_.begin());
  }
  ShortString& operator=(std::string_view cp437) {
    assign(cp437);
    return *this;
  }
  void clear() { length_ = 0; }

  // Concatenation; what does not fit is cut.
  void append(std::string_view cp437) {
    int n = static_cast<int>(std::min<std::size_t>(cp437.size(), capacity_ - length_));
    std::copy_n(cp437.begin(), n, chars_.begin() + length_);
    length_ += n;
  }
  void append(char c) { append(std::string_view(&c, 1)); }

  // Character at 1-based position pos (1..length).
  std::uint8_t at(int pos) const { return chars_[pos - 1]; }
  void set(int pos, std::uint8_t c) { chars_[pos - 1] = c; }

  // Deletes count characters from 1-based pos, as the run-time's Delete does:
  // nothing when pos is outside 1..length; count is cut at the end.
  void erase(int pos, int count = 1) {
    if (pos < 1 || pos > length_ || count <= 0) return;
    count = std::min(count, length_ - pos + 1);
    std::copy(chars_.begin() + pos - 1 + count, chars_.begin() + length_, chars_.begin() + pos - 1);
    length_ -= count;
  }

  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(chars_.data()), length_);
  }
  std::string str() const { return std::string(view()); }

  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }

 private:
  int capacity_;
  int length_ = 0;
  std::array<std::uint8_t, 255> chars_{};
};

}  // namespace pc
