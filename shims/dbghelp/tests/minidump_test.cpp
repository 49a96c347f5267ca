#include "dbghelp/minidump.h"
#include "dbghelp/minidump_reader.h"
#include "dbghelp/stack_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A dump written into an unnamed temporary file and read back whole.
std::string dumpToBytes(const dbghelp::DumpRequest& request)
{
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    EXPECT_TRUE(dbghelp::writeMiniDump(::fileno(file), request));
    std::string bytes;
    std::rewind(file);
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

bool contains(const dbghelp::MiniDump::Memory& range, uint64_t address, std::string_view text)
{
    return address >= range.address && address - range.address + text.size() <= range.bytes.size() &&
           range.bytes.compare(address - range.address, text.size(), text) == 0;
}

TEST(MiniDumpTest, NormalDumpHoldsRegistersMapAndStack)
{
    volatile char marker[] = "stack marker 7d1e";
    ucontext_t context;
    ASSERT_EQ(getcontext(&context), 0);
    dbghelp::DumpException exception;
    exception.code = 0xC0000005;
    exception.signal = 11;
    exception.signalCode = 1;
    exception.parameterCount = 2;
    exception.faultAddress = 0x10;
    exception.instructionAddress = 0x1234;
    exception.parameters[0] = 1;
    exception.parameters[1] = 0x10;
    std::atomic<uint32_t> progress{0};
    const pid_t thread = static_cast<pid_t>(::syscall(SYS_gettid));

    const std::string bytes = dumpToBytes({dbghelp::DumpType::Normal, thread, &context, &exception, &progress});

    std::string error;
    const auto dump = dbghelp::parseMiniDump(bytes, &error);
    ASSERT_TRUE(dump) << error;
    EXPECT_EQ(dump->type, dbghelp::DumpType::Normal);
    EXPECT_EQ(dump->processId, static_cast<uint32_t>(::getpid()));
    EXPECT_EQ(dump->threadId, static_cast<uint32_t>(thread));
    EXPECT_GT(progress.load(), 0u);

    ASSERT_TRUE(dump->exception);
    EXPECT_EQ(dump->exception->code, 0xC0000005u);
    EXPECT_EQ(dump->exception->signal, 11);
    EXPECT_EQ(dump->exception->parameterCount, 2u);
    EXPECT_EQ(dump->exception->faultAddress, 0x10u);
    EXPECT_EQ(dump->exception->instructionAddress, 0x1234u);
    EXPECT_EQ(dump->exception->parameters[1], 0x10u);

    ASSERT_TRUE(dump->context);
    EXPECT_EQ(dump->context->threadId, static_cast<uint32_t>(thread));
    ASSERT_EQ(dump->context->registers.size(), 23u);
    EXPECT_EQ(dump->context->registers[REG_RSP], dbghelp::stackPointer(context));
    EXPECT_EQ(dump->context->registers[REG_RIP], dbghelp::instructionPointer(context));

    EXPECT_NE(dump->memoryMap.find("[stack]"), std::string::npos);
    ASSERT_EQ(dump->memory.size(), 1u);
    const auto markerAddress = reinterpret_cast<uintptr_t>(&marker[0]);
    EXPECT_TRUE(contains(dump->memory[0], markerAddress, "stack marker 7d1e"));
    EXPECT_LE(dump->memory[0].address, dbghelp::stackPointer(context) - 128);
}

TEST(MiniDumpTest, FullMemoryDumpHoldsTheHeap)
{
    const auto heapMarker = std::make_unique<std::string>(100, 'h');
    (*heapMarker)[0] = 'H';
    ucontext_t context;
    ASSERT_EQ(getcontext(&context), 0);

    const std::string bytes =
        dumpToBytes({dbghelp::DumpType::WithFullMemory, static_cast<pid_t>(::syscall(SYS_gettid)), &context});

    const auto dump = dbghelp::parseMiniDump(bytes);
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->type, dbghelp::DumpType::WithFullMemory);
    EXPECT_FALSE(dump->exception);
    const auto address = reinterpret_cast<uintptr_t>(heapMarker->data());
    const dbghelp::MiniDump::Memory* range = dump->memoryAt(address, heapMarker->size());
    ASSERT_NE(range, nullptr);
    EXPECT_TRUE(contains(*range, address, *heapMarker));
    EXPECT_GT(dump->memory.size(), 1u);
}

