// Key scripts on arbitrary text.
//
// Checked on every input:
// - the parser either gives keys or throws KeyScriptError, with a place
//   inside the text (line 1 .. lines + 1, column >= 1) and the file name;
// - the keys written back as a script (named keys by name, others as
//   <char:N> / <scan:N>, waits as <wait:MS>) parse to the same keys;
// - the player hands the keys to a keyboard one at a time, each exactly its
//   wait after the previous one was taken, and is used up at the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"
#include "pc/keyscript.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool same(const pc::ScriptKey& a, const pc::ScriptKey& b) {
  return a.kind == b.kind && a.scan == b.scan && a.ascii == b.ascii && a.extended == b.extended &&
         a.wait_ms == b.wait_ms;
}

struct Named {
  std::string token;
  pc::ScriptKey key;
};

// Each named key as the parser itself gives it.
const std::vector<Named>& named_keys() {
  static const std::vector<Named> table = [] {
    std::vector<Named> t;
    for (const pc::NamedKey& named : pc::named_keys()) {
      const std::string token = "<" + std::string(named.name) + ">";
      const auto keys = pc::parse_key_script(token);
      check(keys.size() == 1 && same(keys[0], named.key));
      t.push_back({token, keys[0]});
    }
    return t;
  }();
  return table;
}

std::string write_back(const std::vector<pc::ScriptKey>& keys) {
  std::string out;
  for (const auto& k : keys) {
    if (k.wait_ms) out += "<wait:" + std::to_string(k.wait_ms) + "> ";
    if (k.kind == pc::ScriptKey::Kind::raw_scan) {
      out += "<scan:" + std::to_string(k.scan) + "> ";
      continue;
    }
    const auto& table = named_keys();
    const auto named = std::find_if(table.begin(), table.end(), [&](const Named& n) {
      return n.key.kind == k.kind && n.key.scan == k.scan && n.key.ascii == k.ascii &&
             n.key.extended == k.extended;
    });
    if (named != table.end()) {
      out += named->token + " ";
    } else if (k.kind == pc::ScriptKey::Kind::typed && k.ascii != 0 && !k.extended) {
      out += "<char:" + std::to_string(k.ascii) + "> ";
    } else if (k.wait_ms == 0 || &k != &keys.back()) {
      // Only a final wait may stand without a key after it.
      check(false);
    }
  }
  return out;
}

// The player against a keyboard whose every queued key is taken at once.
void play(const std::vector<pc::ScriptKey>& keys) {
  pc::KeyScriptPlayer player(keys);
  pc::Keyboard keyboard;
  std::uint64_t now_us = 0, last_taken_us = 0;
  std::size_t fed = 0;
  while (auto due = player.next_due_us()) {
    check(fed < keys.size());
    check(*due == last_taken_us + std::uint64_t{keys[fed].wait_ms} * 1000);
    if (*due > 0) check(!player.feed(keyboard, *due - 1));  // never early
    now_us = *due;
    check(player.feed(keyboard, now_us));
    ++fed;
    if (keyboard.available()) {
      check(!player.next_due_us());  // one key at a time
      while (keyboard.take()) {
      }
      player.taken(now_us);
    }
    last_taken_us = now_us;
    keyboard.clear_break();
  }
  check(fed == keys.size());
  check(player.used_up() && player.exhausted());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<pc::ScriptKey> keys;
  try {
    keys = pc::parse_key_script(text, "fuzz.keys");
  } catch (const pc::KeyScriptError& e) {
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    check(e.line >= 1 && e.line <= lines);
    check(e.column >= 1 && static_cast<std::size_t>(e.column) <= size + 1);
    check(e.file == "fuzz.keys");
    check(std::string_view(e.what()).substr(0, 10) == "fuzz.keys:");
    return 0;
  }

  const std::string again_text = write_back(keys);
  const auto again = pc::parse_key_script(again_text, "again");
  check(again.size() == keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) check(same(again[i], keys[i]));

  play(keys);
  return 0;
}
