#include "connection/interface_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "connection/log_on_status.h"

namespace OV {
namespace {

using Mercury::InterfaceElement;

struct ExpectedElement {
    uint8_t id;
    const char* name;
    InterfaceElement::LengthFormat format;
    int32_t length;
};

void expectElements(const MessageInterface& table, std::initializer_list<ExpectedElement> expected)
{
    for (const ExpectedElement& element : expected) {
        SCOPED_TRACE(element.name);
        EXPECT_EQ(table[element.id].id(), element.id);
        EXPECT_STREQ(table[element.id].name(), element.name);
        EXPECT_EQ(table[element.id].lengthFormat(), element.format);
        EXPECT_EQ(table[element.id].lengthArg(), element.length);
    }
}

constexpr auto FIXED = InterfaceElement::LENGTH_FIXED;
constexpr auto VARIABLE = InterfaceElement::LENGTH_VARIABLE;
constexpr auto HANDLER = InterfaceElement::LENGTH_FROM_HANDLER;

TEST(InterfaceTables, ClientInterfaceHoldsEveryIdBelow255)
{
    const MessageInterface table = ClientInterface::table();
    EXPECT_STREQ(table.name, "ClientInterface");
    ASSERT_EQ(table.size(), 255u);
    for (size_t id = 0; id < table.size(); ++id)
        EXPECT_EQ(table[static_cast<uint8_t>(id)].id(), id);
    expectElements(table, {
                              {0, "authenticate", FIXED, 4},
                              {2, "updateFrequencyNotification", FIXED, 19},
                              {5, "createBasePlayer", VARIABLE, 2},
                              {13, "cellAppSuspended", FIXED, 0},
                              {27, "forcedPosition", FIXED, 38},
                              {28, "avatarUpdateNoAliasDetailed", FIXED, 28},
                              {32, "changeVolatilePackerType", VARIABLE, 2},
                              {33, "avatarUpdateNoAliasFullPosYawPitchRoll", HANDLER, 0},
                              {40, "avatarUpdateNoAliasOnGroundNoDir", HANDLER, 0},
                              {45, "avatarUpdateAliasFullPosYawPitchRoll", HANDLER, 0},
                              {56, "avatarUpdateAliasNoPosNoDir", HANDLER, 0},
                              {57, "controlEntity", FIXED, 5},
                              {60, "switchBaseApp", FIXED, 9},
                              {64, "detailedPosition", FIXED, 24},
                              {67, "updateEntity", VARIABLE, 2},
                          });
    for (int id = 68; id <= 161; ++id)
        EXPECT_STREQ(table[static_cast<uint8_t>(id)].name(), "entityMethod") << id;
    for (int id = 162; id <= 254; ++id)
        EXPECT_STREQ(table[static_cast<uint8_t>(id)].name(), "entityProperty") << id;
    EXPECT_EQ(table[161].lengthFormat(), HANDLER);
    EXPECT_EQ(ClientInterface::entityMethodRange().first, 68);
    EXPECT_EQ(ClientInterface::entityMethodRange().last, 161);
    EXPECT_EQ(ClientInterface::entityPropertyRange().first, 162);
    EXPECT_EQ(ClientInterface::entityPropertyRange().last, 254);
}

TEST(InterfaceTables, BaseAppAndLoginInterfaces)
{
    const MessageInterface baseApp = BaseAppExtInterface::table();
    EXPECT_STREQ(baseApp.name, "BaseAppExtInterface");
    ASSERT_EQ(baseApp.size(), 255u);
    expectElements(baseApp, {
                                {0, "baseAppLogin", FIXED, 7},
                                {5, "avatarUpdateWardExplicit", FIXED, 29},
                                {9, "enableEntities", FIXED, 0},
                                {12, "clientToServerHeartbeat", FIXED, 0},
                                {15, "streamDataFragment", VARIABLE, 2},
                                {16, "cellEntityMethod", VARIABLE, 2},
                                {135, "cellEntityMethod", VARIABLE, 2},
                                {136, "baseEntityMethod", VARIABLE, 2},
                                {254, "baseEntityMethod", VARIABLE, 2},
                            });
    EXPECT_EQ(BaseAppExtInterface::cellEntityMethodRange().last, 135);
    EXPECT_EQ(BaseAppExtInterface::baseEntityMethodRange().first, 136);
    EXPECT_EQ(BaseAppExtInterface::baseEntityMethodRange().last, 254);

    const MessageInterface login = LoginInterface::table();
    EXPECT_STREQ(login.name, "LoginInterface");
    ASSERT_EQ(login.size(), 4u);
    expectElements(login, {{0, "login", VARIABLE, 2},
                           {1, "probe", FIXED, 0},
                           {2, "challengeResponse", VARIABLE, 2},
                           {3, "mtuProbe", VARIABLE, 2}});
}

TEST(ExposedMethodNumbering, NinetyFiveClientMethodsShareTheLastId)
{
    const ExposedMethodNumbering numbering(ClientInterface::entityMethodRange(), 95);
    EXPECT_EQ(numbering.direct(), 93);
    for (int index = 0; index <= 92; ++index) {
        const auto wire = numbering.wireId(index);
        EXPECT_EQ(wire.id, 68 + index);
        EXPECT_FALSE(wire.subIndex);
    }
    EXPECT_FALSE(numbering.hasSubIndex(160));
    EXPECT_TRUE(numbering.hasSubIndex(161));
    EXPECT_EQ(numbering.methodIndex(160, 0), 92);
    for (int s = 0; s < 256; ++s)
        EXPECT_EQ(numbering.methodIndex(161, static_cast<uint8_t>(s)), 93 + s);
}

TEST(ExposedMethodNumbering, ExtendedIdsFollowTheExcess)
{
    struct Case {
        int32_t numExposed;
        int32_t extended;
    };
    const MessageIdRange range = ClientInterface::entityMethodRange(); // 94 ids
    for (const Case& c : {Case{0, 0}, Case{94, 0}, Case{95, 1}, Case{94 + 254, 1}, Case{94 + 255, 2}}) {
        const ExposedMethodNumbering numbering(range, c.numExposed);
        EXPECT_EQ(numbering.extended(), c.extended) << c.numExposed;
    }
}

TEST(ExposedMethodNumbering, SendingAndReceivingAgree)
{
    for (int32_t numExposed : {50, 119, 120, 400, 700}) {
        const MessageIdRange range = BaseAppExtInterface::baseEntityMethodRange();
        const ExposedMethodNumbering numbering(range, numExposed);
        const int32_t addressable = numbering.direct() + numbering.extended() * 256;
        for (int32_t index = 0; index < addressable; ++index) {
            const auto wire = numbering.wireId(index);
            ASSERT_TRUE(range.contains(wire.id));
            ASSERT_EQ(numbering.hasSubIndex(wire.id), wire.subIndex.has_value());
            ASSERT_EQ(numbering.methodIndex(wire.id, wire.subIndex.value_or(0)), index) << numExposed;
        }
    }
    // 120 base methods on 119 ids: index 118 rides the last id.
    const ExposedMethodNumbering numbering(BaseAppExtInterface::baseEntityMethodRange(), 120);
    EXPECT_EQ(numbering.wireId(118).id, 254);
    EXPECT_EQ(numbering.wireId(118).subIndex, 0);
    EXPECT_EQ(numbering.wireId(119).subIndex, 1);
}

TEST(LogOnStatus, NamesAndGaps)
{
    EXPECT_STREQ(LogOnStatus::name(0), "NOT_SET");
    EXPECT_STREQ(LogOnStatus::name(9), "PUBLIC_KEY_LOOKUP_FAILED");
    EXPECT_STREQ(LogOnStatus::name(93), "LOGIN_REJECTED_NO_BASEAPP_RESPONSE");
    EXPECT_STREQ(LogOnStatus::name(246), "LOGIN_REJECTED_REGISTRATION_NOT_CONFIRMED");
    EXPECT_STREQ(LogOnStatus::name(247), "LOGIN_REJECTED_REGISTRATION_NOT_ALLOWED");
    EXPECT_STREQ(LogOnStatus::name(254), "LOGIN_CUSTOM_DEFINED_ERROR");
    for (int code : {10, 63, 94, 243, 253, 255})
        EXPECT_EQ(LogOnStatus::name(static_cast<uint8_t>(code)), nullptr) << code;
    EXPECT_STREQ(LogOnStatus::fromByte(253).c_str(), "UNKNOWN(253)");
    EXPECT_STREQ(LogOnStatus(LogOnStatus::LOGGED_ON).c_str(), "LOGGED_ON");
}

} // namespace
} // namespace OV
