// The line editor under random key streams, on the headless PC.
//
// Input: variant, field width, the answer variable's capacity, the field's
// column and row, a fill for the rest of the screen, then one byte a key
// (editing keys, other extended keys, control codes and characters); Enter
// ends the stream.  Checked while the editor waits for each key, and at the
// end:
// - the edit position (where the cursor stands) is within 1 .. length + 1
//   and at most width + 1, and the answer's length is at most the width and
//   the variable's capacity;
// - no cell outside the field has changed;
// - at the end the field shows the answer, its filler after it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/headless.h"
#include "pc/machine.h"
#include "pc/scancodes.h"
#include "pc/short_string.h"
#include "pc/text_page.h"
#include "textfx/textfx.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Time passes before each key, so the observer sees every wait.
pc::ScriptKey key(pc::KeyPress k) {
  return pc::typed(k, 1);
}

pc::ScriptKey key_for(std::uint8_t b) {
  switch (b) {
    case 0:
      return key(pc::keypress::home);
    case 1:
      return key(pc::keypress::end);
    case 2:
      return key(pc::keypress::left);
    case 3:
      return key(pc::keypress::right);
    case 4:
      return key(pc::keypress::backspace);
    case 5:
      return key(pc::keypress::del);
    case 6:
      return key(pc::keypress::alt_d);
    case 7:
      return key(pc::keypress::up);
    case 8:
      return key(pc::keypress::down);
    case 9:
      return key(pc::keypress::tab);
    case 10:
      return key({pc::scan::function_key(1), 0});  // F1
    case 13:
    case 27:
      return key({pc::scan::letter('x'), 'x'});  // Enter and Esc only at the end
    default:
      return key({pc::scan::letter('q'), b});  // characters, control codes, 255
  }
}

struct Field {
  int x, y, width;
};

class Watcher : public pc::TimeObserver {
 public:
  Watcher(const Field& field, const pc::ShortString& answer, std::uint8_t answer_attr,
          const pc::TextScreen& before)
      : field_(field), answer_(answer), answer_attr_(answer_attr), before_(before) {}

  void time_passing(const pc::Machine& m, std::uint64_t, std::uint64_t) override {
    const pc::Vga& vga = m.vga();
    check_outside(vga);
    if (!vga.cursor_visible()) return;
    // Waiting for a key: the field shows the answer in its colour, then filler.
    int length = 0;
    while (length < field_.width && attr(vga, field_.x + length, field_.y) == answer_attr_)
      ++length;
    check(length <= field_.width && length <= answer_.capacity());
    if (vga.cursor_row() + 1 == field_.y && vga.cursor_column() + 1 >= field_.x) {
      const int position = vga.cursor_column() + 1 - field_.x + 1;
      check(position >= 1 && position <= length + 1 && position <= field_.width + 1);
    } else {
      // Only a position just past a field that ends at column 80 is off the screen.
      check(field_.x + field_.width - 1 == 80 && length == field_.width);
    }
  }

  void check_outside(const pc::Vga& vga) const {
    const std::uint8_t* page = vga.b800().data();
    const std::size_t field_start = pc::text_cell_offset(field_.x, field_.y);
    const std::size_t field_end = field_start + static_cast<std::size_t>(field_.width) * 2;
    check(std::memcmp(page, before_.data(), field_start) == 0);
    check(std::memcmp(page + field_end, before_.data() + field_end, before_.size() - field_end) ==
          0);
  }

  static std::uint8_t attr(const pc::Vga& vga, int column, int row) {
    return pc::ConstTextPage(vga.b800()).attr_at(column, row);
  }

 private:
  Field field_;
  const pc::ShortString& answer_;
  std::uint8_t answer_attr_;
  const pc::TextScreen& before_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const bool member = (data[0] & 1) == 0;
  Field field;
  field.width = 1 + data[1] % 80;
  const int variable_capacity = (data[2] & 0x80) ? field.width : data[2] & 0x7F;
  field.x = 1 + data[3] % (81 - field.width);
  field.y = 1 + data[4] % 25;
  // A field ending in the bottom right cell scrolls the screen when drawn, as
  // any console write there does; the programs have none.
  if (field.y == 25 && field.x + field.width - 1 == 80) field.y = 24;

  std::vector<pc::ScriptKey> keys;
  for (std::size_t i = 6; i < size && keys.size() < 300; ++i) keys.push_back(key_for(data[i]));
  keys.push_back(key(pc::keypress::enter));

  hosts::HeadlessHost host;
  pc::Machine machine(host, pc::ClockKind::virtual_time);
  pc::TextScreen before{};
  for (std::size_t i = 0; i < before.size(); ++i)
    before[i] = static_cast<std::uint8_t>(i * 37 + data[5]);
  // No fill cell may look like the answer's colour.
  const std::uint8_t answer_attr = member ? pc::attr::light_blue : pc::attr::white;
  for (std::size_t i = 1; i < before.size(); i += 2)
    if (before[i] == answer_attr) before[i] ^= 0x10;
  machine.console().show_screen(before);
  machine.set_key_script(std::move(keys));

  textfx::Fx fx(machine, member ? textfx::Variant::member : textfx::Variant::board);
  pc::ShortString answer(variable_capacity, "left over");
  Watcher watcher(field, answer, answer_attr, before);
  machine.add_time_observer(&watcher);
  try {
    fx.edit_field(answer, field.x, field.y, field.width);
  } catch (const pc::ProgramExit&) {
    check(false);  // the stream ends with Enter, never runs dry
  }
  machine.remove_time_observer(&watcher);

  check(answer.length() <= field.width && answer.length() <= variable_capacity);
  watcher.check_outside(machine.vga());
  const pc::ConstTextPage page(machine.vga().b800());
  for (int i = 0; i < answer.length(); ++i)
    check(page.char_at(field.x + i, field.y) == answer.at(i + 1));
  return 0;
}
