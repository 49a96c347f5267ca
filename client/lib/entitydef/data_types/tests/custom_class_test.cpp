#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef/data_instances/py_fixed_dict_data_instance.h"
#include "entitydef/data_types/fixed_dict_data_type.h"
#include "entitydef/property_owner.h"
#include "resmgr/binary_block.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::repr;
using EntityDefTest::value;
using Logging::testing::ScopedCapture;

OV::DataTypePtr pointType(const char* implementedBy)
{
    const std::string xml = std::string(
                                "<Type> FIXED_DICT <Properties><x><Type> INT32 </Type></x>"
                                "<y><Type> INT32 </Type><Persistent> false </Persistent></y></Properties>"
                                "<implementedBy> ") +
                            implementedBy + " </implementedBy></Type>";
    BinaryPtr block(new BinaryBlock(xml.data(), xml.size()));
    return OV::DataType::buildDataType(XMLSection::createFromBinary("Type", block));
}

TEST(FixedDictCustomClass, ValuesAreTheClassesObjectsStreamedAsFields)
{
    const OV::DataTypePtr type = pointType("Shapes.converter");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->typeName(), "FIXED_DICT [Implemented by Shapes.converter] props x:(INT32), y:(INT32)");
    EXPECT_EQ(type->fixedStreamSize(), 8);
    const std::string bytes = TypeTest::written(*type, "__import__('Shapes').Point(1, 2)");
    EXPECT_EQ(bytes, "\x01\x00\x00\x00\x02\x00\x00\x00"s);
    EXPECT_EQ(repr(TypeTest::read(*type, bytes)), "Point(1, 2)");
    EXPECT_TRUE(type->isSameType(value("__import__('Shapes').Point(1, 2)")));
    EXPECT_FALSE(type->isSameType(value("{'x': 1, 'y': 2}")));

    OV::ScriptDataSink defaults;
    ASSERT_TRUE(type->getDefaultValue(defaults));
    EXPECT_EQ(repr(defaults.result()), "Point(0, 0)");

    OV::ScriptDataSource source(value("__import__('Shapes').Point(3, 4)"));
    DataSectionPtr section(new XMLSection(std::string("value")));
    ASSERT_TRUE(type->addToSection(source, section));
    EXPECT_EQ(section->readInt("x"), 3);
    OV::ScriptDataSink fromSection;
    ASSERT_TRUE(type->createFromSection(section, fromSection));
    EXPECT_EQ(repr(fromSection.result()), "Point(3, 4)");
}

TEST(FixedDictCustomClass, AClassMayStreamItsOwnBytes)
{
    const OV::DataTypePtr type = pointType("Shapes.streaming");
    EXPECT_EQ(type->fixedStreamSize(), -1);
    const std::string bytes = TypeTest::written(*type, "__import__('Shapes').Point(300, 1)");
    EXPECT_EQ(bytes, "\xFF\x2C\x01\x00"s + std::string(300, 'P'));
    EXPECT_EQ(repr(TypeTest::read(*type, bytes)), "Point(300, 0)");

    OV::ScriptDataSource source(value("__import__('Shapes').Point(5, 6)"));
    MemoryOStream persistent;
    ASSERT_TRUE(type->addToStream(source, persistent, true));
    EXPECT_EQ(TypeTest::bytesOf(persistent), "\x05\x00\x00\x00"s) << "persistent fields, even with addToStream";

    ScopedCapture capture;
    const OV::DataTypePtr numbers = pointType("Shapes.numbers");
    EXPECT_EQ(TypeTest::written(*numbers, "__import__('Shapes').Point(1, 1)"), "\x00"s);
    EXPECT_EQ(capture
                  .matching("FixedDictDataType::addToStreamCustom: Shapes.numbers.addToStream method returned "
                            "non-string object\n")
                  .size(),
              1u);
    EXPECT_FALSE(TypeTest::read(*type, "\x05PP"));
    EXPECT_EQ(
        capture.matching("FixedDictDataType::createFromStreamCustom: Not enough data on stream to read value\n").size(),
        1u);
}

TEST(FixedDictCustomClass, HalfAStreamFormIsDroppedOnce)
{
    ScopedCapture capture;
    const OV::DataTypePtr type = pointType("Shapes.halfStream");
    ASSERT_TRUE(type);
    EXPECT_EQ(TypeTest::written(*type, "__import__('Shapes').Point(1, 2)"), "\x01\x00\x00\x00\x02\x00\x00\x00"s);
    EXPECT_EQ(capture
                  .matching("FixedDictDataType::setCustomClassImplementor: Shapes.halfStream must implement both "
                            "addToStream and createFromStream, or implement neither\n")
                  .size(),
              1u);
}

TEST(FixedDictCustomClass, ANonBoolTypeTestCountsByItsTruth)
{
    ScopedCapture capture;
    EXPECT_TRUE(pointType("Shapes.oneBool")->isSameType(value("None")));
    const auto reported = capture.matching(
        "FixedDictDataType::isSameTypeCustom: Shapes.oneBool.isSameType method returned non-bool object\n");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].level, Logging::Level::Info);
}

TEST(FixedDictCustomClass, ACustomObjectStoredTwiceIsCopiedTheSecondTime)
{
    const OV::DataTypePtr type = pointType("Shapes.holder");
    ScriptObject object = TypeTest::read(*type, "\x01\x00\x00\x00\x02\x00\x00\x00"s);
    ASSERT_TRUE(object);
    struct Owner final : OV::PropertyOwnerBase {
        bool findTopLevelOwner(OV::PropertyChange&, OV::TopLevelPropertyOwner*&) override { return true; }
        int ownedPropertyCount() const override { return 2; }
        OV::PropertyOwnerBase* getChildPropertyOwner(int) const override { return nullptr; }
        ScriptObject setOwnedProperty(int, BinaryIStream&) override { return {}; }
        ScriptObject childScriptKey(int) const override { return {}; }
    } first, second;
    ScriptObject stored = type->attach(object, &first, 0);
    EXPECT_EQ(stored.get(), object.get());
    ScriptObject again = type->attach(object, &second, 1);
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), object.get());
}

TEST(FixedDictCustomClass, AModuleThatCannotBeImportedYetIsTriedAtFirstUse)
{
    const OV::DataTypePtr type = pointType("NoSuchShapes.converter");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->typeName(), "FIXED_DICT [Implemented by NoSuchShapes.converter] props x:(INT32), y:(INT32)");
    ScopedCapture capture;
    EXPECT_FALSE(type->isSameType(value("{'x': 1}")));
    EXPECT_EQ(capture.matching("FixedDictDataType::setCustomClassImplementor: Unable to import NoSuchShapes\n").size(),
              1u);
}

} // namespace
