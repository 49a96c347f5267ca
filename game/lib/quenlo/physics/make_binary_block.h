#pragma once

#include <string>

#include "resmgr/binary_block.h"

namespace Physics {

// A new block owning a copy of the string's bytes (zero bytes included; the
// length counts, not a terminator). When its storage cannot be had the
// block comes back empty, as BinaryBlock leaves it.
BinaryPtr makeBinaryBlock(const std::string& bytes);

} // namespace Physics
