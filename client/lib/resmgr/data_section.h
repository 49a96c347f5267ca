#pragma once

// The hierarchical data tree that configuration and most resources are read
// through. Concrete sections (XML, binary, directories) implement it; readers
// depend only on this interface.

#include <cstdint>
#include <string>
#include <string_view>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "resmgr/binary_block.h"

class DataSection;
using DataSectionPtr = SmartPointer<DataSection>;

class DataSection : public SafeReferenceCountBase<StandardDeleter> {
public:
    // The child at a '/'-separated tag path, or null when any part of the
    // path is absent (and `makeNewSection` is false).
    virtual DataSectionPtr openSection(std::string_view tagPath, bool makeNewSection = false) = 0;

    // The section's own value as text, or `defaultValue` when it has none.
    virtual std::string asString(const std::string& defaultValue = std::string()) = 0;
    // The section's own value read as a 32-bit integer, or `defaultValue`
    // when it cannot be read as one.
    virtual int32_t asInt(int32_t defaultValue = 0) = 0;

    // The bytes of the child at `resourcePath`, or null when there is none;
    // logs nothing of its own.
    virtual BinaryPtr readBinary(std::string_view resourcePath) = 0;

    // The child's value as text, or `defaultValue` when the child is absent.
    std::string readString(std::string_view tagPath, const std::string& defaultValue = std::string());
};
