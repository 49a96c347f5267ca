#pragma once

// What the script data sink needs of the typed dictionary (FIXED_DICT) it
// builds: the type makes its value objects and stores their fields itself.

#include <string>

#include "pyscript/script_object.h"

namespace OV {

class SinkDictionaryType {
public:
    enum class Stored { Yes, NoSuchField, NotItsValue };

    // A new value with every field at its default; empty when it cannot be
    // made.
    virtual ScriptObject newSinkDictionary() const = 0;
    // Puts the value written for field `name` into a value made by
    // newSinkDictionary.
    virtual Stored storeSinkField(const ScriptObject& dictionary, const std::string& name, ScriptObject value) const = 0;

protected:
    ~SinkDictionaryType() = default;
};

}  // namespace OV
