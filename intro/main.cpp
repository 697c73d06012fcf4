// intro: plays the advert show of a content block, the built-in one unless
// --block names a block file.
#include <memory>
#include <string>

#include "app/runner.h"
#include "app/usage_error.h"
#include "intro/block.h"
#include "intro/player.h"
#include "pc/machine.h"
#include "platform/utf8.h"

// Builds the program description and two callbacks, then leaves control to app::run_main. Both
// callbacks work on one heap block: load_inputs overwrites it from the file given with --block,
// and run plays it, so loading has to come first.
int main(int argc, char** argv) {
  platform::Utf8Arguments args(argc, argv);
  std::string block_file;
  app::ProgramInfo info;
  info.name = "intro";
  info.summary = "Plays the board's advert: a picture, a scrolling text, an end screen.";
  app::ProgramOption& block_option = info.options.emplace_back(
      "--block", &block_file, "Play the content block in FILE instead of the built-in show");
  block_option.existing_file = true;
  info.footer =
      "Keys: Esc, keypad minus or keypad plus (<Esc>, <KP->, <KP+> in a key script)\n"
      "end the show and bring up the end screen; every other key is ignored.";
  // The player writes its work fields into the block, while default_block() returns a const
  // reference to one shared instance, so the show gets its own copy.
  auto block = std::make_unique<intro::Block>(intro::default_block());
  info.load_inputs = [&] {
    std::string error;
    // With no --block the path stays empty and the built-in copy is played.
    if (!block_file.empty() &&
        !intro::read_block_file(platform::path_of(block_file), *block, &error))
      throw app::UsageError(error);
  };
  info.run = [&](pc::Machine& machine) { intro::play(machine, *block); };
  return app::run_main(args.argc(), args.argv(), info);
}
