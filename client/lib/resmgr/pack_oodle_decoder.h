#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "cstdmf/task_handle.h"
#include "cstdmf/task_queue.h"
#include "resmgr/pack_decoder.h"

namespace pfs {

// Kinds 3 to 7: the Oodle container, a header and parts compressed apart
// (see pack_format.txt). The entry is mapped into memory and decoded as a
// whole when the decoder opens; with more than one part and a "Background
// queue" of at least 3 workers the parts decode there in parallel, and every
// access to the content waits for them first.
class OodleDecoder final : public IDecoder {
public:
    static constexpr int32_t kMaxParts = 64;

    OodleDecoder() = default;
    ~OodleDecoder() override;

    BinaryPtr decode(IFileRawAccessorPtr accessor, const FileData& fileData) override;
    bool open(IFileRawAccessorPtr accessor, const FileData& fileData) override;
    int64_t read(void* buffer, uint64_t count) override;
    bool setOffset(int64_t position) override;
    int64_t tell() override { return position_; }
    bool hasMemoryBlock() override { return true; }
    std::pair<const void*, uint64_t> memoryBlock() override;

private:
    struct PartJob {
        OodleDecoder* decoder;
        int32_t index;
    };

    // Maps the entry and checks the container; logs what is wrong.
    bool readContainer();
    // Starts decoding into `output`.
    void startDecoding(char* output);
    bool decodePart(int32_t index);
    static void decodePartOnWorker(const Concurrency::TaskContext* task);
    // Waits for the parts still decoding; false when decoding failed.
    bool waitForParts();

    IFileRawAccessorPtr accessor_;
    FileData fileData_{};
    std::unique_ptr<char[]> ownedOutput_;
    char* output_ = nullptr;
    const char* payload_ = nullptr;
    uint64_t payloadSize_ = 0;
    int32_t partCount_ = 0;
    uint32_t partSize_ = 0;
    // Where each part's compressed bytes start in the payload; one entry more
    // than there are parts, the last being the end of the parts.
    std::vector<uint64_t> partStarts_;
    std::vector<PartJob> jobs_;
    std::vector<Concurrency::TaskHandle> tasks_;
    std::atomic<bool> failed_{false};
    int64_t position_ = 0;
};

} // namespace pfs
