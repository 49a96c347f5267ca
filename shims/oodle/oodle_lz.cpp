#include "oodle/oodle_lz.h"

#include <atomic>

namespace Oodle {
namespace {

std::atomic<Codec> installedCodec{nullptr};
std::atomic<Reporter> installedReporter{nullptr};
std::atomic<bool> reported{false};

} // namespace

Codec installCodec(Codec codec)
{
    return installedCodec.exchange(codec);
}

void setReporter(Reporter reporter)
{
    installedReporter.store(reporter);
}

void resetReport()
{
    reported.store(false);
}

} // namespace Oodle

intptr_t OodleLZ_Decompress(const void* compressed, intptr_t compressedSize, void* raw, intptr_t rawSize, int fuzzSafe,
                            int checkCrc, int verbosity, void* decodeBufferBase, intptr_t decodeBufferSize,
                            void* callback, void* callbackUserData, void* decoderMemory, intptr_t decoderMemorySize,
                            int threadPhase)
{
    if (const Oodle::Codec codec = Oodle::installedCodec.load()) {
        return codec({compressed, compressedSize, raw, rawSize, fuzzSafe, checkCrc, verbosity, decodeBufferBase,
                      decodeBufferSize, callback, callbackUserData, decoderMemory, decoderMemorySize, threadPhase});
    }
    if (!Oodle::reported.exchange(true)) {
        if (const Oodle::Reporter reporter = Oodle::installedReporter.load())
            reporter(Oodle::kUnavailableText);
    }
    return Oodle::kFailed;
}
