#include "entitydef/meta_data_type.h"

#include <gtest/gtest.h>

#include "entitydef/data_type.h"

namespace {

class NamedMetaType final : public OV::MetaDataType {
public:
    explicit NamedMetaType(const char* name) : name_(name) { registerType(this); }
    ~NamedMetaType() override { deregister(this); }
    const char* name() const override { return name_; }
    OV::DataTypePtr getType(DataSectionPtr) override { return nullptr; }

private:
    const char* name_;
};

TEST(MetaDataTypeRegistry, NamesAreExactAndCaseSensitive)
{
    NamedMetaType first("TEST_KIND");
    EXPECT_EQ(OV::MetaDataType::find("TEST_KIND"), &first);
    EXPECT_EQ(OV::MetaDataType::find("test_kind"), nullptr);
    EXPECT_EQ(OV::MetaDataType::find("TEST_KIN"), nullptr);
}

TEST(MetaDataTypeRegistry, ALaterRegistrationReplacesAndItsEndLeavesTheNameFree)
{
    NamedMetaType first("TEST_TWICE");
    {
        NamedMetaType second("TEST_TWICE");
        EXPECT_EQ(OV::MetaDataType::find("TEST_TWICE"), &second);
    }
    EXPECT_EQ(OV::MetaDataType::find("TEST_TWICE"), nullptr);
}

TEST(MetaDataTypeRegistry, DeregisteringRemovesEveryNameOfTheMetaType)
{
    NamedMetaType kept("TEST_KEPT");
    {
        NamedMetaType aliased("TEST_MAIN");
        OV::MetaDataType::registerAs("TEST_OTHER", &aliased);
        EXPECT_EQ(OV::MetaDataType::find("TEST_OTHER"), &aliased);
    }
    EXPECT_EQ(OV::MetaDataType::find("TEST_MAIN"), nullptr);
    EXPECT_EQ(OV::MetaDataType::find("TEST_OTHER"), nullptr);
    EXPECT_EQ(OV::MetaDataType::find("TEST_KEPT"), &kept);
}

} // namespace
