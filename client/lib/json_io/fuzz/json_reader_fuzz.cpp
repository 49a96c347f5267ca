// Parses arbitrary bytes and walks whatever parses with every typed read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json_io/json_reader.h"

namespace {

constexpr int maxDepth = 32;

void walk(const json_io::Reader& reader, int depth);

void walkObject(const json_io::ObjectReader& object, int depth)
{
    for (const auto& entry : object) {
        object.hasMember(entry.key);
        walk(entry.value, depth + 1);
    }
    object.member("missing");
}

void walk(const json_io::Reader& reader, int depth)
{
    if (depth > maxDepth)
        return;
    int64_t i64 = 0;
    int32_t i32 = 0;
    float f = 0;
    std::string s;
    Vector4 v;
    Matrix m;
    reader.read(i64);
    reader.read(i32);
    reader.read(f);
    reader.read(s);
    reader.read(v);
    reader.read(m);
    walkObject(reader.asObject(), depth);
    const json_io::ArrayReader array = reader.asArray();
    if (array.isValid()) {
        for (uint32_t i = 0; i <= array.size(); ++i)
            walk(array.element(i), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    json_io::readFrom(std::string_view(reinterpret_cast<const char*>(data), size),
                      [](const json_io::ObjectReader& root) {
                          walkObject(root, 0);
                          return true;
                      });
    return 0;
}
