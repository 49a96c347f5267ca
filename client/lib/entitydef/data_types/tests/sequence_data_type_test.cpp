#include "entitydef/data_types/sequence_data_types.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef/md5_calculator.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::repr;
using Logging::testing::ScopedCapture;

// A sequence type section: kind of element, with further children.
DataSectionPtr sequenceSection(const char* kind, const char* element, int size = 0, bool persistAsBlob = false)
{
    DataSectionPtr section = TypeTest::typeSection(kind);
    if (element != nullptr) {
        section->newSection("of")->setString(element);
    }
    if (size != 0) {
        section->newSection("size")->setInt(size);
    }
    if (persistAsBlob) {
        section->newSection("persistAsBlob")->setBool(true);
    }
    return section;
}

OV::DataTypePtr tupleOf(const char* element, int size = 0, bool persistAsBlob = false)
{
    OV::DataTypePtr type = OV::DataType::buildDataType(sequenceSection("TUPLE", element, size, persistAsBlob));
    EXPECT_TRUE(type) << element;
    return type;
}

std::string writtenPersistent(const OV::DataType& type, const std::string& expression)
{
    OV::ScriptDataSource source(EntityDefTest::value(expression));
    MemoryOStream stream;
    EXPECT_TRUE(type.addToStream(source, stream, true));
    return TypeTest::bytesOf(stream);
}

std::string readPersistent(const OV::DataType& type, const std::string& bytes, bool* ok)
{
    MemoryOStream stream;
    stream.addBlob(bytes.data(), int32_t(bytes.size()));
    OV::ScriptDataSink sink;
    *ok = type.createFromStream(stream, sink, true);
    return repr(sink.result());
}

TEST(TupleDataType, IsNamedAndSizedByItsSection)
{
    const OV::DataTypePtr three = tupleOf("FLOAT32", 3);
    EXPECT_EQ(three->typeName(), "TUPLE size 3 of (FLOAT32)");
    EXPECT_EQ(three->fixedStreamSize(), 12);
    EXPECT_EQ(tupleOf("INT32")->typeName(), "TUPLE of (INT32)");
    EXPECT_EQ(tupleOf("STRING", 2)->fixedStreamSize(), -1);
    EXPECT_TRUE(tupleOf("INT8")->isImmutable());
    EXPECT_FALSE(tupleOf("PYTHON")->isImmutable());
    EXPECT_EQ(tupleOf("PYTHON")->clientSafetyFlags(), 1);
    EXPECT_EQ(tupleOf("INT8", 2), tupleOf("INT8", 2));
    EXPECT_NE(tupleOf("INT8", 2), tupleOf("INT8", 3));
    EXPECT_NE(tupleOf("INT8"), tupleOf("INT8", 0, true));

    ScopedCapture capture;
    EXPECT_FALSE(OV::DataType::buildDataType(sequenceSection("TUPLE", nullptr)));
    EXPECT_EQ(capture.matching("SequenceMetaDataType::getType: Unable to create sequence of ''\n").size(), 1u);
}

TEST(TupleDataType, StreamsACountOnlyWhenItsSizeVaries)
{
    const OV::DataTypePtr variable = tupleOf("INT8");
    EXPECT_EQ(TypeTest::written(*variable, "(1, 2, 3)"), "\x03\x01\x02\x03");
    EXPECT_EQ(repr(TypeTest::read(*variable, "\x03\x01\x02\x03")), "(1, 2, 3)");
    EXPECT_EQ(repr(TypeTest::read(*variable, "\x00"s)), "()");

    const OV::DataTypePtr fixed = tupleOf("FLOAT32", 3);
    EXPECT_EQ(TypeTest::written(*fixed, "[1, 2, 3]").size(), 12u);
    EXPECT_EQ(repr(TypeTest::read(*fixed, TypeTest::written(*fixed, "[1, 2, 3]"))), "(1.0, 2.0, 3.0)");

    ScopedCapture capture;
    bool ok = true;
    EXPECT_EQ(TypeTest::written(*fixed, "(1, 2)", &ok).size(), 12u) << "the stream keeps its shape";
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture
                  .matching("SequenceStartStreamElement::fromSourceToStream: Fixed-length sequence reported size "
                            "2, but datatype expected size 3\n")
                  .size(),
              1u);
}

TEST(TupleDataType, PersistentOnlyStreamsWrapABlobSequence)
{
    const OV::DataTypePtr blob = tupleOf("INT8", 0, true);
    EXPECT_EQ(writtenPersistent(*blob, "(1, 2, 3)"), "\x04\x03\x01\x02\x03");
    EXPECT_EQ(TypeTest::written(*blob, "(1, 2, 3)"), "\x03\x01\x02\x03");
    bool ok = false;
    EXPECT_EQ(readPersistent(*blob, "\x04\x03\x01\x02\x03", &ok), "(1, 2, 3)");
    EXPECT_TRUE(ok);

    DataSectionPtr outer = sequenceSection("TUPLE", nullptr);
    outer->newSection("of")->copy(sequenceSection("TUPLE", "INT8", 0, true));
    const OV::DataTypePtr nested = OV::DataType::buildDataType(outer);
    ASSERT_TRUE(nested);
    ScopedCapture capture;
    EXPECT_EQ(readPersistent(*nested, "\x02\x03\x01\x01\x09\x02\x01\x02"s, &ok), "((1,), (2,))");
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture.matching("DataType::createFromStream: Iterating substream failed to correctly destream\n").size(),
              1u);
}

