#include "resmgr/binary_block.h"

BinaryBlock::BinaryBlock(const void* data, size_t length)
    : bytes_(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length)
{
}
