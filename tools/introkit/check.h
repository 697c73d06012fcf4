// The content limits of a block, and every value of a block outside them.
#pragma once

#include <string>
#include <vector>

#include "intro/block.h"

namespace introkit {

// One line per value outside the limits, naming the field (and the place in
// the scroll text); empty when the block keeps to them all.
std::vector<std::string> check_block(const intro::Block& block);

}  // namespace introkit
