#include "entitydef/property_change_reader.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using Logging::testing::ScopedCapture;

OV::DataTypePtr arrayOfInt8()
{
    DataSectionPtr section = TypeTest::typeSection("ARRAY");
    section->newSection("of")->setString("INT8");
    return OV::DataType::buildDataType(section);
}

// A top-level owner of typed values, as an entity's properties are.
class TestTopLevel final : public OV::TopLevelPropertyOwner {
public:
    void add(const OV::DataTypePtr& type, const std::string& expression)
    {
        types_.push_back(type);
        values_.push_back(type->attach(EntityDefTest::value(expression), this, int(values_.size())));
    }
    const ScriptObject& value(size_t index) const { return values_[index]; }

    bool findTopLevelOwner(OV::PropertyChange&, OV::TopLevelPropertyOwner*& topLevelOwner) override
    {
        topLevelOwner = this;
        return true;
    }
    bool reportOwnedChange(OV::PropertyChange&) override { return true; }
    int ownedPropertyCount() const override { return int(values_.size()); }
    OV::PropertyOwnerBase* getChildPropertyOwner(int index) const override
    {
        return index >= 0 && size_t(index) < values_.size() ? types_[size_t(index)]->asOwner(values_[size_t(index)])
                                                            : nullptr;
    }
    ScriptObject setOwnedProperty(int index, BinaryIStream& data) override
    {
        OV::ScriptDataSink sink;
        if (size_t(index) >= values_.size() || !types_[size_t(index)]->createFromStream(data, sink, false)) {
            return {};
        }
        return std::exchange(values_[size_t(index)], types_[size_t(index)]->attach(sink.result(), this, index));
    }
    ScriptObject childScriptKey(int index) const override { return ScriptObject::steal(PyInt_FromLong(index)); }

private:
    std::vector<OV::DataTypePtr> types_;
    std::vector<ScriptObject> values_;
};

struct Applied {
    int result;
    std::string oldValue;
    std::string path;
    int left;
};

Applied apply(OV::PropertyChangeReader& reader, OV::PropertyOwnerBase& owner, const std::string& bytes)
{
    MemoryOStream stream;
    stream.addBlob(bytes.data(), int32_t(bytes.size()));
    ScriptObject oldValue;
    ScriptObject path;
    const int result = reader.readCompressedPathAndApply(stream, &owner, &oldValue, &path);
    return {result, EntityDefTest::repr(oldValue), EntityDefTest::repr(path), stream.remainingLength()};
}

class PropertyChangeReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        const OV::DataTypePtr int8 = TypeTest::build("INT8");
        for (int i = 0; i < 5; ++i) {
            owner_.add(i == 3 ? arrayOfInt8() : int8, i == 3 ? "[10, 11, 12, 13]" : "0");
        }
    }

    TestTopLevel owner_;
};

TEST_F(PropertyChangeReader, ReplacesOneElementOrASlice)
{
    const Applied single = apply(OV::SinglePropertyChangeReader::shared(), owner_, "\xB4\x63"s);
    EXPECT_EQ(single.result, 3);
    EXPECT_EQ(single.oldValue, "12");
    EXPECT_EQ(single.path, "[2]");
    EXPECT_EQ(single.left, 0);
    EXPECT_EQ(EntityDefTest::repr(owner_.value(3)), "[10, 11, 99, 13]");

    const Applied slice = apply(OV::SlicePropertyChangeReader::shared(), owner_, "\xB1\x60\x07"s);
    EXPECT_EQ(slice.result, 3);
    EXPECT_EQ(slice.oldValue, "(11, 99)");
    EXPECT_EQ(slice.path, "[(1, 2)]");
    EXPECT_EQ(slice.left, 0);
    EXPECT_EQ(EntityDefTest::repr(owner_.value(3)), "[10, 7, 13]");

    const Applied topLevel = apply(OV::SinglePropertyChangeReader::shared(), owner_, "\x10\x05"s);
    EXPECT_EQ(topLevel.result, 1) << "a top-level change returns the leaf index and makes no path";
    EXPECT_EQ(topLevel.path, "<empty>");
    EXPECT_EQ(EntityDefTest::repr(owner_.value(1)), "5");
}

TEST_F(PropertyChangeReader, BadPathsAndIndicesChangeNothing)
{
    ScopedCapture capture;
    // 1 000 (the scalar property 0), then a bit read with no owner.
    EXPECT_EQ(apply(OV::SinglePropertyChangeReader::shared(), owner_, "\x80"s).result, -1);
    EXPECT_EQ(capture.matching("PropertyChangeReader::readAndApply: Invalid path to owner. topLevelIndex = 0\n").size(),
              1u);

    // Element 3 of 3: one past the last.
    TestTopLevel three;
    three.add(arrayOfInt8(), "[1, 2, 3]");
    // 1, (no bits for one property), 0, 11, then four padding bits.
    const Applied pastEnd = apply(OV::SinglePropertyChangeReader::shared(), three, "\xB0\x09"s);
    EXPECT_EQ(pastEnd.result, 0) << "a single property takes no index bits";
    EXPECT_EQ(pastEnd.oldValue, "<empty>");
    EXPECT_EQ(capture.matching("PropertyChangeReader::readAndApply: Old value is NULL\n").size(), 1u);
    EXPECT_EQ(EntityDefTest::repr(three.value(0)), "[1, 2, 3]");

    // B4 with its padding bit set.
    apply(OV::SinglePropertyChangeReader::shared(), owner_, "\xB5\x01"s);
    EXPECT_EQ(capture.matching("BitReader::~BitReader: bitsLeft_ = 1.").size(), 1u);
}

TEST(PropertyChangeReaderWidths, IndicesAndSliceBounds)
{
    const std::tuple<int, int, int> cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 2}, {3, 2, 2}, {4, 2, 3}, {5, 3, 3}};
    for (const auto& [count, index, bound] : cases) {
        EXPECT_EQ(OV::PropertyChangeReader::bitsFor(count), index) << count;
        EXPECT_EQ(OV::PropertyChangeReader::sliceBits(count), bound) << count;
    }
}

} // namespace
