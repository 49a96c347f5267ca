// Decodes arbitrary text with both decoders and checks that they agree and
// that whatever decodes re-encodes to text that decodes to the same bytes.

#include "cstdmf/base64.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string decoded;
    const bool ok = Base64::decodeToString(text, decoded);

    std::vector<char> buffer(size);
    const int32_t written = Base64::decode(text, buffer.data(), buffer.size());

    if (size % 4 == 0) {
        if (ok != (written >= 0))
            std::abort();
        if (ok && std::string_view(buffer.data(), static_cast<size_t>(written)) != decoded)
            std::abort();
    }
    if (ok) {
        std::string again;
        if (!Base64::decodeToString(Base64::encode(decoded.data(), decoded.size()), again) || again != decoded)
            std::abort();
    }
    return 0;
}
