#pragma once

// The names of one enumeration as scripts see them: an enumeration field of
// a script object is read and written as the enumerator's name without its
// prefix. A wrong name raises ValueError, anything but a string TypeError;
// both list the legal names.

#include <Python.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "pyscript/name_table.h"

namespace Script {

class EnumNames {
public:
    // The names in value order: the first has the value 0.
    EnumNames(std::initializer_list<const char*> names);

    // The value's name, or null when the value has none.
    const char* name(int32_t value) const;

    // The script form of a value: its name as a str, or None.
    PyObject* getData(int32_t value) const;
    // Sets `value` from a script name; 0, or -1 with the error raised and
    // `value` unchanged. `attributeName` goes into the message.
    int setData(PyObject* object, int32_t& value, const char* attributeName) const;
    // "<attribute> must be set to one of A, B, or C".
    std::string legalValuesMessage(const char* attributeName) const;

private:
    OV::NameTable table_;
    std::map<int32_t, size_t> entryByValue_;
};

} // namespace Script
