#include "resmgr/pack_oodle_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cstdmf/log.h"
#include "cstdmf/simple_thread.h"
#include "cstdmf/task_system.h"
#include "oodle/oodle_lz.h"

namespace pfs {
namespace {

constexpr uint64_t kHeaderLengthSize = 8;
constexpr uint64_t kPartCountOffset = 24;
constexpr uint64_t kPartSizeOffset = 28;
constexpr uint64_t kPartSizesOffset = 48;

template <class T>
T readLittle(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void logToApp(const char* text)
{
    OV_LOG_TEXT(Logging::Level::Error, "Other", text);
}

// The kit's one-time notice that it is missing goes to the log.
const bool reporterInstalled = (Oodle::setReporter(&logToApp), true);

bool decompress(const char* compressed, uint64_t compressedSize, char* raw, uint64_t rawSize)
{
    const intptr_t produced = OodleLZ_Decompress(
        compressed, static_cast<intptr_t>(compressedSize), raw, static_cast<intptr_t>(rawSize), Oodle::kFuzzSafeYes,
        Oodle::kCheckCrcNo, Oodle::kVerbosityNone, nullptr, 0, nullptr, nullptr, nullptr, 0, Oodle::kDecodeUnthreaded);
    return produced == static_cast<intptr_t>(rawSize);
}

// A reader on a background worker decodes its parts itself: they would wait
// behind it in the queue it occupies.
bool parallelDecodingPossible()
{
    if (!Concurrency::taskManagerInitialised.load())
        return false;
    const Concurrency::TaskQueue* queue = Concurrency::taskQueues[Concurrency::kBackgroundQueue];
    return queue != nullptr && queue->workerCount() > 2 && SimpleThread::currentName().rfind(queue->name(), 0) != 0;
}

} // namespace

OodleDecoder::~OodleDecoder()
{
    waitForParts();
}

bool OodleDecoder::readContainer()
{
    (void)reporterInstalled;
    const char* entry = static_cast<const char*>(accessor_->data());
    const uint64_t size = accessor_->size();
    const char* problem = nullptr;
    uint64_t headerLength = 0;
    if (entry == nullptr) {
        problem = "the entry cannot be mapped";
    } else if (size < kHeaderLengthSize) {
        problem = "no header length";
    } else if ((headerLength = readLittle<uint64_t>(entry)) > size - kHeaderLengthSize ||
               headerLength < kPartSizesOffset) {
        problem = "the header does not fit the entry";
    }
    const char* header = entry + kHeaderLengthSize;
    if (problem == nullptr) {
        partCount_ = readLittle<int32_t>(header + kPartCountOffset);
        partSize_ = readLittle<uint32_t>(header + kPartSizeOffset);
        payload_ = header + headerLength;
        payloadSize_ = size - kHeaderLengthSize - headerLength;
        const uint64_t content = fileData_.unpackedSize;
        if (partCount_ < 1 || partCount_ > kMaxParts) {
            problem = "a part count out of range";
        } else if (kPartSizesOffset + 4 * uint64_t(partCount_) > headerLength) {
            problem = "the part sizes do not fit the header";
        } else if (uint64_t(partSize_) * uint64_t(partCount_) < content ||
                   (partCount_ > 1 && uint64_t(partSize_) * uint64_t(partCount_ - 1) >= content)) {
            problem = "parts that do not cover the content";
        }
    }
    if (problem == nullptr) {
        partStarts_.assign(1, 0);
        for (int32_t i = 0; i < partCount_; ++i) {
            partStarts_.push_back(partStarts_.back() +
                                  readLittle<uint32_t>(header + kPartSizesOffset + 4 * uint64_t(i)));
        }
        if (partStarts_.back() > payloadSize_)
            problem = "parts that run past the entry";
    }
    if (problem != nullptr) {
        OV_LOG(Logging::Level::Error, "Other", "Malformed Oodle container in a pack entry: {}\n", problem);
        return false;
    }
    return true;
}

bool OodleDecoder::decodePart(int32_t index)
{
    const uint64_t rawStart = uint64_t(partSize_) * uint64_t(index);
    const uint64_t rawSize = std::min<uint64_t>(partSize_, fileData_.unpackedSize - rawStart);
    return decompress(payload_ + partStarts_[index], partStarts_[index + 1] - partStarts_[index], output_ + rawStart,
                      rawSize);
}

void OodleDecoder::decodePartOnWorker(const Concurrency::TaskContext* task)
{
    const PartJob& job = *static_cast<const PartJob*>(task->argument);
    if (!job.decoder->decodePart(job.index))
        job.decoder->failed_.store(true, std::memory_order_relaxed);
}

void OodleDecoder::startDecoding(char* output)
{
    output_ = output;
    if (partCount_ == 1 || !parallelDecodingPossible()) {
        if (!decompress(payload_, payloadSize_, output_, fileData_.unpackedSize))
            failed_ = true;
        return;
    }
    jobs_.clear();
    for (int32_t i = 0; i < partCount_; ++i)
        jobs_.push_back({this, i});
    tasks_.reserve(static_cast<size_t>(partCount_));
    for (PartJob& job : jobs_) {
        tasks_.push_back(Concurrency::scheduleTask(&decodePartOnWorker, &job, Concurrency::kBackgroundQueue, true));
    }
}

bool OodleDecoder::waitForParts()
{
    for (Concurrency::TaskHandle& task : tasks_)
        task.wait(WinSync::kInfinite);
    tasks_.clear();
    return !failed_.load(std::memory_order_relaxed);
}

bool OodleDecoder::open(IFileRawAccessorPtr accessor, const FileData& fileData)
{
    waitForParts();
    accessor_ = std::move(accessor);
    fileData_ = fileData;
    position_ = 0;
    failed_ = false;
    output_ = nullptr;
    if (!readContainer())
        return false;
    ownedOutput_.reset(new (std::nothrow) char[std::max<uint64_t>(fileData_.unpackedSize, 1)]);
    if (!ownedOutput_)
        return false;
    startDecoding(ownedOutput_.get());
    return true;
}

BinaryPtr OodleDecoder::decode(IFileRawAccessorPtr accessor, const FileData& fileData)
{
    accessor_ = std::move(accessor);
    fileData_ = fileData;
    failed_ = false;
    if (!readContainer())
        return nullptr;
    // The parts decode straight into the result.
    BinaryPtr block(new BinaryBlock(nullptr, fileData_.unpackedSize));
    if (block->length() != fileData_.unpackedSize)
        return nullptr;
    startDecoding(block->data());
    const bool ok = waitForParts();
    output_ = nullptr;
    return ok ? block : nullptr;
}

int64_t OodleDecoder::read(void* buffer, uint64_t count)
{
    if (!waitForParts() || output_ == nullptr)
        return 0;
    const uint64_t available = static_cast<uint64_t>(std::max<int64_t>(fileData_.unpackedSize - position_, 0));
    const uint64_t n = std::min(count, available);
    std::memcpy(buffer, output_ + position_, n);
    position_ += static_cast<int64_t>(n);
    return static_cast<int64_t>(n);
}

bool OodleDecoder::setOffset(int64_t position)
{
    if (position < 0)
        position = 0;
    if (position > int64_t(fileData_.unpackedSize))
        return false;
    position_ = position;
    return true;
}

std::pair<const void*, uint64_t> OodleDecoder::memoryBlock()
{
    if (!waitForParts() || output_ == nullptr)
        return {nullptr, 0};
    return {output_, fileData_.unpackedSize};
}

} // namespace pfs
