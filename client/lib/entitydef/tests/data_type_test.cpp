#include "entitydef/data_type.h"

#include <gtest/gtest.h>

#include <string>

#include "cstdmf/memory_ostream.h"
#include "cstdmf/tests/scoped_capture.h"
#include "entitydef/data_sink.h"
#include "entitydef/data_source.h"
#include "entitydef/meta_data_type.h"
#include "entitydef/packed_length.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_data_source.h"
#include "script_harness.h"

// Small types of the test's own drive the walks: bytes, lists of a nested
// type (optionally in a substream when persistent-only) and a type without
// elements.
namespace {

using namespace std::string_literals;
using EntityDefTest::repr;
using EntityDefTest::value;

class TestMetaType final : public OV::MetaDataType {
public:
    const char* name() const override { return "TEST"; }
    OV::DataTypePtr getType(DataSectionPtr) override { return nullptr; }
};
TestMetaType testMetaType;

class TestType : public OV::DataType {
public:
    TestType() : DataType(&testMetaType, false) {}
    void setDefaultSection(DataSectionPtr) override {}
    bool getDefaultValue(OV::DataSink&) const override { return false; }
    bool isSameType(ScriptObject) const override { return false; }
    int fixedStreamSize() const override { return -1; }
    bool addToSection(OV::DataSource&, DataSectionPtr) const override { return false; }
    bool createFromSection(DataSectionPtr, OV::DataSink&) const override { return false; }
    void addToMD5(OV::IMD5Calculator&, const char*) const override {}
};

// One byte, read without looking at the stream's error flag.
class ByteType final : public TestType {
    class Element final : public StreamElement {
    public:
        bool fromSourceToStream(OV::DataSource& source, BinaryOStream& stream) const override
        {
            uint8_t value = 0;
            const bool ok = source.read(value);
            *static_cast<uint8_t*>(stream.reserve(1)) = value;
            return ok;
        }
        bool fromStreamToSink(BinaryIStream& stream, OV::DataSink& sink) const override
        {
            return sink.write(*static_cast<const uint8_t*>(stream.retrieve(1)));
        }
    };

public:
    StreamElementPtr getStreamElement(size_t index, size_t& size, bool&, bool) const override
    {
        size = 1;
        return index == 0 ? std::make_unique<Element>() : nullptr;
    }
};

class EmptyType final : public TestType {
public:
    StreamElementPtr getStreamElement(size_t, size_t&, bool&, bool) const override { return nullptr; }
};

class ListType final : public TestType {
public:
    ListType(OV::DataTypePtr element, bool inSubstream) : element_(std::move(element)), inSubstream_(inSubstream) {}

    StreamElementPtr getStreamElement(size_t index, size_t& size, bool&, bool persistentOnly) const override
    {
        const bool substream = inSubstream_ && persistentOnly;
        if (index == 0) {
            return std::make_unique<Start>(size, substream);
        }
        if (index <= 2 * size) {
            const size_t item = (index - 1) / 2;
            if (index % 2 == 1) {
                return std::make_unique<Enter>(item, element_);
            }
            return std::make_unique<Leave>();
        }
        if (index == 2 * size + 1) {
            return std::make_unique<End>(substream);
        }
        return nullptr;
    }

private:
    class Start final : public StreamElement {
    public:
        Start(size_t& size, bool substream) : size_(size), substream_(substream) {}
        bool isSubstreamStart() const override { return substream_; }
        bool fromSourceToStream(OV::DataSource& source, BinaryOStream& stream) const override
        {
            size_t count = 0;
            const bool ok = source.beginSequence(count);
            OV::writePackedLength(stream, int32_t(count));
            size_ = count;
            return ok;
        }
        bool fromStreamToSink(BinaryIStream& stream, OV::DataSink& sink) const override
        {
            size_ = size_t(OV::readPackedLength(stream));
            return sink.beginArray(nullptr, size_);
        }

    private:
        size_t& size_;
        bool substream_;
    };
    class Enter final : public StreamElement {
    public:
        Enter(size_t item, OV::DataTypePtr element) : item_(item), element_(std::move(element)) {}
        bool childType(OV::DataTypePtr& type) const override
        {
            type = element_;
            return true;
        }
        bool fromSourceToStream(OV::DataSource& source, BinaryOStream&) const override
        {
            return source.enterItem(item_);
        }
        bool fromStreamToSink(BinaryIStream&, OV::DataSink& sink) const override { return sink.enterItem(item_); }

    private:
        size_t item_;
        OV::DataTypePtr element_;
    };
    class Leave final : public StreamElement {
    public:
        bool fromSourceToStream(OV::DataSource& source, BinaryOStream&) const override { return source.leaveItem(); }
        bool fromStreamToSink(BinaryIStream&, OV::DataSink& sink) const override { return sink.leaveItem(); }
    };
    class End final : public StreamElement {
    public:
        explicit End(bool substream) : substream_(substream) {}
        bool isSubstreamEnd() const override { return substream_; }
        bool fromSourceToStream(OV::DataSource&, BinaryOStream&) const override { return true; }
        bool fromStreamToSink(BinaryIStream&, OV::DataSink&) const override { return true; }

