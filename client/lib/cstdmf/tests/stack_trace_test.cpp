#include "cstdmf/stack_trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

struct Trace {
    char buffer[4096];
    ZU::StringBuilder builder{buffer, sizeof(buffer)};
    std::string text() const { return builder.buffer; }
};

int callLine = 0;

__attribute__((noinline)) size_t captureInHelper(uintptr_t* frames)
{
    callLine = __LINE__ + 1;
    const size_t count = StackTrace::capture(frames, 0);
    asm volatile("");
    return count;
}

__attribute__((noinline)) int anchor()
{
    asm volatile("");
    return 0;
}

TEST(StackTraceTest, FormatsTheCallingThreadsFrames)
{
    ASSERT_TRUE(StackTrace::init());
    uintptr_t frames[StackTrace::maxFrames];
    const size_t count = captureInHelper(frames);
    ASSERT_GE(count, 4u);

    Trace trace;
    const uint32_t self = static_cast<uint32_t>(::gettid());
    StackTrace::formatTrace(frames, count, self, trace.builder);
    const std::string text = trace.text();
    EXPECT_TRUE(text.starts_with("Current thread #" + std::to_string(self) + " native trace:\n")) << text;
    const size_t firstLine = text.find('\n') + 1;
    const std::string firstFrame = text.substr(firstLine, text.find('\n', firstLine) + 1 - firstLine);
    EXPECT_TRUE(firstFrame.ends_with("stack_trace_test.cpp(" + std::to_string(callLine) +
                                     ") : cstdmf_tests!(anonymous namespace)::captureInHelper()\n"))
        << text;
    // One line per frame but the two outermost.
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), 1 + count - 2);
}

TEST(StackTraceTest, LeavesOutTheTwoOutermostFrames)
{
    ASSERT_TRUE(StackTrace::init());
    const auto address = reinterpret_cast<uintptr_t>(&anchor);
    const uintptr_t frames[5] = {address, address, address, 0x10, 0x20};
    Trace five;
    StackTrace::formatTrace(frames, 5, 0, five.builder);
    const std::string text = five.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    EXPECT_TRUE(text.starts_with("Current thread #0 native trace:\n"));

    Trace one;
    StackTrace::formatTrace(frames, 1, 0, one.builder);
    EXPECT_EQ(one.text(), "Current thread #0 native trace:\n");
}

TEST(StackTraceTest, NamesOtherThreadsButCannotWalkThem)
{
    ASSERT_TRUE(StackTrace::init());
    uintptr_t frames[StackTrace::maxFrames];
    const uint32_t other = static_cast<uint32_t>(::gettid()) + 1;
    EXPECT_EQ(StackTrace::capture(frames, other), 0u);
    Trace trace;
    StackTrace::formatTrace(frames, 0, other, trace.builder);
    EXPECT_EQ(trace.text(), "Thread #" + std::to_string(other) + " native trace:\n");
}

TEST(StackTraceTest, DescribesAddresses)
{
    ASSERT_TRUE(StackTrace::init());
    char symbol[StackTrace::textSize];
    char file[StackTrace::textSize];
    int line = -1;
    EXPECT_TRUE(StackTrace::describeAddress(reinterpret_cast<uintptr_t>(&anchor), symbol, file, &line));
    EXPECT_STREQ(symbol, "cstdmf_tests!(anonymous namespace)::anchor()");
    EXPECT_TRUE(std::string(file).ends_with("stack_trace_test.cpp")) << file;
    EXPECT_GT(line, 0);

    // Code without a name or line: the address stands in for the function.
    EXPECT_FALSE(StackTrace::describeAddress(0x10, symbol, file, &line));
    EXPECT_STREQ(symbol, "!0x0000000000000010");
    EXPECT_STREQ(file, "");
    EXPECT_EQ(line, 0);
    EXPECT_FALSE(StackTrace::describeAddress(0x10, nullptr, nullptr, nullptr));
}

} // namespace
