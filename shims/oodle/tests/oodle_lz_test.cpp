#include "oodle/oodle_lz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> reports;

void record(const char* text)
{
    reports.emplace_back(text);
}

intptr_t copyCodec(const Oodle::DecompressCall& call)
{
    const intptr_t n = call.compressedSize < call.rawSize ? call.compressedSize : call.rawSize;
    std::memcpy(call.raw, call.compressed, static_cast<size_t>(n));
    return n;
}

intptr_t decompress(const char* in, intptr_t inSize, char* out, intptr_t outSize)
{
    return OodleLZ_Decompress(in, inSize, out, outSize, Oodle::kFuzzSafeYes, Oodle::kCheckCrcNo, Oodle::kVerbosityNone,
                              nullptr, 0, nullptr, nullptr, nullptr, 0, Oodle::kDecodeUnthreaded);
}

TEST(OodleShimTest, WithoutCodecFailsAndReportsOnce)
{
    reports.clear();
    Oodle::setReporter(&record);
    Oodle::resetReport();
    char out[4];
    EXPECT_EQ(decompress("abcd", 4, out, 4), Oodle::kFailed);
    EXPECT_EQ(decompress("abcd", 4, out, 4), Oodle::kFailed);
    EXPECT_EQ(reports, std::vector<std::string>{Oodle::kUnavailableText});
    Oodle::setReporter(nullptr);
}

TEST(OodleShimTest, InstalledCodecReceivesTheCall)
{
    EXPECT_EQ(Oodle::installCodec(&copyCodec), nullptr);
    char out[4] = {};
    EXPECT_EQ(decompress("abcd", 4, out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(Oodle::installCodec(nullptr), &copyCodec);
    EXPECT_EQ(decompress("abcd", 4, out, 4), Oodle::kFailed);
}

} // namespace
