#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include <string>

#include "cstdmf/error_message.h"
#include "cstdmf/task_system.h"
#include "resmgr/binary_block.h"
#include "resmgr/file_streamer.h"

namespace PackTest {

inline std::string text(const BinaryPtr& block)
{
    return block ? std::string(block->cdata(), block->length()) : "<null>";
}

// Reads on in pieces of `piece` bytes until the end or `limit` bytes.
inline std::string readPieces(IFileStreamer& streamer, uint64_t piece, uint64_t limit = UINT64_MAX)
{
    std::string out;
    std::string buffer(piece, '\0');
    while (streamer.bytesRemaining() > 0 && out.size() < limit) {
        const uint64_t got = streamer.read(std::min(piece, limit - out.size()), buffer.data());
        if (got == 0)
            break;
        out.append(buffer.data(), got);
    }
    return out;
}

inline std::string readAt(IFileStreamer& streamer, uint64_t offset, uint64_t count)
{
    EXPECT_TRUE(streamer.setOffset(offset)) << offset;
    std::string out(count, '\0');
    out.resize(streamer.read(count, out.data()));
    return out;
}

// In a death test's child: a fatal error writes its text to stderr and
// ends the process with exit code 7.
inline void exitOnCriticalMessage()
{
    ErrorMessageHelper::criticalCallback = [](const ErrorMessageHelper&, const char* text) {
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
        ::_exit(7);
    };
}

// Brings the task queues up for its lifetime: blocks and Oodle parts then go
// to workers.
class ScopedTaskManager {
public:
    explicit ScopedTaskManager(bool on = true)
    {
        if (on)
            Concurrency::initTaskManager(8, 4);
    }
    ~ScopedTaskManager() { Concurrency::finiTaskManager(); }
    ScopedTaskManager(const ScopedTaskManager&) = delete;
    ScopedTaskManager& operator=(const ScopedTaskManager&) = delete;
};

} // namespace PackTest