    private:
        bool substream_;
    };

    OV::DataTypePtr element_;
    bool inSubstream_;
};

std::string bytesOf(const MemoryOStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
}

std::string written(const OV::DataType& type, const std::string& expression, bool persistentOnly, bool* ok = nullptr)
{
    OV::ScriptDataSource source(value(expression));
    MemoryOStream stream;
    const bool result = type.addToStream(source, stream, persistentOnly);
    if (ok != nullptr) {
        *ok = result;
    } else {
        EXPECT_TRUE(result) << expression;
    }
    return bytesOf(stream);
}

// The value read back, or "failed: <value>" when the read failed.
std::string readBack(const OV::DataType& type, const std::string& bytes, bool persistentOnly)
{
    MemoryOStream stream;
    stream.addBlob(bytes.data(), int32_t(bytes.size()));
    OV::ScriptDataSink sink;
    const bool ok = type.createFromStream(stream, sink, persistentOnly);
    return (ok ? "" : "failed: ") + repr(sink.result());
}

OV::DataTypePtr bytes()
{
    return new ByteType;
}
OV::DataTypePtr listOf(OV::DataTypePtr element, bool inSubstream = false)
{
    return new ListType(std::move(element), inSubstream);
}

TEST(DataTypeWalk, NestedElementsRunDepthFirst)
{
    const OV::DataTypePtr type = listOf(listOf(bytes()));
    EXPECT_EQ(written(*type, "[[1, 2], [], [3]]", false), "\x03\x02\x01\x02\x00\x01\x03"s);
    EXPECT_EQ(readBack(*type, "\x03\x02\x01\x02\x00\x01\x03"s, false), "[[1, 2], [], [3]]");
}

TEST(DataTypeWalk, SubstreamsFrameWhatTheirElementsWrite)
{
    const OV::DataTypePtr type = listOf(bytes(), true);
    EXPECT_EQ(written(*type, "[1, 2, 3]", false), "\x03\x01\x02\x03");
    EXPECT_EQ(written(*type, "[1, 2, 3]", true), "\x04\x03\x01\x02\x03");
    EXPECT_EQ(readBack(*type, "\x04\x03\x01\x02\x03", true), "[1, 2, 3]");

    const std::string big = written(*type, "[7] * 300", true);
    EXPECT_EQ(big.substr(0, 7), "\xFF\x30\x01\x00\xFF\x2C\x01"s) << "304 bytes in the substream";
}

TEST(DataTypeWalk, ASubstreamReadInexactlyFailsAndLaterElementsAreStillRead)
{
    const OV::DataTypePtr type = listOf(listOf(bytes(), true));
    ASSERT_EQ(written(*type, "[[1], [2]]", true), "\x02\x02\x01\x01\x02\x01\x02"s);

    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(readBack(*type, "\x02\x03\x01\x01\x09\x02\x01\x02"s, true), "failed: [[1], [2]]");
    EXPECT_EQ(capture.matching("DataType::createFromStream: Iterating substream failed to correctly destream\n").size(),
              1u);
}

TEST(DataTypeWalk, AReadThatRunsOutFailsEvenWhenEveryElementSucceeded)
{
    const OV::DataTypePtr type = listOf(bytes());
    EXPECT_EQ(readBack(*type, "\x03\x01"s, false), "failed: [1, 0, 0]");
}

TEST(DataTypeWalk, ATruncatedSubstreamFailsCleanly)
{
    const OV::DataTypePtr type = listOf(bytes(), true);
    const std::string whole = "\x04\x03\x01\x02\x03";
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Logging::testing::ScopedCapture capture;
        EXPECT_EQ(readBack(*type, whole.substr(0, cut), true).rfind("failed: ", 0), 0u) << cut;
    }
}

TEST(DataTypeWalk, ATypeWithoutElementsWritesAndReadsNothing)
{
    const OV::DataTypePtr empty = new EmptyType;
    EXPECT_EQ(written(*empty, "5", false), "");
    EXPECT_EQ(readBack(*empty, "", false), "<empty>");
}

TEST(DataTypeWalk, ANestedTypeWithoutElementsIsSteppedOver)
{
    const OV::DataTypePtr type = listOf(new EmptyType);
    bool ok = true;
    Logging::testing::ScopedCapture capture;
    EXPECT_EQ(written(*type, "[1, 2]", false, &ok), "\x02");
    EXPECT_TRUE(ok);
    EXPECT_EQ(readBack(*type, "\x02", false), "failed: [None, None]");
    EXPECT_EQ(capture.matching("ScriptDataSink::leaveItem: Didn't write a sequence element.\n").size(), 2u);
}

TEST(DataTypeWalk, FailingElementsDoNotStopTheWalk)
{
    const OV::DataTypePtr type = listOf(bytes());
    Logging::testing::ScopedCapture capture;
    bool ok = true;
    EXPECT_EQ(written(*type, "[1, 'x', 3]", false, &ok), "\x03\x01\x00\x03"s);
    EXPECT_FALSE(ok);
}

} // namespace
