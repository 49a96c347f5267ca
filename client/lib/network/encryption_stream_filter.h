#pragma once

#include <cstdint>
#include <vector>

#include "cstdmf/memory_ostream.h"
#include "network/block_cipher.h"
#include "network/stream_filter.h"

namespace OV::Mercury {

// Enciphers a TCP channel's byte stream block by block, each plain block
// chained to the previous one of its direction (TCP.md). Each write is padded
// to whole blocks; the reader drops the padding by the frame lengths it finds
// in the deciphered stream.
class EncryptionStreamFilter final : public StreamFilter {
public:
    EncryptionStreamFilter(SmartPointer<NetworkStream> below, BlockCipherPtr cipher);
    ~EncryptionStreamFilter() override;

    bool writeFrom(BinaryIStream& data, bool shouldCork) override;
    int readInto(MemoryOStream& buffer) override;
    std::string streamToString() const override { return "enc+" + below().streamToString(); }

private:
    void decipherBlock(const uint8_t* block, MemoryOStream& out);

    BlockCipherPtr cipher_;
    size_t blockSize_;
    MemoryOStream cipherBuffer_{64};
    uint64_t frameBytesLeft_ = 0;
    std::vector<uint8_t> receiveChain_;
    std::vector<uint8_t> sendChain_;
};

} // namespace OV::Mercury
