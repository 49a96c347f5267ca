#include "entitydef/entity_description_map.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "definition_tree.h"
#include "type_test_support.h"

namespace {

using Logging::testing::ScopedCapture;

constexpr const char* kClientProperty =
    "<Properties><hp><Type> INT32 </Type><Flags> ALL_CLIENTS </Flags></hp>"
    "</Properties><ClientMethods><hit/></ClientMethods>";

// "name=index/clientIndex" of every type in id order.
std::string ids(const OV::EntityDescriptionMap& map)
{
    std::string text;
    for (uint32_t id = 0; id < map.size(); ++id) {
        const OV::EntityDescription& description = map.entityDescription(id);
        text += description.name() + "=" + std::to_string(description.index()) + "/" +
                std::to_string(description.clientIndex()) + " ";
    }
    return text;
}

bool parseList(OV::EntityDescriptionMap& map, const std::string& list)
{
    return map.parse(TypeTest::xmlSection(list), "client");
}

TEST(EntityDescriptionMap, SpacesThenClientServerThenServerOnlyTypes)
{
    TypeTest::DefinitionTree tree;
    tree.write("spaces.xml", "<root><Sea/><Sky.def/></root>");
    tree.write("space_defs/Sea.def", "<root/>");
    tree.write("space_defs/Sky.def", "<root/>");
    for (const char* name : {"A", "B", "C"}) {
        tree.entity(name, kClientProperty);
    }
    OV::EntityDescriptionMap map;
    ASSERT_TRUE(parseList(map,
                          "<root><ClientServerEntities><A/><B/><A.def/></ClientServerEntities>"
                          "<ServerOnlyEntities><C/></ServerOnlyEntities></root>"));
    EXPECT_EQ(ids(map), "Sea=0/0 Sky=1/1 A=2/2 B=3/3 C=4/65535 ") << "a repeated name is one type";
    EXPECT_FALSE(map.entityDescription(0).hasBaseScript());
    EXPECT_EQ(map.entityDescription(2).properties()[0].ownerClientIndex(), 2);
    EXPECT_EQ(map.entityDescription(4).properties()[0].ownerClientIndex(), 65535);
    EXPECT_EQ(map.entityDescription(3).clientMethods().methods()[0].ownerClientIndex(), 3);
    EXPECT_EQ(map.maxExposedClientMethodCount(), 1u);
    EXPECT_EQ(map.entityDescription(2).clientMethods().methods()[0].exposedMsgID(), 68);
}

TEST(EntityDescriptionMap, OldStyleListsPutClientTypesFirst)
{
    TypeTest::DefinitionTree tree;
    tree.entity("S", "<Distribution><Cell> true </Cell></Distribution>");
    tree.entity("A", "<Distribution><Client> true </Client></Distribution>");
    tree.entity("T", "");
    tree.entity("B", "<Distribution><Client> true </Client><Base> false </Base></Distribution>");
    OV::EntityDescriptionMap map;
    ASSERT_TRUE(parseList(map, "<root><S/><A/><T.xml/><B/></root>"));
    EXPECT_EQ(ids(map), "A=0/0 B=1/1 S=2/65535 T=3/65535 ")
        << "T has neither a client tag nor a client script in the native file system";
    EXPECT_FALSE(map.entityDescription(0).hasBaseScript()) << "a Distribution section without Base";
    EXPECT_TRUE(map.entityDescription(3).hasBaseScript()) << "no Distribution section";
}

TEST(EntityDescriptionMap, AnEmptyListParsesAndLogsNoCounts)
{
    TypeTest::DefinitionTree tree;
    ScopedCapture capture;
    OV::EntityDescriptionMap map;
    EXPECT_TRUE(parseList(map, "<root/>"));
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(capture.matching("Highest exposed counts:\n").size(), 1u);
    EXPECT_EQ(capture.matching(" count = ").size(), 0u);

    EXPECT_FALSE(map.parse(nullptr, "client"));
    EXPECT_EQ(capture.matching("EntityDescriptionMap::parse: pSection is NULL\n").size(), 1u);
}

TEST(EntityDescriptionMap, ComponentsOfOtherProcessesAreIgnored)
{
    TypeTest::DefinitionTree tree;
    tree.write("components.xml", "<root><Engine/><Radar/></root>");
    tree.write("component_defs/Engine.def",
               "<root><ofOVComponent><client/></ofOVComponent><ofEntity><A/></ofEntity>"
               "<Properties><rpm><Type> INT16 </Type><Flags> OWN_CLIENT </Flags></rpm></Properties></root>");
    tree.write("component_defs/Radar.def",
               "<root><ofOVComponent><cell/></ofOVComponent><ofEntity><A/></ofEntity></root>");
    tree.entity("A", kClientProperty);
    ScopedCapture capture;
    OV::EntityDescriptionMap map;
    ASSERT_TRUE(parseList(map, "<root><ClientServerEntities><A/></ClientServerEntities></root>"));
    const OV::EntityDescription& a = map.entityDescription(0);
    ASSERT_EQ(a.componentList().size(), 1u);
    EXPECT_EQ(a.componentList()[0]->name(), "Engine");
    EXPECT_EQ(a.findComponent("Engine")->properties()[0].clientServerIndex(), 1);
    EXPECT_EQ(a.findComponent("Engine")->properties()[0].ownerClientIndex(), -1) << "components keep -1";
    EXPECT_EQ(capture.matching("Radar").size(), 0u);
}

TEST(EntityDescriptionMap, FailingComponentsStillParseEveryType)
{
    TypeTest::DefinitionTree tree;
    tree.write("components.xml", "<root><Missing/><Bare/></root>");
    tree.write("component_defs/Bare.def", "<root/>");
    tree.entity("A", kClientProperty);
    tree.entity("B", kClientProperty);
    ScopedCapture capture;
    OV::EntityDescriptionMap map;
    EXPECT_FALSE(parseList(map, "<root><ClientServerEntities><A/><B/></ClientServerEntities></root>"));
    EXPECT_EQ(ids(map), "A=0/0 B=1/1 ");
    EXPECT_EQ(capture
                  .matching("EntityDescriptionMap::createEntityTypeToComponentSectionsMap: Component definition file "
                            "scripts/component_defs/Missing.def not found.")
                  .size(),
              1u);
    EXPECT_EQ(capture
                  .matching("EntityDescriptionMap::createEntityTypeToComponentSectionsMap: no <ofOVComponent> section "
                            "found in component scripts/component_defs/Bare.def.\n")
                  .size(),
              1u);
    EXPECT_EQ(capture.matching("Highest exposed counts:").size(), 0u) << "no counts after a failure";
}

TEST(EntityDescriptionMap, CountsUpToTheirLimitPass)
{
    TypeTest::DefinitionTree tree;
    const auto withProperties = [](int count) {
        std::string properties;
        for (int i = 0; i < count; ++i) {
            properties += "<p" + std::to_string(i) + "><Type> INT8 </Type><Flags> OWN_CLIENT </Flags></p" +
                          std::to_string(i) + ">";
        }
        return "<Properties>" + properties + "</Properties>";
    };
    tree.entity("Small", "");
    tree.entity("Full", withProperties(256));
    tree.entity("Over", withProperties(257));
    tree.entity("Over2", withProperties(257));
    {
        ScopedCapture capture;
        OV::EntityDescriptionMap map;
        EXPECT_TRUE(parseList(map, "<root><ClientServerEntities><Small/><Full/></ClientServerEntities></root>"));
        EXPECT_EQ(
            capture.matching("\tFull: client top-level property count = 256. Efficient to 93 (limit is 256)\n").size(),
            1u);
        EXPECT_EQ(capture.matching("\tSmall: client method count = 0. Efficient to 94 (limit is 24064)\n").size(), 1u)
            << "with every count 0 the first type is named";
    }
    ScopedCapture capture;
    OV::EntityDescriptionMap map;
    EXPECT_FALSE(parseList(map, "<root><ClientServerEntities><Over/><Over2/></ClientServerEntities></root>"));
    EXPECT_EQ(capture
                  .matching("EntityDescriptionMap::checkCount: Over exposed client top-level property count of 257 is "
                            "more than allowed (256)\n")
                  .size(),
              1u);
    EXPECT_EQ(capture.matching("\tOver: base method count = 0.").size(), 1u) << "the other checks still run";
}

TEST(EntityDescriptionMap, FeatureExtensionsAddTypesAfterTheBaseList)
{
    TypeTest::DefinitionTree tree;
    tree.write("extensions/fleet/extension.xml",
               "<root><FeatureName> fleet </FeatureName><Components><Sonar/></Components>"
               "<Entities><ClientServerEntities><Carrier/></ClientServerEntities></Entities>"
               "<ExternalComponents><Hangar><ofEntity><Carrier/></ofEntity>"
               "<ClientMethods><launch/></ClientMethods></Hangar></ExternalComponents></root>");
    tree.write("extensions/fleet/component_defs/Sonar.def",
               "<root><ofOVComponent><client/></ofOVComponent><ofEntity><A/></ofEntity></root>");
    tree.write("extensions/fleet/entity_defs/Carrier.def", "<root/>");
    tree.entity("A", kClientProperty);
    OV::EntityDescriptionMap map;
    ASSERT_TRUE(parseList(map, "<root><ClientServerEntities><A/></ClientServerEntities></root>"));
    EXPECT_EQ(ids(map), "A=0/0 Carrier=1/1 ");
    EXPECT_EQ(map.entityDescription(0).componentList().size(), 1u);
    const OV::EntityDescription* hangar = map.entityDescription(1).findComponent("Hangar");
    ASSERT_NE(hangar, nullptr);
    EXPECT_EQ(hangar->clientMethods().find("launch")->exposedID(), 0);
}

} // namespace
