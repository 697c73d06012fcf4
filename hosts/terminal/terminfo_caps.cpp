#include "hosts/terminal/terminfo_caps.h"

// <term.h> defines a macro for every capability name: it stays in this file.
#include <curses.h>
#include <term.h>

#include <string_view>

#include "platform/handle.h"

namespace hosts::terminal {

namespace {

bool has_string(const char* name) {
  const char* s = tigetstr(name);
  return s && s != reinterpret_cast<const char*>(-1) && *s;
}

}  // namespace

TermCaps read_terminfo(const char* term) {
  TermCaps caps;
  caps.name = term ? term : "";
  if (caps.name.empty()) return caps;
  // The entry is loaded into a terminal of its own, which is freed again:
  // nothing is drawn through curses.
  TERMINAL* before = cur_term;
  int status = 0;
  if (setupterm(caps.name.c_str(), static_cast<int>(platform::standard_output()), &status) != OK) {
    if (before) set_curterm(before);
    return caps;
  }
  caps.known = true;
  caps.cursor_addressing = has_string("cup");
  caps.colors = tigetnum("colors");
  caps.direct_color = tigetflag("RGB") > 0 || caps.colors >= 1 << 24;
  caps.alternate_screen = has_string("smcup");
  caps.cursor_visibility = has_string("civis");
  const char* initc = tigetstr("initc");
  caps.linux_palette = initc && initc != reinterpret_cast<const char*>(-1) &&
                       std::string_view(initc).starts_with("\x1b]P");
  caps.redefinable = tigetflag("ccc") > 0 || has_string("initc");
  caps.repeat = has_string("rep");
  TERMINAL* mine = set_curterm(before);
  del_curterm(mine);
  return caps;
}

}  // namespace hosts::terminal
