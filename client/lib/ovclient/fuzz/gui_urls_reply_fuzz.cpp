// Random gurler replies through the parse and the table fill, as a 200
// reply takes them: neither may fail on the server's bytes. The first byte
// chooses the realm the fill looks for.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ovclient/url_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    static const char* const realms[] = {"EU", "US", "root", "auth"};
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    OV::UrlConfig config;
    if (const DataSectionPtr root = OV::UrlConfig::parseReply(body)) {
        config.fillUrlData(root, realms[data[0] % 4]);
        for (const auto& [id, entry] : config.urls()) {
            config.getAuthUrl(id);
        }
    }
    return 0;
}
