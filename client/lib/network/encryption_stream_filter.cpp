#include "network/encryption_stream_filter.h"

#include <algorithm>
#include <cstring>

#include "cstdmf/error_message.h"
#include "cstdmf/memory_istream.h"

namespace OV::Mercury {

namespace {

constexpr size_t kMaxBlockSize = 64;

} // namespace

EncryptionStreamFilter::EncryptionStreamFilter(SmartPointer<NetworkStream> below, BlockCipherPtr cipher)
    : StreamFilter(std::move(below)), cipher_(std::move(cipher)), blockSize_(cipher_->blockSize()),
      receiveChain_(blockSize_, 0), sendChain_(blockSize_, 0)
{
    if (blockSize_ < 6 || blockSize_ > kMaxBlockSize)
        CRITICAL_MSG("EncryptionStreamFilter: Unsupported block size %zu\n", blockSize_);
}

EncryptionStreamFilter::~EncryptionStreamFilter() = default;

bool EncryptionStreamFilter::writeFrom(BinaryIStream& data, bool shouldCork)
{
    const int32_t total = data.remainingLength();
    if (total <= 0)
        return true;
    const auto* bytes = static_cast<const uint8_t*>(data.retrieve(total));
    const auto size = static_cast<size_t>(total);
    size_t at = 0;
    while (at < size) {
        // Each frame is padded on its own: the reader knows where a frame
        // ends but not where a write did.
        size_t frameEnd = size;
        if (size - at >= 2) {
            const uint16_t shortLength = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
            if (shortLength != 0xFFFF) {
                frameEnd = at + 2 + shortLength;
            } else if (size - at >= 6) {
                const uint32_t longLength = uint32_t(bytes[at + 2]) | uint32_t(bytes[at + 3]) << 8 |
                                            uint32_t(bytes[at + 4]) << 16 | uint32_t(bytes[at + 5]) << 24;
                frameEnd = at + 6 + longLength;
            }
        }
        frameEnd = std::min(frameEnd, size);
        while (at < frameEnd) {
            const size_t take = std::min(frameEnd - at, blockSize_);
            uint8_t plain[kMaxBlockSize] = {};
            std::memcpy(plain, bytes + at, take);
            uint8_t chained[kMaxBlockSize];
            for (size_t i = 0; i < blockSize_; ++i)
                chained[i] = plain[i] ^ sendChain_[i];
            uint8_t enciphered[kMaxBlockSize];
            cipher_->encryptBlock(chained, enciphered);
            std::memcpy(sendChain_.data(), plain, blockSize_);
            at += take;
            MemoryIStream block(enciphered, static_cast<int32_t>(blockSize_));
            if (!below().writeFrom(block, shouldCork || at < size))
                return false;
        }
    }
    return true;
}

void EncryptionStreamFilter::decipherBlock(const uint8_t* block, MemoryOStream& out)
{
    uint8_t plain[kMaxBlockSize];
    cipher_->decryptBlock(block, plain);
    for (size_t i = 0; i < blockSize_; ++i) {
        plain[i] ^= receiveChain_[i];
        receiveChain_[i] = plain[i];
    }
    if (frameBytesLeft_ == 0) {
        const uint16_t shortLength = static_cast<uint16_t>(plain[0] | plain[1] << 8);
        if (shortLength != 0xFFFF) {
            frameBytesLeft_ = uint64_t(shortLength) + 2;
        } else {
            const uint32_t longLength =
                uint32_t(plain[2]) | uint32_t(plain[3]) << 8 | uint32_t(plain[4]) << 16 | uint32_t(plain[5]) << 24;
            frameBytesLeft_ = uint64_t(longLength) + 6;
        }
    }
    const auto take = static_cast<int32_t>(std::min<uint64_t>(frameBytesLeft_, blockSize_));
    out.addBlob(plain, take);
    frameBytesLeft_ -= static_cast<uint64_t>(take);
}

int EncryptionStreamFilter::readInto(MemoryOStream& buffer)
{
    const int got = below().readInto(cipherBuffer_);
    if (got < 1)
        return got;
    while (static_cast<size_t>(cipherBuffer_.remainingLength()) >= blockSize_)
        decipherBlock(static_cast<const uint8_t*>(cipherBuffer_.retrieve(static_cast<int32_t>(blockSize_))), buffer);
    if (cipherBuffer_.remainingLength() == 0) {
        cipherBuffer_.reset();
    } else {
        // Keep only the partial block.
        const int32_t rest = cipherBuffer_.remainingLength();
        uint8_t partial[kMaxBlockSize];
        std::memcpy(partial, cipherBuffer_.retrieve(rest), static_cast<size_t>(rest));
        cipherBuffer_.reset();
        cipherBuffer_.addBlob(partial, rest);
    }
    return 1;
}

} // namespace OV::Mercury
