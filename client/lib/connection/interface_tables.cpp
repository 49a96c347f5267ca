#include "connection/interface_tables.h"

#include "entitydef/message_id_ranges.h"

namespace OV {
namespace {

using Mercury::InterfaceElement;
using Mercury::InterfaceElements;

constexpr auto FIXED = InterfaceElement::LENGTH_FIXED;
constexpr auto VARIABLE = InterfaceElement::LENGTH_VARIABLE;
constexpr auto FROM_HANDLER = InterfaceElement::LENGTH_FROM_HANDLER;

struct Declaration {
    const char* name;
    InterfaceElement::LengthFormat format;
    int32_t length;
};

// Variable-length messages of these tables all have a two-byte length.
constexpr Declaration fixed(const char* name, int32_t length)
{
    return {name, FIXED, length};
}
constexpr Declaration variable(const char* name)
{
    return {name, VARIABLE, 2};
}
constexpr Declaration sizedByHandler(const char* name)
{
    return {name, FROM_HANDLER, 0};
}

constexpr Declaration kClientMessages[] = {
    fixed("authenticate", 4),
    fixed("bandwidthNotification", 4),
    fixed("updateFrequencyNotification", 19),
    fixed("setGameTime", 4),
    fixed("resetEntities", 1),
    variable("createBasePlayer"),
    variable("createCellPlayer"),
    variable("dummyPacket"),
    variable("spaceProperty"),
    variable("addSpaceGeometryMapping"),
    variable("removeSpaceGeometryMapping"),
    variable("createEntity"),
    variable("createEntityDetailed"),
    fixed("cellAppSuspended", 0),
    fixed("cellAppResumed", 0),
    fixed("clientSuspensionDetectionEnabled", 4),
    fixed("enterAoI", 5),
    fixed("enterAoIOnVehicle", 9),
    variable("leaveAoI"),
    fixed("tickSync", 1),
    fixed("tickSyncPeriodic", 2),
    fixed("relativePositionReference", 1),
    fixed("relativePosition", 12),
    fixed("setVehicle", 8),
    fixed("selectAliasedEntity", 1),
    fixed("selectEntity", 4),
    fixed("selectPlayerEntity", 0),
    fixed("forcedPosition", 38),
    fixed("avatarUpdateNoAliasDetailed", 28),
    fixed("avatarUpdateAliasDetailed", 25),
    fixed("avatarUpdatePlayerDetailed", 24),
    variable("avatarUpdateVolatileProperties"),
    variable("changeVolatilePackerType"),
    sizedByHandler("avatarUpdateNoAliasFullPosYawPitchRoll"),
    sizedByHandler("avatarUpdateNoAliasFullPosYawPitch"),
    sizedByHandler("avatarUpdateNoAliasFullPosYaw"),
    sizedByHandler("avatarUpdateNoAliasFullPosNoDir"),
    sizedByHandler("avatarUpdateNoAliasOnGroundYawPitchRoll"),
    sizedByHandler("avatarUpdateNoAliasOnGroundYawPitch"),
    sizedByHandler("avatarUpdateNoAliasOnGroundYaw"),
    sizedByHandler("avatarUpdateNoAliasOnGroundNoDir"),
    sizedByHandler("avatarUpdateNoAliasNoPosYawPitchRoll"),
    sizedByHandler("avatarUpdateNoAliasNoPosYawPitch"),
    sizedByHandler("avatarUpdateNoAliasNoPosYaw"),
    sizedByHandler("avatarUpdateNoAliasNoPosNoDir"),
    sizedByHandler("avatarUpdateAliasFullPosYawPitchRoll"),
    sizedByHandler("avatarUpdateAliasFullPosYawPitch"),
    sizedByHandler("avatarUpdateAliasFullPosYaw"),
    sizedByHandler("avatarUpdateAliasFullPosNoDir"),
    sizedByHandler("avatarUpdateAliasOnGroundYawPitchRoll"),
    sizedByHandler("avatarUpdateAliasOnGroundYawPitch"),
    sizedByHandler("avatarUpdateAliasOnGroundYaw"),
    sizedByHandler("avatarUpdateAliasOnGroundNoDir"),
    sizedByHandler("avatarUpdateAliasNoPosYawPitchRoll"),
    sizedByHandler("avatarUpdateAliasNoPosYawPitch"),
    sizedByHandler("avatarUpdateAliasNoPosYaw"),
    sizedByHandler("avatarUpdateAliasNoPosNoDir"),
    fixed("controlEntity", 5),
    variable("voiceData"),
    variable("restoreClient"),
    fixed("switchBaseApp", 9),
    variable("resourceHeader"),
    variable("resourceFragment"),
    fixed("loggedOff", 1),
    fixed("detailedPosition", 24),
    variable("nestedEntityProperty"),
    variable("sliceEntityProperty"),
    variable("updateEntity"),
};

constexpr Declaration kBaseAppMessages[] = {
    fixed("baseAppLogin", 7),
    fixed("authenticate", 4),
    fixed("avatarUpdateImplicit", 17),
    fixed("avatarUpdateExplicit", 22),
    fixed("avatarUpdateWardImplicit", 20),
    fixed("avatarUpdateWardExplicit", 29),
    fixed("ackPhysicsCorrection", 0),
    fixed("ackWardPhysicsCorrection", 4),
    variable("requestEntityUpdate"),
    fixed("enableEntities", 0),
    fixed("restoreClientAck", 4),
    fixed("disconnectClient", 1),
    fixed("clientToServerHeartbeat", 0),
    fixed("sendToCell", 0),
    variable("streamDataHeader"),
    variable("streamDataFragment"),
};

constexpr Declaration kLoginMessages[] = {
    variable("login"),
    fixed("probe", 0),
    variable("challengeResponse"),
    variable("mtuProbe"),
};

template <size_t N>
void declare(InterfaceElements& elements, const Declaration (&declarations)[N])
{
    for (const Declaration& declaration : declarations)
        elements.add(InterfaceElement(declaration.name, static_cast<uint8_t>(elements.elements().size()),
                                      declaration.format, declaration.length));
}

// Opens a range with one element and fills it to the last id that the
// divisor leaves it.
MessageIdRange reserveRange(InterfaceElements& elements, const Declaration& opening, int divisor)
{
    const auto first = static_cast<uint8_t>(elements.elements().size());
    const InterfaceElement element(opening.name, first, opening.format, opening.length);
    elements.add(element);
    const uint8_t last = elements.addRange(element, divisor);
    return {first, last};
}

struct ClientTable {
    InterfaceElements elements;
    MessageIdRange methods;
    MessageIdRange properties;