TEST(TupleDataType, ACountBeyondTheBytesLeftIsRefusedBeforeAnyPlaceIsMade)
{
    ScopedCapture capture;
    EXPECT_FALSE(TypeTest::read(*tupleOf("INT8"), "\xFF\xFF\xFF\xFF"s));
    EXPECT_EQ(capture
                  .matching("SequenceStartStreamElement::fromStreamToSink: Count 16777215 is more than the 0 bytes "
                            "left on the stream\n")
                  .size(),
              1u);
    EXPECT_FALSE(TypeTest::read(*tupleOf("MAILBOX"), "\xFF\xFF\xFF\xFF"s)) << "elements of no bytes are no exception";
    EXPECT_EQ(capture.matching("Count 16777215 is more than the 0 bytes").size(), 2u);
    EXPECT_FALSE(TypeTest::read(*tupleOf("INT8"), "\xFF\x01"s));
    EXPECT_EQ(
        capture.matching("SequenceStartStreamElement::fromStreamToSink: Missing size parameter on stream\n").size(),
        1u);
}

TEST(TupleDataType, RefusesValuesOfTheWrongSizeOrElements)
{
    const OV::DataTypePtr strings = tupleOf("STRING");
    const OV::DataTypePtr three = tupleOf("INT8", 3);
    ScopedCapture capture;
    EXPECT_TRUE(strings->isSameType(EntityDefTest::value("['a', 'b']")));
    EXPECT_FALSE(three->isSameType(EntityDefTest::value("[1, 2, 3, 4]")));
    EXPECT_FALSE(strings->isSameType(EntityDefTest::value("['a', 1]")));
    EXPECT_FALSE(strings->isSameType(EntityDefTest::value("{0: 'a'}")));
    EXPECT_EQ(capture.matching("SequenceDataType::isSameType: Wrong size 4 instead of 3.\n").size(), 1u);
    EXPECT_EQ(capture
                  .matching("SequenceDataType::isSameType: Bad element 1. Expected type STRING, but element was "
                            "\"1\".\n")
                  .size(),
              1u);
    EXPECT_EQ(capture.records().size(), 2u);
}

TEST(TupleDataType, DefaultsAndSectionsFillMissingElements)
{
    OV::ScriptDataSink empty;
    ASSERT_TRUE(tupleOf("INT8")->getDefaultValue(empty));
    EXPECT_EQ(repr(empty.result()), "()");
    OV::ScriptDataSink zeros;
    ASSERT_TRUE(tupleOf("UINT8", 2)->getDefaultValue(zeros));
    EXPECT_EQ(repr(zeros.result()), "(0, 0)");

    const OV::DataTypePtr pair = tupleOf("UINT8", 2);
    DataSectionPtr one(new XMLSection(std::string("value")));
    one->newSection("item")->setInt(7);
    MemoryOStream padded;
    ASSERT_TRUE(pair->fromSectionToStream(one, padded, false));
    EXPECT_EQ(TypeTest::bytesOf(padded), "\x07\x00"s);
    one->newSection("item")->setInt(8);
    one->newSection("item")->setInt(9);
    MemoryOStream cut;
    ASSERT_TRUE(pair->fromSectionToStream(one, cut, false));
    EXPECT_EQ(TypeTest::bytesOf(cut), "\x07\x08");

    OV::ScriptDataSource source(EntityDefTest::value("(5, 6)"));
    DataSectionPtr written(new XMLSection(std::string("value")));
    ASSERT_TRUE(pair->addToSection(source, written));
    OV::ScriptDataSink back;
    ASSERT_TRUE(pair->createFromSection(written, back));
    EXPECT_EQ(repr(back.result()), "(5, 6)");

    const OV::DataTypePtr variable = tupleOf("INT8");
    MemoryOStream in;
    in.addBlob("\x02\x01\x02", 3);
    DataSectionPtr between(new XMLSection(std::string("value")));
    ASSERT_TRUE(variable->fromStreamToSection(in, between, false));
    EXPECT_EQ(between->countChildren(), 2);
    MemoryOStream out;
    ASSERT_TRUE(variable->fromSectionToStream(between, out, false));
    EXPECT_EQ(TypeTest::bytesOf(out), "\x02\x01\x02");
}

TEST(TupleDataType, FeedsItsKindSizeAndElementType)
{
    OV::MD5Calculator md5;
    tupleOf("STRING")->addToMD5(md5, "t");
    OV::MD5State expected;
    expected.append("Tuple\0\0\0\0\0String\0", 17);
    EXPECT_EQ(md5.md5().finish(), expected.finish());

    OV::MD5Calculator blob;
    tupleOf("INT8", 2, true)->addToMD5(blob, "t");
    OV::MD5State blobExpected;
    blobExpected.append("Tuple\0\x02\0\0\0\xFF\xFF\xFF\0Int\0\x01\0\0\0", 22);
    EXPECT_EQ(blob.md5().finish(), blobExpected.finish());
}

} // namespace
