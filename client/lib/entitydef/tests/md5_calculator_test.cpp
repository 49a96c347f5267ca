#include "entitydef/md5_calculator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string hexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The digest of what the calculator was fed against the digest of the
// bytes it should have been fed.
std::string digestOf(OV::MD5Calculator& md5)
{
    return md5.md5().finish().toHex();
}

std::string digestOfBytes(const std::string& bytes)
{
    OV::MD5State state;
    state.append(bytes.data(), bytes.size());
    return state.finish().toHex();
}

TEST(MD5Calculator, FeedsValuesOnlyLeastSignificantByteFirst)
{
    struct Feed {
        const char* what;
        void (*feed)(OV::MD5Calculator&);
        std::string bytes;
    };
    using namespace std::string_literals;
    const Feed feeds[] = {
        {"cstring", [](OV::MD5Calculator& m) { m.addCString("name", "Int"); }, "Int\0"s},
        {"string", [](OV::MD5Calculator& m) { m.addString("name", "Int", 3); }, "Int"},
        {"int32", [](OV::MD5Calculator& m) { m.addInt32("size", 4); }, "\x04\0\0\0"s},
        {"uint16", [](OV::MD5Calculator& m) { m.addUInt16("k", 0x1234); }, "\x34\x12"},
        {"int16", [](OV::MD5Calculator& m) { m.addInt16("k", -2); }, "\xFE\xFF"},
        {"int8 and uint8",
         [](OV::MD5Calculator& m) {
             m.addInt8("k", -1);
             m.addUInt8("k", 7);
         },
         "\xFF\x07"},
        {"uint32", [](OV::MD5Calculator& m) { m.addUInt32("k", 0xA1B2C3D4); }, "\xD4\xC3\xB2\xA1"},
        {"bool",
         [](OV::MD5Calculator& m) {
             m.addBool("k", true);
             m.addBool("k", false);
         },
         "\x01\0"s},
        {"groups add nothing",
         [](OV::MD5Calculator& m) {
             m.beginGroup("type", false);
             m.beginGroup(nullptr, true);
             m.endGroup();
             m.addCString("name", "Uint");
             m.endGroup();
         },
         "Uint\0"s},
    };
    for (const Feed& feed : feeds) {
        OV::MD5Calculator md5;
        feed.feed(md5);
        EXPECT_EQ(digestOf(md5), digestOfBytes(feed.bytes)) << feed.what << " " << hexOf(feed.bytes);
    }
}

TEST(MD5Calculator, NothingFedIsTheDigestOfNoBytes)
{
    OV::MD5Calculator md5;
    md5.beginGroup("a", false);
    md5.endGroup();
    EXPECT_EQ(digestOf(md5), "D41D8CD98F00B204E9800998ECF8427E");
}

} // namespace
