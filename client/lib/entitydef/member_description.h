#pragma once

// What properties and remote methods share: the owner's and the member's
// name and the delivery options of the keys "SendLatestOnly", "IsReliable"
// and "VariableLengthHeaderSize".

#include <cstdint>
#include <string>

#include "resmgr/data_section.h"

namespace OV {

class MemberDescription {
public:
    virtual ~MemberDescription() = default;

    virtual std::string toString() const { return "MemberDescription"; }
    virtual int streamSize() const { return -1; }
    virtual int getVarLenHeaderSize() const { return varLenHeaderSize_; }

    // `latestCounter` (may be null) numbers the members sent latest-only.
    bool parse(const std::string& ownerName, DataSectionPtr section, bool isForClient, int* latestCounter);

    const std::string& ownerName() const { return ownerName_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int32_t ownerClientIndex() const { return ownerClientIndex_; }
    void setOwnerClientIndex(int32_t index) { ownerClientIndex_ = index; }
    int32_t latestEventIndex() const { return latestEventIndex_; }
    bool isReliable() const { return isReliable_; }
    bool isForClient() const { return isForClient_; }
    int32_t varLenHeaderSize() const { return varLenHeaderSize_; }
    // 0 none, 1 log, 2 callstack, 3 exception.
    int32_t warnLevel() const { return warnLevel_; }
    bool hasDeliveryOptions() const { return hasDeliveryOptions_; }

private:
    std::string ownerName_;
    std::string name_;
    int32_t ownerClientIndex_ = -1;
    int32_t latestEventIndex_ = -1;
    bool isReliable_ = true;
    bool isForClient_ = false;
    int32_t varLenHeaderSize_ = 1;
    int32_t warnLevel_ = 1;
    bool hasDeliveryOptions_ = false;
};

} // namespace OV