    ClientTable()
    {
        declare(elements, kClientMessages);
        methods = reserveRange(elements, sizedByHandler("entityMethod"), 2);
        properties = reserveRange(elements, sizedByHandler("entityProperty"), 1);
    }
};

struct BaseAppTable {
    InterfaceElements elements;
    MessageIdRange cellMethods;
    MessageIdRange baseMethods;

    BaseAppTable()
    {
        declare(elements, kBaseAppMessages);
        cellMethods = reserveRange(elements, variable("cellEntityMethod"), 2);
        baseMethods = reserveRange(elements, variable("baseEntityMethod"), 1);
    }
};

const ClientTable& clientTable()
{
    static const ClientTable table;
    return table;
}

const BaseAppTable& baseAppTable()
{
    static const BaseAppTable table;
    return table;
}

// The entity definitions number exposed members onto the same ranges.
static_assert(ClientInterface::entityMethod == MessageIdRanges::kClientMethods.first);
static_assert(ClientInterface::entityProperty == MessageIdRanges::kClientProperties.first);
static_assert(BaseAppExtInterface::cellEntityMethod == MessageIdRanges::kCellMethods.first);
static_assert(BaseAppExtInterface::baseEntityMethod == MessageIdRanges::kBaseMethods.first);
static_assert(std::size(kClientMessages) == ClientInterface::entityMethod);
static_assert(std::size(kBaseAppMessages) == BaseAppExtInterface::cellEntityMethod);

} // namespace

MessageInterface ClientInterface::table()
{
    return {"ClientInterface", clientTable().elements};
}

MessageIdRange ClientInterface::entityMethodRange()
{
    return clientTable().methods;
}

MessageIdRange ClientInterface::entityPropertyRange()
{
    return clientTable().properties;
}

MessageInterface BaseAppExtInterface::table()
{
    return {"BaseAppExtInterface", baseAppTable().elements};
}

MessageIdRange BaseAppExtInterface::cellEntityMethodRange()
{
    return baseAppTable().cellMethods;
}

MessageIdRange BaseAppExtInterface::baseEntityMethodRange()
{
    return baseAppTable().baseMethods;
}

MessageInterface LoginInterface::table()
{
    static const InterfaceElements elements = [] {
        InterfaceElements built;
        declare(built, kLoginMessages);
        return built;
    }();
    return {"LoginInterface", elements};
}

ExposedMethodNumbering::ExposedMethodNumbering(MessageIdRange range, int32_t numExposed) : range_(range)
{
    const int32_t excess = numExposed - range.size();
    // One more extended id than needed when the excess is a multiple of
    // 255: the servers number the same way, so it stays.
    extended_ = excess > 0 ? excess / 255 + 1 : 0;
    direct_ = range.size() - extended_;
}

ExposedMethodNumbering::WireId ExposedMethodNumbering::wireId(int32_t methodIndex) const
{
    if (methodIndex < direct_)
        return {static_cast<uint8_t>(range_.first + methodIndex), std::nullopt};
    const int32_t beyond = methodIndex - direct_;
    return {static_cast<uint8_t>(range_.first + direct_ + beyond / 256), static_cast<uint8_t>(beyond % 256)};
}

int32_t ExposedMethodNumbering::methodIndex(uint8_t id, uint8_t subIndex) const
{
    const int32_t offset = id - range_.first;
    if (offset < direct_)
        return offset;
    return offset * 256 + subIndex - direct_ * 255;
}

} // namespace OV
