#pragma once

// What the script data source and sink need of a typed dictionary
// (FIXED_DICT): the type makes and fills its own value objects, and when a
// script class stands in for its values, converts between the class's
// objects and the value objects and streams them itself. Each operation
// that can meet the class looks it up first if that has not happened yet.

#include <string>

#include "pyscript/script_object.h"
#include "resmgr/data_section.h"

class BinaryIStream;
class BinaryOStream;

namespace OV {

class ScriptDictionaryType {
public:
    enum class Stored { Yes, NoSuchField, NotItsValue };

    // A new value with every field at its default; empty when it cannot be
    // made.
    virtual ScriptObject newSinkDictionary() const = 0;
    // Puts the value written for field `name` into a value made by
    // newSinkDictionary. `index`, when not -1, is where the type itself
    // stores that name, handed back from its stream elements.
    virtual Stored storeSinkField(const ScriptObject& dictionary, const std::string& name, int index,
                                  ScriptObject value) const = 0;

    // Whether a script class stands in for the values.
    virtual bool hasCustomClass() const = 0;
    // Whether that class writes and reads its own stream form.
    virtual bool hasStreamFunctions() const = 0;
    // The value object of a class object, or empty (logged).
    virtual ScriptObject createInstanceFromCustomClass(const ScriptObject& value) const = 0;
    // The class object of a value object, or empty (logged).
    virtual ScriptObject createCustomClassFromInstance(const ScriptObject& instance) const = 0;
    // The fields of a value, one after another.
    virtual void addInstanceToStream(const ScriptObject& instance, BinaryOStream& stream,
                                     bool persistentOnly) const = 0;
    virtual ScriptObject createInstanceFromStream(BinaryIStream& stream, bool persistentOnly) const = 0;
    virtual bool addInstanceToSection(const ScriptObject& instance, DataSectionPtr section) const = 0;
    virtual ScriptObject createInstanceFromSection(DataSectionPtr section) const = 0;
    // The class's own stream form: one length-prefixed byte string.
    virtual void addToStreamCustom(const ScriptObject& value, BinaryOStream& stream) const = 0;
    virtual ScriptObject createFromStreamCustom(BinaryIStream& stream) const = 0;

protected:
    ~ScriptDictionaryType() = default;
};

} // namespace OV
