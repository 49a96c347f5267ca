#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef/data_types/numeric_data_types.h"
#include "entitydef/data_types/simple_meta_data_type.h"
#include "entitydef/meta_data_type.h"
#include "type_test_support.h"

namespace {

using Logging::testing::ScopedCapture;
using OV::DataType;
using OV::MetaDataType;
using TypeTest::build;
using TypeTest::typeSection;

TEST(DataTypeRegistry, EveryBuiltInNameIsRegisteredExactly)
{
    for (const char* name :
         {"MAILBOX", "FLOAT32", "FLOAT64", "UINT8", "UINT16", "INT8", "INT16", "INT32", "UINT32", "INT64", "UINT64",
          "STRING", "FILEPATH", "BLOB", "UNICODE_STRING", "VECTOR2", "VECTOR3", "VECTOR4", "PYTHON"}) {
        MetaDataType* metaType = MetaDataType::find(name);
        ASSERT_NE(metaType, nullptr) << name;
        EXPECT_STREQ(metaType->name(), name);
    }
    EXPECT_EQ(MetaDataType::find("uint8"), nullptr);

    ScopedCapture capture;
    EXPECT_FALSE(DataType::buildDataType(typeSection("uint8")));
    EXPECT_EQ(capture.matching("DataType::buildDataType: Could not find MetaDataType 'uint8'\n").size(), 1u);
    EXPECT_FALSE(DataType::buildDataType(nullptr));
    EXPECT_EQ(capture.matching("DataType::buildDataType: No <Type> section\n").size(), 1u);
}

TEST(DataTypeRegistry, FloatNamesTheFloat32MetaTypeOnceTypesAreBuiltAndGoesWithIt)
{
    MetaDataType* original = MetaDataType::find("FLOAT32");
    ASSERT_NE(original, nullptr);
    {
        OV::SimpleMetaDataType<OV::FloatDataType<float>> replacement("FLOAT32");
        DataType::clearStaticsForReload();
        ScopedCapture quiet;
        ASSERT_TRUE(build("INT8"));
        EXPECT_EQ(MetaDataType::find("FLOAT"), &replacement);
        EXPECT_EQ(build("FLOAT")->pMetaDataType(), &replacement);
    }
    EXPECT_EQ(MetaDataType::find("FLOAT32"), nullptr);
    EXPECT_EQ(MetaDataType::find("FLOAT"), nullptr);

    MetaDataType::registerType(original);
    DataType::clearStaticsForReload();
    ScopedCapture quiet;
    EXPECT_EQ(build("FLOAT")->pMetaDataType(), original);
    EXPECT_EQ(build("FLOAT", "1.5"), build("FLOAT32", "1.5"));
}

TEST(DataTypeRegistry, MailboxTypesAreOneTypeThatStreamsNothing)
{
    ScopedCapture capture;
    const OV::DataTypePtr first = build("MAILBOX");
    const OV::DataTypePtr second = build("MAILBOX", "ignored");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->clientSafetyFlags(), 2);
    EXPECT_FALSE(first->isSameType(EntityDefTest::value("None")));
    EXPECT_FALSE(first->defaultSection());

    bool ok = false;
    EXPECT_EQ(TypeTest::written(*first, "5", &ok), "");
    EXPECT_TRUE(ok);
    MemoryOStream empty;
    OV::ScriptDataSink sink;
    EXPECT_TRUE(first->createFromStream(empty, sink, false));

    const auto called = capture.matching("UnsupportedDataType::getStreamElement: Called\n ");
    ASSERT_EQ(called.size(), 2u);
    EXPECT_EQ(called[0].level, Logging::Level::Error);
    EXPECT_EQ(called[0].category, "DataTypes");
}

TEST(DataTypeSharing, EqualTypesAreOneObject)
{
    ScopedCapture quiet;
    EXPECT_EQ(build("UINT8", "5"), build("UINT8", "5"));
    EXPECT_NE(build("UINT8", "5"), build("UINT8", "6"));
    EXPECT_EQ(build("UINT8", "300"), build("UINT8", "44"));
    EXPECT_EQ(build("FLOAT32", "1.5"), build("FLOAT32", "1.5"));
    EXPECT_NE(build("FLOAT32", "1.5"), build("FLOAT32", "2.5"));
    EXPECT_NE(build("STRING", "a"), build("FILEPATH", "a"));
    EXPECT_NE(build("STRING", "a"), build("STRING", "b"));
    EXPECT_EQ(build("VECTOR3", "1 2 3"), build("VECTOR3", "1 2 3"));
    EXPECT_EQ(build("PYTHON"), build("PYTHON"));
    EXPECT_NE(build("PYTHON"), build("PYTHON", "1"));
}

TEST(DataTypeSharing, NaNDefaultsStillShareConsistently)
{
    ScopedCapture quiet;
    const OV::DataTypePtr nan = build("FLOAT32", "nan");
    ASSERT_TRUE(std::isnan(static_cast<const OV::FloatDataType<float>&>(*nan).defaultValue()));
    EXPECT_EQ(build("FLOAT32", "nan"), nan);
    const OV::DataTypePtr one = build("FLOAT32", "1");
    const OV::DataTypePtr two = build("FLOAT32", "2");
    EXPECT_NE(one, nan);
    EXPECT_NE(two, nan);
    EXPECT_EQ(build("FLOAT32", "1"), one) << "a NaN member keeps the others findable";
    EXPECT_EQ(build("VECTOR2", "nan 1"), build("VECTOR2", "nan 1"));
}

TEST(DataTypeAliases, AreReadOnceInOrderAndShared)
{
    DataType::clearStaticsForReload();
    ScopedCapture capture;
    const OV::DataTypePtr score = build("Score");
    EXPECT_EQ(capture.matching("DataType::buildDataType: Could not find MetaDataType 'Later'\n").size(), 1u);
    EXPECT_EQ(capture.matching("DataType::initAliases: Failed to add Early\n").size(), 1u);
    EXPECT_EQ(score->typeName(), "UINT16") << "the first declaration stays";
    EXPECT_EQ(build("Later"), build("INT8"));
    EXPECT_EQ(build("Points"), score) << "an alias may name an earlier one";

    EXPECT_EQ(build("Score", "9"), score);
    const auto ignored = capture.matching(
        "DataType::buildDataType: New default value for aliased data type 'Score' "
        "is ignored.");
    ASSERT_EQ(ignored.size(), 1u);
    EXPECT_EQ(ignored[0].level, Logging::Level::Info);
    EXPECT_EQ(TypeTest::written(*score, "7"), std::string("\x07\x00", 2));
}

} // namespace
