// A key script file read and parsed, for either runner.
#pragma once

#include <string>
#include <vector>

#include "pc/keyscript.h"

namespace app {

// Reads and parses the key script in `file`; throws UsageError (unreadable,
// too large, or a parse error with its place).
std::vector<pc::ScriptKey> read_key_script(const std::string& file);

}  // namespace app
