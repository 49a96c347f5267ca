#include "entitydef/entity_method_descriptions.h"

#include <algorithm>

#include "cstdmf/log.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";

} // namespace

void EntityMethodDescriptions::setComponent(std::string componentName, int32_t firstInternalIndex,
                                            int32_t firstExposedID)
{
    componentName_ = std::move(componentName);
    firstInternalIndex_ = firstInternalIndex;
    firstExposedID_ = firstExposedID;
}

bool EntityMethodDescriptions::loadDataSection(DataSectionPtr section, int kind, const std::string& ownerName,
                                               int* latestCounter)
{
    if (!section) {
        OV_LOG_TEXT(Logging::Level::Info, kCategory, "EntityMethodDescriptions::init: pMethods is NULL\n");
        return false;
    }
    for (DataSectionPtr child : *section) {
        MethodDescription method;
        if (!componentName_.empty()) {
            method.setComponentName(componentName_);
        }
        if (!method.parse(ownerName, child, kind, latestCounter)) {
            OV_LOGF(Logging::Level::Info, kCategory, "Error parsing method %s\n", method.name());
            return false;
        }
        if (kind == MethodDescription::kClient) {
            method.addFlags(MethodDescription::kExposedToAllClients);
        }
        const int32_t position = int32_t(methods_.size());
        method.setInternalIndex(position + firstInternalIndex_);
        if (const NameTable::Entry* existing = names_.find(method.name().c_str())) {
            const MethodDescription& earlier = methods_[size_t(existing->value)];
            if (earlier.flags() == method.flags() && earlier.args() == method.args() &&
                earlier.returnValues() == method.returnValues()) {
                continue;
            }
            OV_LOGF(Logging::Level::Error, kCategory,
                    "EntityMethodDescriptions::init: Method '%s' on interface %s already defined with a different "
                    "signature \n",
                    method.name(), ownerName);
            return false;
        }
        names_.insert(method.name().c_str(), position);
        if (method.isExposed()) {
            exposed_.push_back(uint32_t(position));
        }
        methods_.push_back(std::move(method));
    }
    return checkExposedForClientSafety(ownerName);
}

bool EntityMethodDescriptions::checkExposedForClientSafety(const std::string& ownerName) const
{
    bool ok = true;
    for (uint32_t position : exposed_) {
        const MethodDescription& method = methods_[position];
        int flags = 0;
        for (const MethodArgs::Arg& arg : method.args().args()) {
            flags |= arg.type->clientSafetyFlags();
        }
        const char* kindText = method.side() != MethodDescription::kClient ? "an Exposed" : "a client";
        if ((flags & 1) != 0) {
            OV_LOGF(Logging::Level::Info, kCategory,
                    "%s.%s is %s method that takes a PYTHON arg (potential security hole)\n", ownerName, method.name(),
                    kindText);
        }
        if ((flags & 2) != 0) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "%s.%s is %s method that takes a MAILBOX arg (type is not able to be sent to or from client)\n",
                    ownerName, method.name(), kindText);
            ok = false;
        }
    }
    return ok;
}

void EntityMethodDescriptions::setExposedMsgIDs(int maxExposed, const std::pair<int, int>* range)
{
    maxExposed_ = uint32_t(maxExposed);
    // Fixed sizes first in ascending order, then variable ones by header
    // size; the sizes are taken before any sub-index is given.
    auto key = [this](uint32_t position) {
        const int size = methods_[position].streamSize();
        return size >= 0 ? std::pair<int, int>(0, size) : std::pair<int, int>(1, -size);
    };
    std::stable_sort(exposed_.begin(), exposed_.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    for (size_t i = 0; i < exposed_.size(); ++i) {
        methods_[exposed_[i]].setExposedMsgID(firstExposedID_ + int(i), maxExposed, range);
    }
}

void EntityMethodDescriptions::setOwnerClientIndex(int32_t index)
{
    for (MethodDescription& method : methods_) {
        method.setOwnerClientIndex(index);
    }
}

const MethodDescription* EntityMethodDescriptions::internalMethod(uint32_t index) const
{
    const uint32_t first = uint32_t(firstInternalIndex_);
    const uint32_t end = first + uint32_t(methods_.size());
    if (index < first || index >= end) {
        OV_LOGF(
            Logging::Level::Error, kCategory,
            "EntityMethodDescriptions::internalMethod: Given server method %u is out of range of [%u, %u).\n\tCheck "
            "that entities.xml is up-to-date.\n",
            index, first, end);
        return nullptr;
    }
    return &methods_[index - first];
}

const MethodDescription* EntityMethodDescriptions::exposedMethod(uint32_t id) const
{
    const uint32_t first = uint32_t(firstExposedID_);
    const uint32_t end = first + uint32_t(exposed_.size());
    if (id < first || id >= end) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "EntityMethodDescriptions::exposedMethod: Given exposed method id %u is out of range of [%u, %u).", id,
                first, end);
        return nullptr;
    }
    return &methods_[exposed_[id - first]];
}

const MethodDescription* EntityMethodDescriptions::find(const std::string& name) const
{
    const NameTable::Entry* entry = names_.find(name.c_str());
    return entry != nullptr ? &methods_[size_t(entry->value)] : nullptr;
}

} // namespace OV
