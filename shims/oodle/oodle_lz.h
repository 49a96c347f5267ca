#pragma once

#include <cstdint>

// The one call the client makes of the Oodle Data kit: decompress a complete
// compressed stream into a buffer of known size. The kit is proprietary and
// not on this machine, so by default the call reports, once per process, that
// it is unavailable and fails every time; tests install a codec of their own.
namespace Oodle {

// Argument values the client passes.
inline constexpr int kFuzzSafeYes = 1;
inline constexpr int kCheckCrcNo = 0;
inline constexpr int kVerbosityNone = 0;
inline constexpr int kDecodeUnthreaded = 3;

// What a call gives: the number of bytes written into the raw buffer, which
// is the raw size on success; kFailed otherwise.
inline constexpr intptr_t kFailed = 0;

struct DecompressCall {
    const void* compressed;
    intptr_t compressedSize;
    void* raw;
    intptr_t rawSize;
    int fuzzSafe;
    int checkCrc;
    int verbosity;
    void* decodeBufferBase;
    intptr_t decodeBufferSize;
    void* callback;
    void* callbackUserData;
    void* decoderMemory;
    intptr_t decoderMemorySize;
    int threadPhase;
};

// Runs on any thread, several at once.
using Codec = intptr_t (*)(const DecompressCall& call);
// Receives the one-time notice that no codec is installed.
using Reporter = void (*)(const char* text);

// Installs a codec (null restores the unavailable default); returns the one
// it replaces.
Codec installCodec(Codec codec);
// Where the unavailability notice goes; without a reporter it is dropped.
void setReporter(Reporter reporter);
// Lets the next call without a codec report again (for tests).
void resetReport();

inline constexpr const char* kUnavailableText = "Oodle Data decompressor is not available on this platform\n";

} // namespace Oodle

intptr_t OodleLZ_Decompress(const void* compressed, intptr_t compressedSize, void* raw, intptr_t rawSize, int fuzzSafe,
                            int checkCrc, int verbosity, void* decodeBufferBase, intptr_t decodeBufferSize,
                            void* callback, void* callbackUserData, void* decoderMemory, intptr_t decoderMemorySize,
                            int threadPhase);
