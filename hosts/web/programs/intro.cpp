// intro in the page: the built-in show, or the block the page was given.
#include <memory>

#include "hosts/web/boot.h"
#include "intro/block.h"
#include "intro/player.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  return hosts::web::boot(argc, argv, {"intro", [](pc::Machine& m, const std::string& file) {
                                         // The block lives on the heap, so it takes no room on the
                                         // program's stack.
                                         auto block =
                                             std::make_unique<intro::Block>(intro::default_block());
                                         // An empty name keeps the default block.
                                         if (!file.empty()) {
                                           std::string error;
                                           if (!intro::read_block_file(file, *block, &error)) {
                                             // The reason is set before the exit, so that end_line
                                             // shows the read error instead of its general text
                                             // for code 2.
                                             m.exit_reason = error;
                                             m.exit(2);
                                           }
                                         }
                                         intro::play(m, *block);
                                       }});
}
