#include "entitydef/member_description.h"

#include "cstdmf/log.h"

namespace OV {

bool MemberDescription::parse(const std::string& ownerName, DataSectionPtr section, bool isForClient,
                              int* latestCounter)
{
    ownerName_ = ownerName;
    isForClient_ = isForClient;
    if (DataSectionPtr latest = section->findChild("SendLatestOnly")) {
        hasDeliveryOptions_ = true;
        if (latestCounter != nullptr && latest->asBool(false)) {
            latestEventIndex_ = (*latestCounter)++;
        }
    }
    if (DataSectionPtr reliable = section->findChild("IsReliable")) {
        hasDeliveryOptions_ = true;
        isReliable_ = reliable->asBool(isReliable_);
    }
    DataSectionPtr header = section->findChild("VariableLengthHeaderSize");
    if (!header) {
        return true;
    }
    if (!isForClient_) {
        OV_LOGF(Logging::Level::Error, "Other",
                "MemberDescription::parse: %s.%s: VariableLengthHeaderSize is valid only on client methods and "
                "properties\n",
                ownerName_, name_);
        return false;
    }
    const unsigned int size = header->asUInt(1);
    if (size == 0 || size > 4) {
        OV_LOGF(Logging::Level::Error, "Other",
                "MemberDescription::parse: Invalid VariableLengthHeaderSize for %s.%s\n", ownerName_, name_);
        return false;
    }
    varLenHeaderSize_ = int32_t(size);
    const std::string warnLevel = header->readString("WarnLevel", "log");
    static constexpr const char* kLevels[] = {"none", "log", "callstack", "exception"};
    for (int32_t level = 0; level < 4; ++level) {
        if (warnLevel == kLevels[level]) {
            warnLevel_ = level;
            return true;
        }
    }
    OV_LOGF(Logging::Level::Error, "Other",
            "MemberDescription::parse: Invalid VariableLengthHeaderSize/WarnLevel for %s.%s\n", ownerName_, name_);
    return false;
}

} // namespace OV
