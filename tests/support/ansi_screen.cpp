/*
 * Turns a byte stream into a page of character cells, so that a test can read back what a terminal
 * would show. feed() runs a three-state parser whose state and collected parameters outlive the
 * call, so a sequence may be split between two feeds. Printable bytes go to put() and finished
 * control sequences to csi(); both colour the cells they write with the current attribute().
 * Sequences with no case here are noted in unknown_.
 */
#include "ansi_screen.h"

#include <algorithm>
#include <cstdlib>

#include "pc/text_attr.h"

namespace testkit {

namespace {

// The added ";" closes the last number and an empty field counts as 0: "1;;5" gives {1, 0, 5} and
// "" gives {0}. The result is never empty, so csi() may read n[0] unchecked.
std::vector<int> numbers(const std::string& params) {
  std::vector<int> out;
  std::string cur;
  for (char c : params + ";") {
    if (c == ';') {
      out.push_back(cur.empty() ? 0 : std::atoi(cur.c_str()));
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

}  // namespace

AnsiScreen::AnsiScreen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns) * rows) {}

std::uint8_t AnsiScreen::attribute() const {
  // Blink is bit 7, background bits 4 to 6, bold bit 3, foreground the low three.
  return static_cast<std::uint8_t>((blink_ ? 0x80 : 0) | pc::pc_colour(bg_) << 4 | (bold_ ? 8 : 0) |
                                   pc::pc_colour(fg_));
}

std::string AnsiScreen::row_text(int y) const {
  std::string s;
  for (int x = 0; x < columns_; ++x) s += static_cast<char>(ch(x, y));
  return s;
}

void AnsiScreen::line_feed() {
  if (y_ + 1 < rows_) {
    ++y_;
    return;
  }
  // Rotating by one row brings the top line to the bottom, where it is blanked in the current
  // colours.
  std::rotate(cells_.begin(), cells_.begin() + columns_, cells_.end());
  std::fill(cells_.end() - columns_, cells_.end(), Cell{' ', attribute()});
  ++scrolls_;
}

void AnsiScreen::put(std::uint8_t c) {
  // The wrap waits for the next printable byte, so a full row followed by CR LF moves down one
  // line, not two, and filling the bottom right cell does not scroll.
  if (wrap_pending_) {
    wrap_pending_ = false;
    x_ = 0;
    line_feed();
  }
  cells_[index(x_, y_)] = Cell{c, attribute()};
  if (x_ + 1 < columns_) {
    ++x_;
  } else {
    wrap_pending_ = true;
  }
}

void AnsiScreen::csi(const std::string& params, char f) {
  const bool priv = !params.empty() && params[0] == '?';
  const std::vector<int> n = numbers(priv ? params.substr(1) : params);
  auto arg = [&](std::size_t i, int dflt) { return i < n.size() && n[i] ? n[i] : dflt; };
  // A colour change keeps a wrap pending; other sequences cancel it.
  wrap_pending_ = wrap_pending_ && f == 'm';
  if (priv && (f == 'h' || f == 'l') && n[0] == 25) {
    cursor_shown_ = f == 'h';
    return;
  }
  if (priv) {
    unknown_.push_back("\x1b[" + params + f);
    return;
  }
  switch (f) {
    case 'H':
    case 'f':
      // Positions arrive 1-based, row first; on 80x25, "10;200" lands at y 9, x 79.
      y_ = std::clamp(arg(0, 1), 1, rows_) - 1;
      x_ = std::clamp(arg(1, 1), 1, columns_) - 1;
      break;
    case 'A':
      y_ = std::max(0, y_ - arg(0, 1));
      break;
    case 'B':
      y_ = std::min(rows_ - 1, y_ + arg(0, 1));
      break;
    case 'C':
      x_ = std::min(columns_ - 1, x_ + arg(0, 1));
      break;
    case 'D':
      x_ = std::max(0, x_ - arg(0, 1));
      break;
    case 'J':
      if (arg(0, 0) == 2) {
        std::fill(cells_.begin(), cells_.end(), Cell{' ', attribute()});
      } else {
        unknown_.push_back("\x1b[" + params + f);
      }
      break;
    case 'K':
      for (int x = x_; x < columns_; ++x) cells_[index(x, y_)] = Cell{' ', attribute()};
      break;
    case 'm':
      // Codes apply left to right, and a bare "m" arrives as a single 0, a reset.
      for (int v : n) {
        if (v == 0) {
          fg_ = 7, bg_ = 0, bold_ = false, blink_ = false;
        } else if (v == 1) {
          bold_ = true;
        } else if (v == 5) {
          blink_ = true;
        } else if (v >= 30 && v <= 37) {
          fg_ = v - 30;
        } else if (v >= 40 && v <= 47) {
          bg_ = v - 40;
        } else {
          unknown_.push_back("SGR " + std::to_string(v));
        }
      }
      break;
    default:
      unknown_.push_back("\x1b[" + params + f);
  }
}

void AnsiScreen::feed(std::string_view bytes) {
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::text:
        if (c == 0x1B) {
          state_ = State::esc;
        } else if (c == '\r') {
          x_ = 0;
          wrap_pending_ = false;
        } else if (c == '\n') {
          wrap_pending_ = false;
          line_feed();
        } else if (c == 8) {
          x_ = std::max(0, x_ - 1);
        } else if (c == 7 || c == 0) {
        } else {
          put(c);
        }
        break;
      case State::esc:
        if (c == '[') {
          params_.clear();
          state_ = State::csi;
        } else {
          unknown_.push_back(std::string("\x1b") + static_cast<char>(c));
          state_ = State::text;
        }
        break;
      case State::csi:
        // A byte in this range ends the sequence; digits, ";" and "?" fall below it and are
        // collected.
        if (c >= 0x40 && c <= 0x7E) {
          csi(params_, static_cast<char>(c));
          state_ = State::text;
        } else {
          params_ += static_cast<char>(c);
        }
        break;
    }
  }
}

}  // namespace testkit
