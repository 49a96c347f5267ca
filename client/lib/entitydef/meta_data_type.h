#pragma once

// The factories of data types, one per kind, registered by type name
// ("UINT8", "FIXED_DICT", ...). Meta data types are static objects: each
// registers itself when constructed (before main) and removes all its names
// when destroyed. Names are case-sensitive; a later registration under a
// taken name replaces the earlier one.

#include <string>

#include "cstdmf/smart_pointer.h"

class DataSection;

namespace OV {

class DataType;

class MetaDataType {
public:
    virtual ~MetaDataType() = default;
    MetaDataType(const MetaDataType&) = delete;
    MetaDataType& operator=(const MetaDataType&) = delete;

    virtual const char* name() const = 0;
    // A type built from the type section; none when the section does not
    // describe a valid type.
    virtual SmartPointer<DataType> getType(SmartPointer<DataSection> section) = 0;

    // Maps the meta type's name to it (its name must already answer).
    static void registerType(MetaDataType* metaType);
    // Maps a further name to it.
    static void registerAs(const char* name, MetaDataType* metaType);
    // Removes every name that maps to it.
    static void deregister(MetaDataType* metaType);
    // The meta type registered under the name, or null.
    static MetaDataType* find(const std::string& name);

protected:
    MetaDataType() = default;
};

} // namespace OV
