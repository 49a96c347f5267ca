#include "entitydef/entity_description.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "definition_tree.h"
#include "entitydef/entity_description_map.h"
#include "type_test_support.h"

namespace {

using Logging::testing::ScopedCapture;
using OV::EntityDescription;

std::string property(const std::string& name, const std::string& type, const std::string& flags,
                     const std::string& extra = {})
{
    return "<" + name + "><Type> " + type + " </Type><Flags> " + flags + " </Flags>" + extra + "</" + name + ">";
}

// Parses the entity type `name` of the tree as a client-server type, with
// the component sections given.
std::unique_ptr<EntityDescription> parseEntity(const std::string& name, bool& ok,
                                               const EntityDescription::SectionList& components = {})
{
    auto description = std::make_unique<EntityDescription>();
    EntityDescription::SectionList sections{
        {EntityDescription::getEntityDataSection(EntityDescription::kEntityType, name, ""), std::string()}};
    sections.insert(sections.end(), components.begin(), components.end());
    const OV::EntityDescriptionHasClientScript decider("", true);
    ok = description->parseFromSectionList(sections, EntityDescription::kEntityType, name, &decider);
    return description;
}

std::string clientServerIndices(const EntityDescription& description)
{
    std::string text;
    for (const OV::DataDescription& each : description.properties()) {
        text += each.name() + "=" + std::to_string(each.clientServerIndex()) + " ";
    }
    return text;
}

TEST(EntityDescription, NumbersClientServerPropertiesBySizeThenHeader)
{
    TypeTest::DefinitionTree tree;
    tree.entity("Sized",
                "<Properties>" + property("f", "FLOAT32", "ALL_CLIENTS") + property("s", "STRING", "ALL_CLIENTS") +
                    property("u", "UINT8", "OWN_CLIENT") +
                    property("h", "STRING", "OWN_CLIENT", "<VariableLengthHeaderSize> 2 </VariableLengthHeaderSize>") +
                    property("server", "INT8", "CELL_PRIVATE") + "</Properties>");
    bool ok = false;
    auto description = parseEntity("Sized", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(clientServerIndices(*description), "f=1 s=2 u=0 h=3 server=-1 ");
    EXPECT_EQ(description->clientServerPropertyCount(), 4u);
    EXPECT_EQ(description->clientServerProperty(0)->name(), "u");
    EXPECT_EQ(description->clientServerProperty(3)->name(), "h");
}

TEST(EntityDescription, ComponentsContinueTheNumbering)
{
    TypeTest::DefinitionTree tree;
    std::string own;
    for (int i = 0; i < 5; ++i) {
        own += property("p" + std::to_string(i), "INT8", "ALL_CLIENTS");
    }
    tree.entity("Hull", "<Properties>" + own +
                            "</Properties><ClientMethods><m/></ClientMethods>"
                            "<BaseMethods><b><Exposed/></b></BaseMethods>");
    const auto component = [](const std::string& properties, const std::string& methods) {
        return TypeTest::xmlSection("<root><Properties>" + properties + "</Properties>" + methods + "</root>");
    };
    bool ok = false;
    auto hull = parseEntity(
        "Hull", ok,
        {{component(property("a", "INT8", "ALL_CLIENTS") + property("b", "INT8", "OWN_CLIENT") +
                        property("c", "INT8", "ALL_CLIENTS"),
                    "<ClientMethods><x/><y/></ClientMethods><BaseMethods><e><Exposed/></e></BaseMethods>"),
          "engine"},
         {component(property("d", "INT8", "ALL_CLIENTS") + property("e", "INT8", "OWN_CLIENT"), ""), "radar"}});
    ASSERT_TRUE(ok);
    const EntityDescription* engine = hull->findComponent("engine");
    const EntityDescription* radar = hull->findComponent("radar");
    ASSERT_TRUE(engine && radar);
    EXPECT_EQ(clientServerIndices(*engine), "a=5 b=6 c=7 ");
    EXPECT_EQ(clientServerIndices(*radar), "d=8 e=9 ");
    EXPECT_EQ(engine->clientServerProperty(1)->name(), "b") << "indices are local to the component";
    EXPECT_EQ(hull->clientServerPropertyTotal(), 10);
    EXPECT_EQ(radar->componentIndex(), 1);
    EXPECT_EQ(engine->properties()[0].componentName(), "engine");

    EXPECT_EQ(hull->exposedBaseMethodCount(), 2u) << "the components' exposed base methods count too";
    hull->setExposedMsgIDs(3, 2, 0);
    EXPECT_EQ(hull->exposedClientMethod(0)->name(), "m");
    EXPECT_EQ(hull->exposedClientMethod(2)->name(), "y");
    EXPECT_EQ(hull->exposedClientMethod(2)->componentName(), "engine");
    ScopedCapture capture;
    EXPECT_EQ(hull->exposedClientMethod(3), nullptr);
    EXPECT_EQ(capture
                  .matching("EntityDescription::exposedClientMethod: Given exposed method 3 is out of range.\n\tCheck "
                            "that entities.xml is up-to-date.\n")
                  .size(),
              1u);

    bool again = false;
    parseEntity("Hull", again, {{component("", ""), "engine"}, {component("", ""), "engine"}});
    EXPECT_FALSE(again);
    EXPECT_EQ(capture
                  .matching("EntityDescription::parseFromSectionList: Double entity component definition engine for "
                            "entity Hull\n")
                  .size(),
              1u);
}

TEST(EntityDescription, ParentsComeFirstAndOverridesKeepTheirPlace)
{
    TypeTest::DefinitionTree tree;
    tree.entity("Vessel", "<Properties>" + property("hp", "INT32", "ALL_CLIENTS") +
                              property("name", "STRING", "ALL_CLIENTS") + "</Properties>");
    tree.entity("Cruiser", "<Parent> Vessel.def </Parent><Properties>" + property("guns", "INT8", "ALL_CLIENTS") +
                               property("hp", "INT32", "OWN_CLIENT") + "</Properties>");
    ScopedCapture capture;
    bool ok = false;
    auto cruiser = parseEntity("Cruiser", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(cruiser->name(), "Cruiser");
    EXPECT_EQ(cruiser->parentName(), "Vessel.def");
    EXPECT_EQ(clientServerIndices(*cruiser), "hp=1 name=2 guns=0 ") << "fixed sizes first, the override in place";
    EXPECT_TRUE(cruiser->properties()[0].isOwnClientData()) << "the override replaced the parent's property";
    EXPECT_EQ(cruiser->properties()[1].ownerName(), "Vessel");
    EXPECT_EQ(cruiser->clientServerPropertyCount(), 3u);
    EXPECT_EQ(capture.matching("EntityDescription::parseProperties: property Cruiser.hp is being overridden.\n").size(),
              1u);

    tree.entity("Orphan", "<Parent> Nowhere </Parent>");
    bool orphanOk = true;
    parseEntity("Orphan", orphanOk);
    EXPECT_FALSE(orphanOk);
    EXPECT_EQ(
        capture.matching("EntityDescription::parseFromSectionList: Could not parse Nowhere, parent of Orphan\n").size(),
        1u);
}

TEST(EntityDescription, VolatilePropertiesMustBeSeenByOtherClients)
{
    TypeTest::DefinitionTree tree;
    const std::string properties = "<Properties>" + property("speed", "FLOAT32", "ALL_CLIENTS") +
                                   property("fuel", "FLOAT32", "OWN_CLIENT") + "</Properties>";
    tree.entity("Fast", properties + "<Volatile><position/><Properties><speed/><speed/></Properties></Volatile>");
    tree.entity("Wrong", properties + "<Volatile><Properties><fuel/></Properties></Volatile>");
    bool ok = false;
    auto fast = parseEntity("Fast", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(fast->volatilePropertyIndices(), std::set<int32_t>{fast->findProperty("speed")->clientServerIndex()});
    EXPECT_TRUE(fast->findProperty("speed")->isVolatile());
    EXPECT_EQ(fast->volatileInfo().positionPriority(), FLT_MAX);

    ScopedCapture capture;
    parseEntity("Wrong", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture
                  .matching("EntityDescription::parseVolatileProperties: Volatile property \"fuel\" does not refer to "
                            "a valid ALL_CLIENTS/OTHER_CLIENTS property on entity type \"Wrong\"\n")
                  .size(),
              1u);
}

TEST(EntityDescription, SpacesServicesAndEventTopicsReadTheirOwnKeys)
{
    TypeTest::DefinitionTree tree;
    tree.write("space_defs/Sea.def",
               "<root><Properties><depth><Type> INT8 </Type><Exposed/></depth></Properties>"
               "<ClientMethods><m/></ClientMethods></root>");
    tree.write("event_topics/Empty.def", "<root><Namespace/></root>");
    tree.write("event_topics/Battle.def", "<root><Namespace> war </Namespace><Events><started/></Events></root>");
    ScopedCapture capture;
    const auto parse = [](int32_t type, const std::string& name, EntityDescription& description) {
        return description.parseFromSectionList({{EntityDescription::getEntityDataSection(type, name, ""), ""}}, type,
                                                name, nullptr);
    };
    EntityDescription sea;
    ASSERT_TRUE(parse(EntityDescription::kSpace, "Sea", sea));
    EXPECT_TRUE(sea.properties()[0].isOwnClientData()) << "a space property with Exposed goes to its own client";
    EXPECT_EQ(sea.clientMethods().size(), 0u);
    EXPECT_EQ(capture.matching("EntityDescription::parseMethods: Sea has unexpected method or <Events> tags.").size(),
              1u);

    EntityDescription empty;
    EXPECT_FALSE(parse(EntityDescription::kEventTopic, "Empty", empty));
    EntityDescription battle;
    EXPECT_TRUE(parse(EntityDescription::kEventTopic, "Battle", battle));
    EXPECT_EQ(battle.namespaceName(), "war");
    EXPECT_EQ(battle.baseMethods().find("started")->flags() & 3, OV::MethodDescription::kBase);
}

TEST(EntityDescription, CheckMethodsNamesEveryMissingMethod)
{
    TypeTest::DefinitionTree tree;
    tree.entity("Gun", "<ClientMethods><fire/><reload/><aim/></ClientMethods>");
    bool ok = false;
    auto gun = parseEntity("Gun", ok);
    ASSERT_TRUE(ok);
    ScriptObject cls = EntityDefTest::value("type('GunClass', (object,), {'reload': lambda self: None})");
    ScopedCapture capture;
    EXPECT_FALSE(gun->checkMethods(gun->clientMethods().methods(), cls));
    EXPECT_EQ(capture.matching("EntityDescription::checkMethods: class Gun does not have method ").size(), 2u);
}

class PropertyStreaming : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree_.entity("Streamed", "<Properties>" + property("b", "INT8", "BASE") +
                                     property("bc", "INT8", "BASE_AND_CLIENT") + property("c", "INT8", "ALL_CLIENTS") +
                                     property("cp", "INT8", "CELL_PRIVATE") + "</Properties>");
        bool ok = false;
        description_ = parseEntity("Streamed", ok);
        ASSERT_TRUE(ok);
    }

    // The bytes the dictionary streams as for the request; `ok` receives
    // the answer.
    std::string streamed(const std::string& dictionary, int32_t request, bool* ok = nullptr)
    {
        MemoryOStream stream;
        const OV::AddToStreamMapVisitor visitor(*description_, EntityDefTest::value(dictionary));
        const bool result = description_->addToStream(visitor, stream, request);
        if (ok != nullptr) {
            *ok = result;
        } else {
            EXPECT_TRUE(result) << dictionary;
        }
        return TypeTest::bytesOf(stream);
    }

    TypeTest::DefinitionTree tree_;
    std::unique_ptr<EntityDescription> description_;
};

TEST_F(PropertyStreaming, RequestsSelectDomainGroupsInOrder)
{
    const std::string all = "{'b': 1, 'bc': 2, 'c': 3, 'cp': 4}";
    EXPECT_EQ(streamed(all, 11), "\x02");
    EXPECT_EQ(streamed(all, 14), "\x03");
    EXPECT_EQ(streamed(all, 3), "\x01\x02\x03");
    EXPECT_EQ(streamed(all, 16), "");
    EXPECT_EQ(streamed(all, 4 | 8 | 16), "") << "an exact request with other bits selects nothing";
    EXPECT_EQ(streamed(all, 4 | 16), "\x03");
    EXPECT_EQ(streamed("{'b': 1}", 14), std::string(1, '\0')) << "a missing value streams the initial value";

    MemoryOStream stream;
    stream.addBlob("\x05\x06\x07", 3);
    ScriptObject dictionary = EntityDefTest::value("{}");
    ASSERT_TRUE(description_->readStreamToDict(stream, 3, dictionary));
    EXPECT_EQ(EntityDefTest::repr(EntityDefTest::value("sorted(" + EntityDefTest::repr(dictionary) + ".items())")),
              "[('b', 5), ('bc', 6), ('c', 7)]");

    ScopedCapture capture;
    MemoryOStream shortStream;
    EXPECT_FALSE(description_->readStreamToDict(shortStream, 11, dictionary));
}

TEST_F(PropertyStreaming, AWrongTypeStopsTheStreamAfterTheEarlierProperties)
{
    ScopedCapture capture;
    bool ok = true;
    EXPECT_EQ(streamed("{'b': 1, 'bc': 'x', 'c': 3}", 3, &ok), "\x01");
    EXPECT_FALSE(ok);
    EXPECT_EQ(
        capture.matching("EntityDescription::addToStream(Streamed): Data for bc (INT8) is wrong type (str)\n").size(),
        1u);
    EXPECT_EQ(capture
                  .matching("EntityDescription::addToStream(Streamed): Failed to add to stream while adding bc(INT8). "
                            "STREAM NOW INVALID!!\n")
                  .size(),
              1u);
}

} // namespace