TEST(MiniDumpTest, DumpWithoutContextHasMapOnly)
{
    const auto dump = dbghelp::parseMiniDump(dumpToBytes({}));
    ASSERT_TRUE(dump);
    EXPECT_FALSE(dump->context);
    EXPECT_FALSE(dump->memoryMap.empty());
    EXPECT_TRUE(dump->memory.empty());
}

std::string streamBytes(uint32_t kind, std::string_view payload)
{
    std::string head(16, '\0');
    const uint64_t size = payload.size();
    std::memcpy(head.data(), &kind, 4);
    std::memcpy(head.data() + 8, &size, 8);
    return head + std::string(payload);
}

std::string dumpHeader(uint32_t magic, uint32_t version, uint32_t type)
{
    const uint32_t fields[6] = {magic, version, type, 1, 2, 0};
    return std::string(reinterpret_cast<const char*>(fields), sizeof(fields));
}

TEST(MiniDumpReaderTest, EveryTruncatedPrefixIsReadWithinItsBounds)
{
    ucontext_t context;
    ASSERT_EQ(getcontext(&context), 0);
    dbghelp::DumpException exception;
    exception.code = 3;
    const std::string written = dumpToBytes({dbghelp::DumpType::Normal, 1, &context, &exception});

    // The written header, exception and context, then a small map and memory
    // stream in place of the real ones, which only make the test slow.
    const size_t exceptionEnd = 24 + 16 + 48;
    const size_t contextEnd = exceptionEnd + 16 + 8 + 23 * 8;
    ASSERT_GT(written.size(), contextEnd);
    const uint64_t address = 0x1000;
    const std::string bytes = written.substr(0, contextEnd) + streamBytes(3, "1000-2000 r--p 0 0:0 0 x\n") +
                              streamBytes(4, std::string(reinterpret_cast<const char*>(&address), 8) + "abcd");
    const auto whole = dbghelp::parseMiniDump(bytes);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(whole->context);
    EXPECT_EQ(whole->context->registers[REG_RSP], dbghelp::stackPointer(context));
    ASSERT_NE(whole->memoryAt(0x1002, 2), nullptr);
    EXPECT_EQ(whole->memoryAt(0x1002, 3), nullptr);

    // Each prefix in a heap block of its exact length, so that a read past its
    // end is caught. A prefix that ends between two streams is a valid dump.
    size_t parsed = 0;
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::unique_ptr<char[]> prefix(new char[length]);
        std::memcpy(prefix.get(), bytes.data(), length);
        std::string error;
        if (dbghelp::parseMiniDump({prefix.get(), length}, &error))
            ++parsed;
        else
            EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(parsed, 4u); // after the header, the exception, the context and the map
}

TEST(MiniDumpReaderTest, RefusesMalformedDumps)
{
    const auto header = dumpHeader;
    // A stream head that claims `size` bytes, whatever follows.
    const auto stream = [](uint32_t kind, uint64_t size, std::string payload) {
        std::string head = streamBytes(kind, "").substr(0, 8);
        head.append(reinterpret_cast<const char*>(&size), 8);
        return head + payload;
    };
    const uint32_t magic = 0x4D44564F;
    const std::string valid = header(magic, 1, 0);
    ASSERT_TRUE(dbghelp::parseMiniDump(valid));

    struct Case {
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {header(0x12345678, 1, 0), "not a dump"},
        {header(magic, 2, 0), "unknown format version"},
        {header(magic, 1, 1), "unknown dump type"},
        {valid + stream(4, 100, "short"), "stream runs past the end"},
        {valid + stream(4, 4, "abcd"), "truncated memory address"},
        {valid + stream(2, 8, std::string("\1\0\0\0\xFF\xFF\xFF\xFF", 8)), "truncated registers"},
        {valid + stream(1, 4, "abcd"), "truncated exception"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(dbghelp::parseMiniDump(c.bytes, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // Unknown kinds are skipped.
    EXPECT_TRUE(dbghelp::parseMiniDump(valid + stream(99, 3, "xyz")));
}

} // namespace
