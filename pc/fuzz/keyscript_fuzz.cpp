// Fuzzes the key-script parser and the player: any text either parses or
// gives a KeyScriptError, and a parsed script plays into a keyboard.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/keyboard.h"
#include "pc/keyscript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto keys = pc::parse_key_script(text, "fuzz");
    pc::Keyboard keyboard;
    pc::KeyScriptPlayer player(std::move(keys));
    std::uint64_t now_us = 0;
    for (int i = 0; i < 10000 && !player.exhausted(); ++i) {
      if (auto due = player.next_due_us()) now_us = std::max(now_us, *due);
      player.feed(keyboard, now_us);
      if (keyboard.take()) player.taken(now_us);
    }
  } catch (const pc::KeyScriptError& e) {
    if (e.line < 1 || e.column < 1) __builtin_trap();
  }
  return 0;
}
