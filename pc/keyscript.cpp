// Key scripts: the parser and the player that feeds the keyboard.
#include "pc/keyscript.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pc/quoted.h"
#include "pc/scancodes.h"

namespace pc {

// Turns key script text into a list of ScriptKey values, then plays them into a Keyboard as
// program time passes. The parser walks the text once, left to right; a wait makes no entry of its
// own but is held until the next key, which carries it. The player hands over one entry at a time,
// and only while the keyboard's queue is empty. Once an entry has queued a keystroke, the player
// stands still until taken() reports that the program read it, and that moment is the base for the
// next wait.
ScriptKey typed(KeyPress key, std::uint32_t wait_ms) {
  ScriptKey k;
  k.kind = ScriptKey::Kind::typed;
  k.scan = key.scan;
  k.ascii = key.ascii;
  k.extended = key.extended;
  k.wait_ms = wait_ms;
  return k;
}

namespace {

ScriptKey of_kind(ScriptKey::Kind kind) {
  ScriptKey k;
  k.kind = kind;
  return k;
}

// The waits in these entries stay 0 and don't matter: push() overwrites the wait on the copy it
// stores.
const NamedKey named_key_table[] = {
    {"Enter", typed(keypress::enter)},
    {"Esc", typed(keypress::esc)},
    {"Space", typed(keypress::space)},
    {"Tab", typed(keypress::tab)},
    {"Backspace", typed(keypress::backspace)},
    {"Up", typed(keypress::up)},
    {"Down", typed(keypress::down)},
    {"Left", typed(keypress::left)},
    {"Right", typed(keypress::right)},
    {"Home", typed(keypress::home)},
    {"End", typed(keypress::end)},
    {"Del", typed(keypress::del)},
    {"Alt-D", typed(keypress::alt_d)},
    {"KP-", typed(keypress::kp_minus)},
    {"KP+", typed(keypress::kp_plus)},
    {"Ctrl-Break", of_kind(ScriptKey::Kind::ctrl_break)},
};

// The size test comes first because this form of std::equal would read past the end of a shorter
// `b`. The casts matter too: std::tolower is undefined for negative char values, which bytes above
// 127 can be.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A character that no key types still becomes an entry, with scan code 0: <char:200> gives scan 0,
// ascii 200.
ScriptKey char_key(std::uint8_t c) {
  return typed(KeyPress{scan_code_for_char(c), c});
}

// Good for one parse() call, which moves the key list out. It holds views and a reference, so the
// text and the file name must outlive it.
class Parser {
 public:
  Parser(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  std::vector<ScriptKey> parse() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        advance(1);
        // The column is reset after advance(), which has just counted the newline itself as a
        // column.
        ++line_;
        column_ = 1;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        advance(1);
      } else if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') advance(1);
      } else if (c == '"') {
        parse_text();
      } else if (c == '<') {
        parse_angle();
      } else {
        std::size_t end = pos_;
        while (end < text_.size() && !is_space(text_[end])) ++end;
        fail(line_, column_, text_.substr(pos_, end - pos_), "expected \"text\" or <Key>");
      }
    }
    // Only a wait with no key after it is still pending here. A final <wait:0> leaves no entry.
    if (pending_wait_ms_ > 0) {
      // A wait at the end: the script ends that much later.
      ScriptKey k = of_kind(ScriptKey::Kind::pause);
      push(k);
    }
    return std::move(keys_);
  }

 private:
  static bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
  }

  [[noreturn]] void fail(int line, int column, std::string_view token, const std::string& what) {
    throw KeyScriptError(file_, line, column, std::string(token), what);
  }

  // Moves over n bytes of one line, counting columns in characters.
  void advance(std::size_t n) {
    // UTF-8 continuation bytes (10xxxxxx) add no column, so the two bytes C3 A9 count as one
    // character. The caller must make sure that n bytes remain.
    for (std::size_t k = 0; k < n; ++k, ++pos_) {
      if ((static_cast<unsigned char>(text_[pos_]) & 0xC0) != 0x80) ++column_;
    }
  }

  // Gives the collected wait to this key and resets it: after <wait:100> <wait:50> "ab", the a
  // waits 150 ms and the b 0.
  void push(ScriptKey k) {
    k.wait_ms = pending_wait_ms_;
    pending_wait_ms_ = 0;
    keys_.push_back(k);
  }

  void parse_text() {
    // The opening quote's place is kept for the unterminated error; the other errors point at the
    // offending character.
    int line = line_, column = column_;
    std::size_t start = pos_;
    advance(1);
    for (;;) {
      if (pos_ >= text_.size() || text_[pos_] == '\n') {
        fail(line, column, text_.substr(start, pos_ - start), "unterminated string");
      }
      char c = text_[pos_];
      if (c == '"') {
        advance(1);
        return;
      }
      int char_column = column_;
      if (c == '\\') {
        if (pos_ + 1 < text_.size() && (text_[pos_ + 1] == '"' || text_[pos_ + 1] == '\\')) {
          push(char_key(static_cast<std::uint8_t>(text_[pos_ + 1])));
          advance(2);
          continue;
        }
        // The token is cut to what remains, as the backslash may be the last byte of the text.
        fail(line_, char_column, text_.substr(pos_, std::min<std::size_t>(2, text_.size() - pos_)),
             "unknown escape (only \\\" and \\\\)");
      }
      std::size_t after = pos_;
      std::optional<char32_t> cp = cp437::decode_utf8(text_, after);
      if (!cp) fail(line_, char_column, text_.substr(pos_, 1), "malformed UTF-8");
      const std::size_t n = after - pos_;
      std::string_view one = text_.substr(pos_, n);
      if (*cp < 0x20 || *cp == 0x7F)
        fail(line_, char_column, one, "control character in text (use <Key>)");
      auto code = cp437::from_unicode(*cp);
      if (!code) fail(line_, char_column, one, "character not in CP437");
      push(char_key(*code));
      advance(n);
    }
  }

  void parse_angle() {
    int line = line_, column = column_;
    std::size_t end = text_.find('>', pos_ + 1);
    // White space ends the search, so in "<a b>" the '>' lies beyond `stop` and the item is
    // reported as unterminated, with the token "<a".
    std::size_t stop = pos_;
    while (stop < text_.size() && !is_space(text_[stop])) ++stop;
    // "<KP->" holds a '>' only at its end; a token ends at its first '>'.
    if (end == std::string_view::npos || end >= stop) {
      fail(line, column, text_.substr(pos_, stop - pos_), "unterminated <...>");
    }
    std::string_view token = text_.substr(pos_, end + 1 - pos_);
    std::string_view body = token.substr(1, token.size() - 2);
    advance(token.size());

    for (const NamedKey& nk : named_key_table) {
      if (iequals(body, nk.name)) {
        push(nk.key);
        return;
      }
    }
    std::size_t colon = body.find(':');
    if (colon != std::string_view::npos) {
      std::string_view name = body.substr(0, colon);
      std::string_view arg = body.substr(colon + 1);
      if (iequals(name, "wait")) {
        // The sum below is made in 64 bits, so it can't wrap before the test: 4294967295 pending
        // plus 1 is refused.
        std::uint64_t ms = number(arg, 0xFFFFFFFFu, line, column, token);
        if (pending_wait_ms_ + ms > 0xFFFFFFFFu) fail(line, column, token, "wait too long");
        pending_wait_ms_ += static_cast<std::uint32_t>(ms);
        return;
      }
      if (iequals(name, "char")) {
        auto c = static_cast<std::uint8_t>(number(arg, 255, line, column, token));
        if (c == 0) fail(line, column, token, "character 0 cannot be typed");
        push(char_key(c));
        return;
      }
      if (iequals(name, "scan")) {
        // A raw byte stands alone, so a script that wants a release must give it too: <scan:0x1E>
        // <scan:0x9E>.
        ScriptKey k = of_kind(ScriptKey::Kind::raw_scan);
        k.scan = static_cast<std::uint8_t>(number(arg, 255, line, column, token));
        push(k);
        return;
      }
    }
    fail(line, column, token, "unknown key");
  }

  // A decimal number, or hexadecimal after 0x.
  std::uint64_t number(std::string_view s, std::uint64_t max, int line, int column,
                       std::string_view token) {
    int base = 10;
    // A bare "0x" is too short for this branch; it is read as decimal, stops at the x and fails as
    // a bad number.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      base = 16;
      s.remove_prefix(2);
    }
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // The whole argument must be used up, so "12a" fails. A value too big for 64 bits also ends
    // here, as a bad number and not as out of range.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
      fail(line, column, token, "bad number");
    if (v > max)
      fail(line, column, token, "number out of range (at most " + std::to_string(max) + ")");
    return v;
  }

  std::string_view text_;
  const std::string& file_;
  std::size_t pos_ = 0;
  int line_ = 1, column_ = 1;
  std::uint32_t pending_wait_ms_ = 0;
  std::vector<ScriptKey> keys_;
};

}  // namespace

