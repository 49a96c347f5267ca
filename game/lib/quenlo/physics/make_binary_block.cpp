#include "quenlo/physics/make_binary_block.h"

namespace Physics {

BinaryPtr makeBinaryBlock(const std::string& bytes)
{
    return BinaryPtr(new BinaryBlock(bytes.data(), bytes.size()));
}

} // namespace Physics
