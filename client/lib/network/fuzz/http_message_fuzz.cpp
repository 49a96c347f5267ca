// Parses arbitrary bytes as HTTP request and response heads.
#include <cstddef>
#include <cstdint>

#include "network/http_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    OV::Mercury::HTTPRequest request;
    const char* cursor = text;
    if (request.parse(cursor, size)) {
        request.headerContains("connection", "upgrade");
        request.headerEquals("upgrade", "websocket");
    }
    OV::Mercury::HTTPResponse response;
    cursor = text;
    response.parse(cursor, size);
    return 0;
}
