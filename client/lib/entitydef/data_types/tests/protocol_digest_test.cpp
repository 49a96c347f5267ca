#include "entitydef/protocol_digest.h"

#include <gtest/gtest.h>

#include "definition_tree.h"
#include "type_test_support.h"

namespace {

std::string hex(const MD5::Digest& digest)
{
    std::string text = digest.toHex();
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The digest of the tree's "scripts/entities.xml" list given.
std::string digestOf(const std::string& list)
{
    OV::EntityDescriptionMap map;
    EXPECT_TRUE(map.parse(TypeTest::xmlSection(list), "client")) << list;
    return hex(OV::computeProtocolDigest(map).digest);
}

TEST(ProtocolDigest, TheWorkedTypeAndNoTypes)
{
    TypeTest::DefinitionTree tree;
    tree.entity("Ab", "<Properties><hp><Type> INT32 </Type><Flags> OWN_CLIENT </Flags></hp></Properties>");
    tree.entity("Hidden", "<Properties><hp><Type> INT32 </Type><Flags> OWN_CLIENT </Flags></hp></Properties>");
    // 41 62, 00 00 00 00, 68 70, 04 00 00 00, 00, 49 6E 74 00, 04 00 00 00
    EXPECT_EQ(digestOf("<root><ClientServerEntities><Ab/></ClientServerEntities>"
                       "<ServerOnlyEntities><Hidden/></ServerOnlyEntities></root>"),
              "f0a387704919a2d970a879cd6f608ade");
    EXPECT_EQ(digestOf("<root/>"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(digestOf("<root><ClientServerEntities/><ServerOnlyEntities><Ab/></ServerOnlyEntities></root>"),
              "d41d8cd98f00b204e9800998ecf8427e")
        << "types without a client part feed nothing";
}

TEST(ProtocolDigest, OnlyWhatClientsSeeCounts)
{
    TypeTest::DefinitionTree tree;
    const auto ship = [&](const std::string& name, const std::string& serverProperty, const std::string& baseMethods) {
        tree.entity(name, "<Properties><hp><Type> INT32 </Type><Flags> ALL_CLIENTS </Flags></hp><" + serverProperty +
                              "><Type> INT8 </Type><Flags> CELL_PRIVATE </Flags></" + serverProperty +
                              "></Properties><BaseMethods>" + baseMethods +
                              "</BaseMethods><ClientMethods><hit><Arg> INT8 </Arg></hit></ClientMethods>");
    };
    const std::string exposed = "<a><Exposed/></a><b><Exposed/></b>";
    ship("A", "secret", exposed);
    ship("B", "secret", exposed);
    ship("S1", "x", "");
    ship("S2", "y", "");
    const std::string base = digestOf(
        "<root><ClientServerEntities><A/><B/></ClientServerEntities>"
        "<ServerOnlyEntities><S1/><S2/></ServerOnlyEntities></root>");
    EXPECT_EQ(digestOf("<root><ClientServerEntities><A/><B/></ClientServerEntities>"
                       "<ServerOnlyEntities><S2/><S1/></ServerOnlyEntities></root>"),
              base)
        << "server-only types in another order";
    EXPECT_NE(digestOf("<root><ClientServerEntities><B/><A/></ClientServerEntities>"
                       "<ServerOnlyEntities><S1/><S2/></ServerOnlyEntities></root>"),
              base)
        << "client types in another order";

    ship("A", "renamed", exposed);
    EXPECT_EQ(digestOf("<root><ClientServerEntities><A/><B/></ClientServerEntities>"
                       "<ServerOnlyEntities><S1/><S2/></ServerOnlyEntities></root>"),
              base)
        << "a renamed server-only property";

    ship("A", "renamed", "<hidden/>" + exposed);
    EXPECT_EQ(digestOf("<root><ClientServerEntities><A/><B/></ClientServerEntities>"
                       "<ServerOnlyEntities><S1/><S2/></ServerOnlyEntities></root>"),
              base)
        << "an unexposed base method shifts no running number";
    ship("A", "renamed", "<c><Exposed/></c>" + exposed);
    EXPECT_NE(digestOf("<root><ClientServerEntities><A/><B/></ClientServerEntities>"
                       "<ServerOnlyEntities><S1/><S2/></ServerOnlyEntities></root>"),
              base);
}

} // namespace
