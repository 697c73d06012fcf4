#include "hosts/ansi/key_decoder.h"

#include <array>
#include <charconv>

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pc/scancodes.h"

namespace hosts::ansi {

namespace {

constexpr std::uint8_t esc = 0x1B;

namespace sc = pc::scan;

Keystroke plain(std::uint8_t scan, std::uint8_t ascii) {
  return {Keystroke::Kind::key, scan, ascii, false};
}
Keystroke grey(std::uint8_t scan) {
  return {Keystroke::Kind::key, scan, 0, true};
}

// The grey cursor keys by the final letter that CSI and SS3 forms share.
std::uint8_t cursor_key_scan(char final_letter) {
  switch (final_letter) {
    case 'A':
      return sc::up;
    case 'B':
      return sc::down;
    case 'C':
      return sc::right;
    case 'D':
      return sc::left;
    case 'H':
      return sc::home;
    default:
      return sc::end;  // 'F'
  }
}

std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  std::size_t i = 0;
  while (i <= params.size()) {
    std::size_t j = params.find_first_of(";", i);
    if (j == std::string_view::npos) j = params.size();
    std::string_view part = params.substr(i, j - i);
    // A sub-parameter (kitty's "code:shifted") counts by its first number.
    part = part.substr(0, part.find(':'));
    int v = 0;
    std::from_chars(part.data(), part.data() + part.size(), v);
    out.push_back(v);
    i = j + 1;
  }
  return out;
}

// The shifted key of kitty's "code:shifted:base" first parameter, or 0.
int shifted_key(std::string_view params) {
  params = params.substr(0, params.find(';'));
  const std::size_t colon = params.find(':');
  if (colon == std::string_view::npos) return 0;
  std::string_view part = params.substr(colon + 1);
  part = part.substr(0, part.find(':'));
  int v = 0;
  std::from_chars(part.data(), part.data() + part.size(), v);
  return v;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::uint64_t now_ms, std::vector<Keystroke>& out) {
  const bool was_empty = pending_.empty();
  pending_.append(bytes);
  const std::size_t before = pending_.size();
  while (!pending_.empty() && step(out, false)) {
  }
  // What is left waits for more bytes; its clock starts when its first byte came.
  if (was_empty || pending_.size() < before) pending_since_ms_ = now_ms;
}

void KeyDecoder::tick(std::uint64_t now_ms, std::vector<Keystroke>& out) {
  if (pending_.empty() || now_ms < pending_since_ms_ + options_.esc_timeout_ms) return;
  while (!pending_.empty()) step(out, true);
}

std::optional<std::uint64_t> KeyDecoder::deadline_ms() const {
  if (pending_.empty()) return std::nullopt;
  return pending_since_ms_ + options_.esc_timeout_ms;
}

bool KeyDecoder::step(std::vector<Keystroke>& out, bool flush) {
  const auto b = static_cast<std::uint8_t>(pending_[0]);
  auto consume = [this](std::size_t n) { pending_.erase(0, n); };

  if (b == esc) {
    if (pending_.size() == 1) {
      if (!flush) return false;
      out.push_back(plain(sc::esc, 27));
      consume(1);
      return true;
    }
    const char second = pending_[1];
    if (second == '[') {
      // CSI: parameters 0x30..0x3F, intermediates 0x20..0x2F, a final 0x40..0x7E.
      std::size_t i = 2;
      while (i < pending_.size() && static_cast<std::uint8_t>(pending_[i]) >= 0x20 &&
             static_cast<std::uint8_t>(pending_[i]) <= 0x3F)
        ++i;
      if (i >= pending_.size()) {
        if (!flush) return false;
        out.push_back(plain(sc::esc, 27));  // a cut-off sequence: the Esc was a key
        consume(1);
        return true;
      }
      const char final_byte = pending_[i];
      // The Linux console's function keys: ESC [ [ A .. E.
      if (final_byte == '[' && i == 2) {
        if (pending_.size() < 4) {
          if (!flush) return false;
          consume(3);
          return true;
        }
        consume(4);
        return true;
      }
      csi(std::string_view(pending_).substr(2, i - 2), final_byte, out);
      consume(i + 1);
      return true;
    }
    if (second == 'O') {
      if (pending_.size() < 3) {
        if (!flush) return false;
        out.push_back(plain(sc::esc, 27));
        consume(1);
        return true;
      }
      ss3(pending_[2], out);
      consume(3);
      return true;
    }
    if (static_cast<std::uint8_t>(second) == esc) {
      out.push_back(plain(sc::esc, 27));
      consume(1);
      return true;
    }
    // ESC + key: the key with Alt.
    const auto c = static_cast<std::uint8_t>(second);
    consume(2);
    if (c == 0x7F || c == 8) {
      out.push_back(plain(sc::backspace, 0));
    } else {
      character(c, out, /*alt=*/true);
    }
    return true;
  }

  if (b == 0x7F || b == 0x08) {
    out.push_back(plain(sc::backspace, 8));
    consume(1);
    return true;
  }
  if (b == '\r' || b == '\n') {
    out.push_back(plain(sc::enter, 13));
    consume(1);
    return true;
  }
  if (b == 0x03) {
    out.push_back({Keystroke::Kind::ctrl_break, 0, 0, false});
    consume(1);
    return true;
  }
  if (b < 0x80 || !options_.utf8) {
    character(options_.utf8 ? b : pc::cp437::to_unicode(b), out);
    consume(1);
    return true;
  }
  const int n = pc::cp437::utf8_length(b);
  if (n > 1 && pending_.size() < static_cast<std::size_t>(n)) {
    if (!flush) return false;
    consume(pending_.size());
    return true;
  }
  // Malformed input (a stray continuation byte, a sequence cut short by the
  // next, an overlong form) is dropped up to the byte that does not belong.
  std::size_t end = 0;
  const std::optional<char32_t> cp = pc::cp437::decode_utf8(pending_, end);
  consume(end);
  if (cp) character(*cp, out);
  return true;
}

void KeyDecoder::character(std::uint32_t cp, std::vector<Keystroke>& out, bool alt, bool ctrl) {
  if (cp == 0x03 || (ctrl && (cp == 'c' || cp == 'C'))) {
    out.push_back({Keystroke::Kind::ctrl_break, 0, 0, false});
    return;
  }
  if (ctrl && cp >= 'a' && cp <= 'z') cp -= 'a' - 1;
  if (ctrl && cp >= 'A' && cp <= 'Z') cp -= 'A' - 1;
  std::uint8_t ascii;
  if (cp < 0x80) {
    ascii = static_cast<std::uint8_t>(cp);
  } else {
    auto mapped = pc::cp437::from_unicode(static_cast<char32_t>(cp));
    if (!mapped) return;  // nothing on a PC keyboard types it
    ascii = *mapped;
  }
  const std::uint8_t scan = pc::scan_code_for_char(ascii);
  if (alt) {
    if (scan) out.push_back(plain(scan, 0));  // the BIOS gives Alt+key as (0, scan)
    return;
  }
  out.push_back(plain(scan, ascii));
}

void KeyDecoder::csi(std::string_view params, char final_byte, std::vector<Keystroke>& out) {
  // Replies to queries (CSI ? ... u, CSI ... R, CSI ? ... c) are not keys.
  if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '<')) return;
  const std::vector<int> p = numbers(params);
  const int mods = p.size() > 1 ? std::max(0, p[1] - 1) : 0;
  switch (final_byte) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
      out.push_back(grey(cursor_key_scan(final_byte)));
      return;
    case 'Z':
      out.push_back(plain(sc::tab, 0));
      return;  // Shift+Tab
    case 'P':
    case 'Q':
    case 'R':
    case 'S':  // F1..F4 with modifiers, or kitty's
      out.push_back(plain(sc::function_key(1 + (final_byte - 'P')), 0));
      return;
    case '~':
      switch (p.empty() ? 0 : p[0]) {
        case 1:
        case 7:
          out.push_back(grey(sc::home));
          return;
        case 4:
        case 8:
          out.push_back(grey(sc::end));
          return;
        case 2:
          out.push_back(grey(sc::insert));
          return;
        case 3:
          out.push_back(grey(sc::del));
          return;
        case 5:
          out.push_back(grey(sc::page_up));
          return;
        case 6:
          out.push_back(grey(sc::page_down));
          return;
        default: {
          // Function keys: 11..15 F1..F5, 17..21 F6..F10, 23/24 F11/F12.
          static constexpr std::array<int, 12> codes{11, 12, 13, 14, 15, 17,
                                                     18, 19, 20, 21, 23, 24};
          for (std::size_t i = 0; i < codes.size(); ++i) {
            if (p[0] == codes[i]) {
              out.push_back(plain(sc::function_key(static_cast<int>(i) + 1), 0));
              return;
            }
          }
          return;
        }
      }
    case 'u': {
      // The kitty keyboard protocol: CSI code ; modifiers ; text u, every
      // key so where all keys are asked for as escape codes (modifier keys
      // on their own come too, as codes this ignores).
      const int code = p.empty() ? 0 : p[0];
      const bool shift = mods & 1, alt = mods & 2, ctrl = mods & 4;
      switch (code) {
        case 27:
          out.push_back(plain(sc::esc, 27));
          return;
        case 13:
        case 57414:
          out.push_back(plain(sc::enter, 13));
          return;
        case 9:
          out.push_back(plain(sc::tab, shift ? 0 : 9));
          return;
        case 127:
        case 8:
          out.push_back(plain(sc::backspace, 8));
          return;
        case 57412:
          out.push_back(plain(sc::kp_minus, '-'));
          return;
        case 57413:
          out.push_back(plain(sc::kp_plus, '+'));
          return;
        case 57411:
          out.push_back(plain(sc::kp_star, '*'));
          return;
        case 57409:  // the keypad's decimal point and divide
          character('.', out);
          return;
        case 57410:
          character('/', out);
          return;
        default:
          break;
      }
      if (code >= 57399 && code <= 57408) {  // keypad digits
        out.push_back(
            plain(sc::keypad_digits[code - 57399], static_cast<std::uint8_t>('0' + code - 57399)));
        return;
      }
      if (code <= 0 || code >= 57344) return;
      // The text the key types, where the terminal sends it; else the key
      // with Shift (as the terminal names it, or a letter in capitals).
      std::uint32_t cp = static_cast<std::uint32_t>(code);
      const int shifted = shifted_key(params);
      if (p.size() > 2 && p[2] > 0 && !alt && !ctrl) {
        cp = static_cast<std::uint32_t>(p[2]);
      } else if (shift && shifted > 0 && shifted < 57344) {
        cp = static_cast<std::uint32_t>(shifted);
      } else if (shift && cp >= 'a' && cp <= 'z') {
        cp -= 'a' - 'A';
      }
      character(cp, out, alt, ctrl);
      return;
    }
    default:
      return;
  }
}

void KeyDecoder::ss3(char c, std::vector<Keystroke>& out) {
  switch (c) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
      out.push_back(grey(cursor_key_scan(c)));
      return;
    case 'M':
      out.push_back(plain(sc::enter, 13));
      return;
    case 'm':
      out.push_back(plain(sc::kp_minus, '-'));
      return;
    case 'k':
    case 'l':
      out.push_back(plain(sc::kp_plus, '+'));
      return;
    case 'j':
      out.push_back(plain(sc::kp_star, '*'));
      return;
    case 'P':
    case 'Q':
    case 'R':  // F1..F3
      out.push_back(plain(sc::function_key(1 + (c - 'P')), 0));
      return;
    case 'S':  // F4, or the keypad's minus on the Linux console
      out.push_back(options_.linux_console ? plain(sc::kp_minus, '-')
                                           : plain(sc::function_key(4), 0));
      return;
    default:
      if (c >= 'p' && c <= 'y') {
        out.push_back(
            plain(sc::keypad_digits[c - 'p'], static_cast<std::uint8_t>('0' + (c - 'p'))));
      }
      return;
  }
}

}  // namespace hosts::ansi
