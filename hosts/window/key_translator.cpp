/*
 * Pairs SDL's key-down events with the text events that follow them. key_down() leaves a note,
 * either to drop the next text or to lend it a scan code, and text() uses it up, so events must
 * come in the order SDL sent them.
 */
#include "hosts/window/key_translator.h"

#include <SDL2/SDL_keycode.h>

#include "hosts/window/sdl_keys.h"
#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace hosts::window {

namespace {
constexpr std::uint32_t pairing_window_ms = 100;
}  // namespace

void KeyTranslator::key_down(int sc, int mod, std::uint32_t ms, std::vector<Keystroke>& out) {
  KeyModifiers mods;
  mods.ctrl = mod & KMOD_CTRL;
  mods.alt = mod & KMOD_LALT;
  mods.shift = mod & KMOD_SHIFT;
  mods.num_lock = mod & KMOD_NUM;
  const PcKey key = pc_key_for_sdl(sc);
  const KeyMeaning meaning = key_meaning(key, mods);
  if (meaning.stroke) out.push_back(*meaning.stroke);
  if (meaning.eats_text) {
    swallow_ = true;
    swallow_ms_ = ms;
  }
  if (meaning.types_character) {
    // Its character comes with the text event.
    pending_scan_ = key.scan;
    pending_ms_ = ms;
  }
}

void KeyTranslator::text(std::string_view utf8, std::uint32_t ms, std::vector<Keystroke>& out) {
  if (swallow_) {
    swallow_ = false;
    // A late text is kept: at 150 ms the note is cleared but the character passes. The unsigned
    // difference stays right when the timestamp wraps.
    if (ms - swallow_ms_ <= pairing_window_ms) return;
  }
  const auto cp437 = pc::cp437::from_utf8(utf8, '\0');
  if (!cp437) return;
  for (char ch : *cp437) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == 0) continue;  // not in CP437
    std::uint8_t scan = pc::scan_code_for_char(c);
    // Only the first character borrows the pressed key's scan code; later ones in the same text
    // get their own from the table.
    if (pending_scan_ && ms - pending_ms_ <= pairing_window_ms) scan = pending_scan_;
    pending_scan_ = 0;
    out.push_back({Keystroke::Kind::key, scan, c, false});
  }
}

}  // namespace hosts::window
