#pragma once

// A data type whose whole values a script object converts (USER_TYPE). The
// script data source and sink hand such a value to its type in one piece
// instead of walking it.

#include "pyscript/script_object.h"
#include "resmgr/data_section.h"

class BinaryIStream;
class BinaryOStream;

namespace OV {

class ScriptConvertedType {
public:
    // Each logs why it failed. The stream writers leave an empty entry on
    // failure, so the stream keeps its shape; the creators put the new
    // value into `result`.
    virtual bool addObjectToStream(const ScriptObject& value, BinaryOStream& stream) const = 0;
    virtual bool createObjectFromStream(ScriptObject& result, BinaryIStream& stream) const = 0;
    virtual bool addObjectToSection(const ScriptObject& value, DataSectionPtr section) const = 0;
    virtual bool createObjectFromSection(ScriptObject& result, DataSectionPtr section) const = 0;

protected:
    ~ScriptConvertedType() = default;
};

} // namespace OV
