#pragma once

// All methods of one group (client, cell or base methods, or events) of an
// entity type or component: read from a definition section, found by name,
// internal index and exposed id, and numbered onto the message ids the
// network interface reserves for the group.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "entitydef/method_description.h"
#include "pyscript/name_table.h"

namespace OV {

class EntityMethodDescriptions {
public:
    // For a component's groups: its name and where its numbering starts.
    void setComponent(std::string componentName, int32_t firstInternalIndex, int32_t firstExposedID);
    // Reads every method of the section; false (logged) at the first bad
    // one, the earlier ones kept, or when an exposed method takes a MAILBOX.
    bool loadDataSection(DataSectionPtr section, int kind, const std::string& ownerName, int* latestCounter);
    // Numbers the exposed methods, fixed sizes first, onto the message id
    // range (first and last id, both included; may be null).
    void setExposedMsgIDs(int maxExposed, const std::pair<int, int>* range);

    const MethodDescription* internalMethod(uint32_t index) const;
    const MethodDescription* exposedMethod(uint32_t id) const;
    const MethodDescription* find(const std::string& name) const;

    // Exposed ids covered: [firstExposedID, firstExposedID + exposedSize).
    bool coversExposedID(uint32_t id) const
    {
        return id >= uint32_t(firstExposedID_) && id - uint32_t(firstExposedID_) < exposed_.size();
    }
    void setOwnerClientIndex(int32_t index);

    size_t size() const { return methods_.size(); }
    size_t exposedSize() const { return exposed_.size(); }
    const std::vector<MethodDescription>& methods() const { return methods_; }
    int32_t firstExposedID() const { return firstExposedID_; }

private:
    bool checkExposedForClientSafety(const std::string& ownerName) const;

    NameTable names_;
    std::vector<MethodDescription> methods_;
    std::vector<uint32_t> exposed_;
    uint32_t maxExposed_ = 0;
    int32_t firstInternalIndex_ = 0;
    int32_t firstExposedID_ = 0;
    std::string componentName_;
};

} // namespace OV
