#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef/md5_calculator.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using TypeTest::build;

// Records what a type feeds: groups as brackets, values as their bytes.
class RecordingCalculator final : public OV::IMD5Calculator {
public:
    std::string fed;

    void beginGroup(const char* name, bool isList) override { fed += std::string(isList ? "[" : "{") + name + ":"; }
    void endGroup() override { fed += "}"; }
    void addInt32(const char*, int32_t value) override { raw(&value, 4); }
    void addInt16(const char*, int16_t value) override { raw(&value, 2); }
    void addInt8(const char*, int8_t value) override { raw(&value, 1); }
    void addUInt32(const char*, uint32_t value) override { raw(&value, 4); }
    void addUInt16(const char*, uint16_t value) override { raw(&value, 2); }
    void addUInt8(const char*, uint8_t value) override { raw(&value, 1); }
    void addBool(const char*, bool value) override { fed += value ? '\1' : '\0'; }
    void addString(const char*, const char* text, size_t length) override { fed.append(text, length); }
    void addCString(const char*, const char* text) override { fed.append(text, std::strlen(text) + 1); }
    OV::MD5State& md5() override { return state_; }

private:
    void raw(const void* data, size_t length) { fed.append(static_cast<const char*>(data), length); }
    OV::MD5State state_;
};

TEST(DataTypeDigest, EachTypeFeedsItsNameAndSize)
{
    const std::pair<const char*, std::string> feeds[] = {
        {"INT32", "{t:Int\0\x04\0\0\0}"s},
        {"UINT16", "{t:Uint\0\x02\0\0\0}"s},
        {"INT8", "{t:Int\0\x01\0\0\0}"s},
        {"UINT64", "{t:Uint\0\x08\0\0\0}"s},
        {"FLOAT32", "{t:Float\0}"s},
        {"FLOAT64", "{t:Float64\0}"s},
        {"STRING", "{t:String\0}"s},
        {"FILEPATH", "{t:String\0}"s},
        {"BLOB", "{t:Blob\0}"s},
        {"UNICODE_STRING", "{t:UnicodeString\0}"s},
        {"VECTOR3", "{t:Vector\0\x03\0\0\0}"s},
        {"VECTOR4", "{t:Vector\0\x04\0\0\0}"s},
        {"PYTHON", "{t:Python\0}"s},
    };
    for (const auto& [name, expected] : feeds) {
        RecordingCalculator md5;
        build(name)->addToMD5(md5, "t");
        EXPECT_EQ(md5.fed, expected) << name;
    }
}

TEST(DataTypeDigest, AMailboxFeedsNothingAndIsReported)
{
    Logging::testing::ScopedCapture capture;
    const OV::DataTypePtr mailbox = build("MAILBOX");
    OV::MD5Calculator md5;
    mailbox->addToMD5(md5, "t");
    EXPECT_EQ(md5.md5().finish().toHex(), "D41D8CD98F00B204E9800998ECF8427E");
    const auto reported = capture.matching("UnsupportedDataType::addToMD5: MAILBOX used in external interface\n");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].category, "DataTypes");
}

} // namespace
