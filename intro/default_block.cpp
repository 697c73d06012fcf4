// The built-in show: the block made at build time from content/intro/.
#include <memory>

#include "intro/block.h"

namespace intro {

extern const unsigned char default_block_image[];
extern const unsigned long default_block_image_size;

const Block& default_block() {
  static const std::unique_ptr<Block> block = [] {
    auto b = std::make_unique<Block>();
    load_image(*b, default_block_image, default_block_image_size);
    return b;
  }();
  return *block;
}

}  // namespace intro
