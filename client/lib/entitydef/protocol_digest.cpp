#include "entitydef/protocol_digest.h"

#include "cstdmf/error_message.h"

namespace OV {

namespace {

void appendUInt32(IMD5Calculator& calculator, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    calculator.md5().append(bytes, sizeof(bytes));
}

} // namespace

AbstractMD5Visitor::AbstractMD5Visitor(IMD5Calculator& calculator) : calculator_(calculator)
{
    calculator_.beginGroup(nullptr, false);
}

AbstractMD5Visitor::~AbstractMD5Visitor()
{
    finish();
}

void AbstractMD5Visitor::finish()
{
    if (finished_) {
        return;
    }
    finished_ = true;
    if (typeGroupOpen_) {
        typeGroupOpen_ = false;
        calculator_.endGroup();
    }
    calculator_.endGroup();
}

void AbstractMD5Visitor::startProperties()
{
    calculator_.beginGroup("properties", true);
}

void AbstractMD5Visitor::endProperties()
{
    calculator_.endGroup();
}

void AbstractMD5Visitor::startMethods(int32_t dataDomain)
{
    switch (dataDomain) {
    case EntityDescription::DOMAIN_BASE:
        calculator_.beginGroup("baseMethods", true);
        break;
    case EntityDescription::DOMAIN_CLIENT:
        calculator_.beginGroup("clientMethods", true);
        break;
    case EntityDescription::DOMAIN_CELL:
        calculator_.beginGroup("cellMethods", true);
        break;
    default:
        CRITICAL_MSG("AbstractMD5Visitor::startMethods: Unexpected dataDomain received\n");
    }
}

void AbstractMD5Visitor::endMethods(int32_t)
{
    calculator_.endGroup();
}

bool ClientServerTypesMD5Visitor::visitType(const EntityDescription& description)
{
    if (!description.hasClientScript()) {
        return false;
    }
    if (typeGroupOpen_) {
        calculator_.endGroup();
    }
    typeGroupOpen_ = true;
    calculator_.beginGroup(description.name().c_str(), false);
    calculator_.addString("name", description.name().data(), description.name().size());
    return true;
}

void ClientServerTypesMD5Visitor::visitProperty(const DataDescription& property)
{
    if (!property.isClientServerData()) {
        return;
    }
    appendUInt32(calculator_, uint32_t(property.clientServerIndex()));
    property.addToMD5(calculator_);
}

void ClientServerTypesMD5Visitor::visitMethod(const MethodDescription& method, uint32_t runningNumber)
{
    if (!method.isExposed()) {
        return;
    }
    method.addToMD5(calculator_);
    appendUInt32(calculator_, runningNumber);
}

EntityDefDigest computeProtocolDigest(const EntityDescriptionMap& map)
{
    MD5Calculator calculator;
    {
        ClientServerTypesMD5Visitor visitor(calculator);
        map.visit(visitor);
    }
    EntityDefDigest result;
    result.digest = calculator.md5().finish();
    result.maxExposedClientMethodCount = map.maxExposedClientMethodCount();
    result.maxExposedBaseMethodCount = map.maxExposedBaseMethodCount();
    result.maxExposedCellMethodCount = map.maxExposedCellMethodCount();
    return result;
}

} // namespace OV
