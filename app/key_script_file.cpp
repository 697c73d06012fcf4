#include "app/key_script_file.h"

#include "app/usage_error.h"
#include "pc/input_file.h"
#include "platform/utf8.h"

namespace app {
namespace {
// A key script drives whole runs of hundreds of applications.
constexpr std::size_t max_key_script_bytes = 16 * pc::mib;
}  // namespace

std::vector<pc::ScriptKey> read_key_script(const std::string& file) {
  std::string text, why;
  // A key script may come down a pipe (a FIFO, /dev/stdin), read to its end.
  if (!pc::read_input_or_stream(platform::path_of(file), max_key_script_bytes, text, &why))
    throw UsageError("cannot read key script " + file + ": " + why);
  try {
    return pc::parse_key_script(text, file);
  } catch (const pc::KeyScriptError& e) {
    throw UsageError(e.what());
  }
}

}  // namespace app