// The base class is initialised before the members, so the message is built before file_ and
// token_ are moved from.
KeyScriptError::KeyScriptError(std::string file_, int line_, int column_, std::string token_,
                               std::string what)
    : std::runtime_error(file_ + ":" + std::to_string(line_) + ":" + std::to_string(column_) +
                         ": " + what + ": " + pc::quoted(token_)),
      file(std::move(file_)),
      line(line_),
      column(column_),
      token(std::move(token_)) {}

std::span<const NamedKey> named_keys() {
  return named_key_table;
}

std::vector<ScriptKey> parse_key_script(std::string_view text, const std::string& file_name) {
  // An editor's UTF-8 byte-order mark is no item.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return Parser(text, file_name).parse();
}

// True means that an entry was used up, a pause or a lone release included, so a caller can loop
// to pass several due entries that queue nothing.
bool KeyScriptPlayer::feed(Keyboard& keyboard, std::uint64_t now_us) {
  auto due = next_due_us();
  if (!due || now_us < *due || keyboard.queued() != 0) return false;
  const ScriptKey& k = keys_[next_++];
  switch (k.kind) {
    case ScriptKey::Kind::typed:
      keyboard.type(k.scan, k.ascii, k.extended);
      break;
    case ScriptKey::Kind::raw_scan:
      keyboard.scan_byte(k.scan);
      break;
    case ScriptKey::Kind::ctrl_break:
      keyboard.ctrl_break();
      break;
    case ScriptKey::Kind::pause:
      break;
  }
  if (keyboard.queued() != 0) {
    pending_in_queue_ = true;
  } else {
    // Nothing was queued (a release, a prefix, a key the filter dropped, a
    // break): the key is gone at once, and the next one's wait starts now.
    last_taken_us_ = now_us;
  }
  return true;
}

// Empty while a fed key is still unread. Otherwise, with the last key taken at 2000000 us and a
// wait of 500 ms, the result is 2500000. The wait is widened first because the product can exceed
// 32 bits.
std::optional<std::uint64_t> KeyScriptPlayer::next_due_us() const {
  if (pending_in_queue_ || next_ >= keys_.size()) return std::nullopt;
  return last_taken_us_ + std::uint64_t{keys_[next_].wait_ms} * 1000;
}

// Must follow every read of a scripted key, or next_due_us() stays empty and the script stops.
// Calling it before the first feed() sets where the first wait starts.
void KeyScriptPlayer::taken(std::uint64_t now_us) {
  pending_in_queue_ = false;
  last_taken_us_ = now_us;
}

}  // namespace pc
