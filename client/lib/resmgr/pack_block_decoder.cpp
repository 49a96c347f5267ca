#include "resmgr/pack_block_decoder.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/simple_thread.h"
#include "cstdmf/task_system.h"
#include "resmgr/internal/block_buffer_pool.h"
#include "resmgr/internal/block_inflate.h"
#include "resmgr/internal/inflate_context_pool.h"

namespace pfs {

struct BlockDecoder::Inflater {
    z_stream stream{};
    std::unique_ptr<Bytef[]> input{new (std::nothrow) Bytef[kBlockSize]};
    // Blocks of this decoder on workers; a worker decrements it last.
    std::atomic<int32_t> pendingJobs{0};
    std::atomic<bool> failed{false};
};

namespace {

constexpr uint64_t kTableStart = 8;

enum BlockKind : uint32_t { kStored = 0, kDeflated = 1 };

uint32_t storedLength(uint32_t descriptor)
{
    return (descriptor & 0xFFFF) + 1;
}
uint32_t blockKind(uint32_t descriptor)
{
    return (descriptor >> 16) & 3;
}

bool isWorkerOf(uint8_t queueIndex)
{
    const Concurrency::TaskQueue* queue = Concurrency::taskQueues[queueIndex];
    return queue != nullptr && SimpleThread::currentName().rfind(queue->name(), 0) == 0;
}

// A reader on an immediate worker decodes its blocks itself: its blocks
// would wait behind it in the queue it occupies.
bool workersUsable()
{
    return Concurrency::taskManagerInitialised.load() &&
           Concurrency::taskQueues[Concurrency::kImmediateQueue] != nullptr &&
           !isWorkerOf(Concurrency::kImmediateQueue);
}

void inflateOnWorker(const Concurrency::TaskContext* task)
{
    auto* context = static_cast<internal::InflateContext*>(task->argument);
    const bool ok = internal::inflateBlock(context->stream, context->input.get(), context->inputSize, context->skip,
                                           context->destination, context->capacity);
    if (!ok)
        context->failed->store(true, std::memory_order_relaxed);
    std::atomic<int32_t>* pending = context->pendingJobs;
    internal::InflateContextPool::instance().give(context);
    pending->fetch_sub(1, std::memory_order_release);
}

void logTruncated(uint64_t index, uint64_t wanted, int64_t got)
{
    OV_LOG(Logging::Level::Error, "Other", "Can't read block {} of a pack entry: {} of {} stored bytes\n", index,
           got < 0 ? 0 : got, wanted);
}

} // namespace

BlockDecoder::BlockDecoder() : inflater_(new Inflater)
{
    const int result = inflateInit2(&inflater_->stream, internal::kRawWindowBits);
    if (result != Z_OK)
        CRITICAL_MSG("ZLib decoder error: %d", result);
}

BlockDecoder::~BlockDecoder()
{
    waitForWorkers();
    internal::giveBlockBuffer(blockBuffer_);
    inflateEnd(&inflater_->stream);
}

uint64_t BlockDecoder::blockContentSize(uint64_t index) const
{
    return std::min(kBlockSize, unpackedSize_ - index * kBlockSize);
}

bool BlockDecoder::readTable(const FileData& fileData)
{
    unpackedSize_ = fileData.unpackedSize;
    blockCount_ = (unpackedSize_ + kBlockSize - 1) / kBlockSize;
    const uint64_t storedSize = accessor_->size();
    const char* problem = nullptr;

    uint32_t head[2] = {};
    if (storedSize < kTableStart || accessor_->read(head, sizeof head, 0) != int64_t(sizeof head)) {
        problem = "no block count";
    } else if (head[1] < blockCount_) {
        problem = "fewer blocks than the content needs";
    } else if (kTableStart + 4 * uint64_t(head[1]) > storedSize) {
        problem = "the table runs past the entry";
    }
    if (problem == nullptr && blockCount_ > 0) {
        table_.resize(blockCount_);
        const int64_t tableBytes = static_cast<int64_t>(4 * blockCount_);
        if (accessor_->read(table_.data(), static_cast<uint64_t>(tableBytes), kTableStart) != tableBytes) {
            problem = "the table cannot be read";
        }
    }
    if (problem == nullptr) {
        blockStarts_.resize(blockCount_);
        uint64_t next = kTableStart + 4 * uint64_t(head[1]);
        for (uint64_t i = 0; i < blockCount_ && problem == nullptr; ++i) {
            const uint32_t descriptor = table_[i];
            blockStarts_[i] = next;
            next += storedLength(descriptor);
            if (blockKind(descriptor) != kStored && blockKind(descriptor) != kDeflated) {
                problem = "a block of undefined kind";
            } else if (blockKind(descriptor) == kStored && storedLength(descriptor) != blockContentSize(i)) {
                problem = "a stored block of the wrong length";
            } else if (next > storedSize) {
                problem = "the blocks run past the entry";
            }
        }
    }
    if (problem != nullptr) {
        OV_LOG(Logging::Level::Error, "Other", "Malformed block table in a pack entry: {}\n", problem);
        return false;
    }
    return true;
}

bool BlockDecoder::decodeBlock(uint64_t index, uint64_t skip, char* destination, bool mayDelegate)
{
    const uint32_t descriptor = table_[index];
    const uint32_t length = storedLength(descriptor);
    const uint64_t start = blockStarts_[index];
    const uint64_t capacity = blockContentSize(index) - skip;

    if (blockKind(descriptor) == kStored) {
        const int64_t got = accessor_->read(destination, capacity, start + skip);
        if (got != static_cast<int64_t>(capacity)) {
            logTruncated(index, capacity, got);
            return false;
        }
        return true;
    }

    internal::InflateContext* context =
        mayDelegate && useWorkers_ ? internal::InflateContextPool::instance().take() : nullptr;
    if (context != nullptr) {
        const int64_t got = accessor_->read(context->input.get(), length, start);
        if (got != static_cast<int64_t>(length)) {
            internal::InflateContextPool::instance().give(context);
            logTruncated(index, length, got);
            return false;
        }
        context->inputSize = length;
        context->skip = skip;
        context->destination = destination;
        context->capacity = capacity;
        context->pendingJobs = &inflater_->pendingJobs;
        context->failed = &inflater_->failed;
        inflater_->pendingJobs.fetch_add(1, std::memory_order_relaxed);
        Concurrency::taskQueues[Concurrency::kImmediateQueue]->scheduleTask(&inflateOnWorker, context, false);
        return true;
    }

    if (!inflater_->input)
        return false;
    const int64_t got = accessor_->read(inflater_->input.get(), length, start);
    if (got != static_cast<int64_t>(length)) {
        logTruncated(index, length, got);
        return false;
    }
    return internal::inflateBlock(inflater_->stream, inflater_->input.get(), length, skip, destination, capacity);
}

bool BlockDecoder::waitForWorkers()
{
    while (inflater_->pendingJobs.load(std::memory_order_acquire) != 0)
        sched_yield();
    return !inflater_->failed.exchange(false, std::memory_order_relaxed);
}

BinaryPtr BlockDecoder::decode(IFileRawAccessorPtr accessor, const FileData& fileData)
{
    accessor_ = std::move(accessor);
    if (!readTable(fileData))
        return nullptr;
    BinaryPtr block(new BinaryBlock(nullptr, unpackedSize_));
    if (block->length() != unpackedSize_)
        return nullptr;
    useWorkers_ = workersUsable();

    bool ok = true;
    for (uint64_t i = 0; i < blockCount_ && ok; ++i) {
        const bool last = i + 1 == blockCount_;
        ok = decodeBlock(i, 0, block->data() + i * kBlockSize, !last);
    }
    // Workers write into the block: it must not go before they are done.
    const bool workersOk = waitForWorkers();
    return ok && workersOk ? block : nullptr;
}

bool BlockDecoder::open(IFileRawAccessorPtr accessor, const FileData& fileData)
{
    accessor_ = std::move(accessor);
    position_ = 0;
    offsetInBlock_ = 0;
    blockIndex_ = 0;
    blockFill_ = 0;
    opened_ = false;
    if (!readTable(fileData))
        return false;
    if (blockBuffer_ == nullptr)
        blockBuffer_ = internal::takeBlockBuffer();
    useWorkers_ = workersUsable();
    opened_ = blockBuffer_ != nullptr;
    return opened_;
}

int64_t BlockDecoder::read(void* buffer, uint64_t count)
{
    if (!opened_ || blockIndex_ >= blockCount_)
        return 0;
    char* out = static_cast<char*>(buffer);
    const uint64_t startBlock = blockIndex_;
    const int64_t startOffset = offsetInBlock_;

    const uint64_t reach = static_cast<uint64_t>(offsetInBlock_) + count;
    const uint64_t touched = std::min(reach / kBlockSize + (reach % kBlockSize != 0), blockCount_ - blockIndex_);
    uint64_t delivered = 0;
    bool ok = true;
    for (uint64_t t = 0; t < touched && ok; ++t) {
        const bool lastTouched = t + 1 == touched;
        if (blockFill_ == 0 && !lastTouched) {
            // Every touched block but the last is wanted to its end: no need to
            // go through the stream's own buffer.
            const uint64_t skip = static_cast<uint64_t>(offsetInBlock_);
            ok = decodeBlock(blockIndex_, skip, out + delivered, true);
            delivered += blockContentSize(blockIndex_) - skip;
            ++blockIndex_;
            offsetInBlock_ = 0;
            continue;
        }
        if (blockFill_ == 0) {
            ok = decodeBlock(blockIndex_, 0, blockBuffer_, false);
            if (!ok)
                break;
            blockFill_ = static_cast<int64_t>(blockContentSize(blockIndex_));
        }
        const int64_t available = std::max<int64_t>(blockFill_ - offsetInBlock_, 0);
        const int64_t n = std::min<int64_t>(available, static_cast<int64_t>(count - delivered));
        std::memcpy(out + delivered, blockBuffer_ + offsetInBlock_, static_cast<size_t>(n));
        offsetInBlock_ += n;
        delivered += static_cast<uint64_t>(n);
        if (offsetInBlock_ >= blockFill_) {
            ++blockIndex_;
            blockFill_ = 0;
            offsetInBlock_ = 0;
        }
    }
    const bool workersOk = waitForWorkers();
    if (!ok || !workersOk) {
        // Nothing delivered: the stream stays where the read found it.
        blockIndex_ = startBlock;
        offsetInBlock_ = startOffset;
        blockFill_ = 0;
        return 0;
    }
    position_ += static_cast<int64_t>(delivered);
    return static_cast<int64_t>(delivered);
}

bool BlockDecoder::setOffset(int64_t position)
{
    if (!opened_)
        return false;
    const uint64_t target = static_cast<uint64_t>(position);
    const uint64_t block = target / kBlockSize;
    if (block >= blockCount_)
        return false;
    position_ = position;
    if (block != blockIndex_) {
        blockIndex_ = block;
        blockFill_ = 0;
    }
    offsetInBlock_ = static_cast<int64_t>(target - block * kBlockSize);
    return true;
}

} // namespace pfs
