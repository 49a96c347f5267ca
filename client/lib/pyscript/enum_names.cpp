#include "pyscript/enum_names.h"

namespace Script {

EnumNames::EnumNames(std::initializer_list<const char*> names)
{
    int32_t value = 0;
    for (const char* enumerator : names) {
        if (table_.insert(enumerator, value) != nullptr) {
            entryByValue_.emplace(value, table_.entries().size() - 1);
        }
        ++value;
    }
}

const char* EnumNames::name(int32_t value) const
{
    const auto found = entryByValue_.find(value);
    return found == entryByValue_.end() ? nullptr : table_.entries()[found->second].key.c_str();
}

PyObject* EnumNames::getData(int32_t value) const
{
    if (const char* text = name(value)) {
        return PyString_FromString(text);
    }
    Py_RETURN_NONE;
}

std::string EnumNames::legalValuesMessage(const char* attributeName) const
{
    std::string message = std::string(attributeName) + " must be set to one of ";
    const auto& entries = table_.entries();
    if (entries.empty()) {
        return message + "<No legal values>";
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i != 0) {
            message += i + 1 == entries.size() ? ", or " : ", ";
        }
        message += entries[i].key;
    }
    return message;
}

int EnumNames::setData(PyObject* object, int32_t& value, const char* attributeName) const
{
    if (object != nullptr && PyString_Check(object)) {
        // A name with an embedded NUL names nothing.
        const char* text = PyString_AS_STRING(object);
        if (std::char_traits<char>::length(text) == size_t(PyString_GET_SIZE(object))) {
            if (const OV::NameTable::Entry* entry = table_.find(text)) {
                value = entry->value;
                return 0;
            }
        }
        PyErr_SetString(PyExc_ValueError, legalValuesMessage(attributeName).c_str());
        return -1;
    }
    PyErr_SetString(PyExc_TypeError, legalValuesMessage(attributeName).c_str());
    return -1;
}

} // namespace Script
