#include "entitydef/user_data_object_description_map.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "definition_tree.h"
#include "type_test_support.h"

namespace {

using Logging::testing::ScopedCapture;

TEST(UserDataObjectDescriptionMap, DomainsParentsAndMissingDefinitions)
{
    TypeTest::DefinitionTree tree;
    const auto definition = [&](const std::string& name, const std::string& body) {
        tree.write("user_data_object_defs/" + name + ".def", "<root>" + body + "</root>");
    };
    definition("Beacon",
               "<Domain> client </Domain><Properties><range><Type> FLOAT32 </Type></range>"
               "<note><Type> STRING </Type></note></Properties>");
    definition("Odd", "<Domain> CLIENTS </Domain>");
    definition("Kid",
               "<Parent> Beacon </Parent><Properties><range><Type> INT8 <Default> 3 </Default></Type>"
               "</range></Properties>");

    ScopedCapture capture;
    OV::UserDataObjectDescriptionMap map;
    EXPECT_FALSE(map.parse(TypeTest::xmlSection("<root><Beacon/><Missing/><Odd/><Kid/></root>")));
    EXPECT_EQ(capture.matching("UserDataObjectDescriptionMap: Failed to load or parse def for UserDataObject Missing\n")
                  .size(),
              1u);
    const auto& descriptions = map.descriptions();
    ASSERT_EQ(descriptions.size(), 3u);
    EXPECT_EQ(descriptions.at("Beacon")->domain(), OV::UserDataObjectDescription::kClient);
    EXPECT_EQ(descriptions.at("Odd")->domain(), 0);
    const OV::UserDataObjectDescription& kid = *descriptions.at("Kid");
    EXPECT_EQ(kid.domain(), OV::UserDataObjectDescription::kCell) << "its own file has no Domain";
    EXPECT_EQ(capture.matching("domain not set for user data object default is cell").size(), 1u);
    ASSERT_EQ(kid.properties().size(), 2u);
    EXPECT_EQ(kid.properties()[0].name(), "range");
    EXPECT_EQ(kid.properties()[0].dataType()->typeName(), "INT8") << "the override keeps the parent's position";
    EXPECT_EQ(kid.properties()[0].dataFlags(), 0);
    EXPECT_EQ(kid.descriptionType(), 4);

    EXPECT_FALSE(map.parse(nullptr));
}

} // namespace
