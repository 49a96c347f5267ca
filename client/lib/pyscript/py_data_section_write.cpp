// The methods of ResMgr.DataSection that change a section tree or make
// sections: single-value and list writes, creation, deletion, copying and
// saving.

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "pyscript/math_module.h"
#include "pyscript/py_data_section.h"
#include "pyscript/py_vector.h"
#include "resmgr/bin_section.h"
#include "resmgr/binary_block.h"
#include "resmgr/ov_resource.h"
#include "resmgr/xml_section.h"

namespace {

using Script::sectionOf;
using Script::wrapSection;

PyObject* typeError(const char* message)
{
    PyErr_Clear();
    PyErr_SetString(PyExc_TypeError, message);
    return nullptr;
}

// Converters of written values; each raises on failure (the caller replaces
// the message).
template <class T>
int convert(PyObject* object, T& value)
{
    return Script::setData(object, value, "");
}

template <>
int convert(PyObject* object, Matrix& value)
{
    MatrixArgument argument;
    if (setData(object, argument, "") != 0) {
        return -1;
    }
    value = argument.value;
    return 0;
}

// Sections hold only finite numbers (a NaN or an infinity would not read
// back as written), so such values are refused before any section is made.
template <class T>
bool isFinite(const T&)
{
    return true;
}
template <class V>
bool componentsFinite(const V& v, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(v[i])) {
            return false;
        }
    }
    return true;
}
bool isFinite(const float& v)
{
    return std::isfinite(v);
}
bool isFinite(const Vector2& v)
{
    return componentsFinite(v, 2);
}
bool isFinite(const Vector3& v)
{
    return componentsFinite(v, 3);
}
bool isFinite(const Vector4& v)
{
    return componentsFinite(v, 4);
}
// Written as four rows of three (setMatrix34).
bool isFinite(const Matrix& v)
{
    for (int k = 0; k < 4; ++k) {
        if (!componentsFinite(v.m[k], 3)) {
            return false;
        }
    }
    return true;
}

bool store(DataSection& s, const std::string& v)
{
    return s.setString(v);
}
bool store(DataSection& s, const std::u16string& v)
{
    return s.setWideString(v);
}
bool store(DataSection& s, const int32_t& v)
{
    return s.setInt(v);
}
bool store(DataSection& s, const int64_t& v)
{
    return s.setInt64(v);
}
bool store(DataSection& s, const float& v)
{
    return s.setFloat(v);
}
bool store(DataSection& s, const Vector2& v)
{
    return s.setVector2(v);
}
bool store(DataSection& s, const Vector3& v)
{
    return s.setVector3(v);
}
bool store(DataSection& s, const Vector4& v)
{
    return s.setVector4(v);
}
bool store(DataSection& s, const Matrix& v)
{
    return s.setMatrix34(v);
}
bool store(DataSection& s, const bool& v)
{
    return s.setBool(v);
}

// A blob goes through the string rule but is stored as Base64.
struct Blob {
    std::string bytes;
};
template <>
int convert(PyObject* object, Blob& value)
{
    return Script::setData(object, value.bytes, "");
}
bool store(DataSection& s, const Blob& v)
{
    return s.setBlob(v.bytes);
}

// Parses (path, value), converts the value, opens the path with creation,
// stores the value and returns what subscripting the wrapper with the path
// gives.
template <class T>
PyObject* writeValue(PyObject* self, PyObject* args, const char* message)
{
    const char* path = nullptr;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &path, &object)) {
        return typeError(message);
    }
    T value{};
    if (convert(object, value) != 0) {
        return typeError(message);
    }
    if (!isFinite(value)) {
        PyErr_SetString(PyExc_ValueError, "Write failed: not a finite number.");
        return nullptr;
    }
    const DataSectionPtr& section = sectionOf(self);
    const DataSectionPtr target = section->openSection(path, true);
    if (!target || !store(*target, value)) {
        return typeError("Write failed.");
    }
    return wrapSection(section->openSection(path));
}

// Parses (path, sequence) and converts every element before anything is
// written; null with the error raised when that fails.
template <class T>
bool listArguments(PyObject* args, std::string& path, std::vector<T>& values, const char* elementMessage)
{
    const char* pathText = nullptr;
    PyObject* sequence = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &pathText, &sequence) || !PySequence_Check(sequence)) {
        typeError("Expected string and a sequence.");
        return false;
    }
    path = pathText;
    const Py_ssize_t count = PySequence_Size(sequence);
    if (count < 0) {
        return false;
    }
    values.resize(size_t(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PySequence_GetItem(sequence, i);
        if (item == nullptr) {
            return false;
        }
        const int result = convert(item, values[size_t(i)]);
        Py_DECREF(item);
        if (result != 0) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, elementMessage, int(i));
            return false;
        }
        if (!isFinite(values[size_t(i)])) {
            PyErr_Format(PyExc_ValueError, "Section %d is not a finite number.", int(i));
            return false;
        }
    }
    return true;
}

template <class T>
PyObject* writeList(PyObject* self, PyObject* args, const char* elementMessage)
{
    std::string path;
    std::vector<T> values;
    if (!listArguments(args, path, values, elementMessage)) {
        return nullptr;
    }
    const DataSectionPtr& section = sectionOf(self);
    if constexpr (std::is_same_v<T, std::string>) {
        section->writeStrings(path, values);
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        section->writeWideStrings(path, values);
    } else {
        std::string tag;
        if (const DataSectionPtr parent = section->splitTagPath(path, tag, true)) {
            for (const T& value : values) {
                if (const DataSectionPtr child = parent->newSection(tag)) {
                    store(*child, value);
                }
            }
        }
    }
    Py_RETURN_NONE;
}

bool isVectorOf(int size, PyObject* object)
{
    switch (size) {
    case 2:
        return PyVector<Vector2>::isKind(object);
    case 3:
        return PyVector<Vector3>::isKind(object);
    case 4:
        return PyVector<Vector4>::isKind(object);
    default:
        return false;
    }
}

using Method = PyObject* (*)(PyObject*, PyObject*, PyObject*);

Method vectorWrite(int size)
{
    switch (size) {
    case 2:
        return &PyDataSection::writeVector2;
    case 3:
        return &PyDataSection::writeVector3;
    case 4:
        return &PyDataSection::writeVector4;
    default:
        return nullptr;
    }
}

PyObject* copySection(PyObject* self, PyObject* args, bool modifyCurrent)
{
    if (PyTuple_GET_SIZE(args) != 1 || !PyDataSection::Check(PyTuple_GET_ITEM(args, 0))) {
        return typeError("Expected a PyDataSection.");
    }
    const DataSectionPtr& target = sectionOf(self);
    target->copy(sectionOf(PyTuple_GET_ITEM(args, 0)), modifyCurrent);
    Py_RETURN_NONE;
}

} // namespace

PyObject* PyDataSection::writeString(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<std::string>(self, args, "Expected string and OV::string.");
}

PyObject* PyDataSection::writeWideString(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<std::u16string>(self, args, "Expected string and OV::wstring.");
}

PyObject* PyDataSection::writeInt(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<int32_t>(self, args, "Expected string and int.");
}

PyObject* PyDataSection::writeInt64(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<int64_t>(self, args, "Expected string and int64_t.");
}

PyObject* PyDataSection::writeFloat(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<float>(self, args, "Expected string and float.");
}

PyObject* PyDataSection::writeVector2(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<Vector2>(self, args, "Expected string and Vector2.");
}

PyObject* PyDataSection::writeVector3(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<Vector3>(self, args, "Expected string and Vector3.");
}

PyObject* PyDataSection::writeVector4(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<Vector4>(self, args, "Expected string and Vector4.");
}

PyObject* PyDataSection::writeMatrix(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<Matrix>(self, args, "Expected string and Matrix.");
}

PyObject* PyDataSection::writeBool(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<bool>(self, args, "Expected string and bool.");
}

PyObject* PyDataSection::writeBlob(PyObject* self, PyObject* args, PyObject*)
{
    return writeValue<Blob>(self, args, "Expected string and OV::string.");
}

PyObject* PyDataSection::write(PyObject* self, PyObject* args, PyObject* kwargs)
{
    const char* path = nullptr;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &path, &value)) {
        return typeError("Expected string and an object.");
    }
    Method chosen = nullptr;
    if (PyInt_Check(value)) {
        // An int beyond 32 bits is taken as a long, as where a C long is 32 bits.
        const long integer = PyInt_AS_LONG(value);
        const bool fits =
            integer >= std::numeric_limits<int32_t>::min() && integer <= std::numeric_limits<int32_t>::max();
        chosen = fits ? &writeInt : &writeInt64;
    } else if (PyFloat_Check(value)) {
        chosen = &writeFloat;
    } else if (PyString_Check(value)) {
        chosen = &writeString;
    } else if (PyUnicode_Check(value)) {
        chosen = &writeWideString;
    } else if (PyLong_Check(value)) {
        chosen = &writeInt64;
    } else if (PySequence_Check(value)) {
        const Py_ssize_t size = PySequence_Size(value);
        if (size < 0) {
            PyErr_Clear();
        }
        chosen = vectorWrite(int(size));
    } else {
        for (int size = 2; size <= 4 && chosen == nullptr; ++size) {
            if (isVectorOf(size, value)) {
                chosen = vectorWrite(size);
            }
        }
        if (chosen == nullptr && MatrixProvider::Check(value)) {
            chosen = &writeMatrix;
        }
    }
    if (chosen == nullptr) {
        PyErr_Format(PyExc_TypeError, "PyDataSection.write: Unrecognised object type %s", Py_TYPE(value)->tp_name);
        return nullptr;
    }
    return chosen(self, args, kwargs);
}

PyObject* PyDataSection::writeStrings(PyObject* self, PyObject* args, PyObject*)
{
    return writeList<std::string>(self, args, "Section %d is not of of type OV::string.");
}

PyObject* PyDataSection::writeWideStrings(PyObject* self, PyObject* args, PyObject*)
{
    return writeList<std::u16string>(self, args, "Section %d is not of of type OV::wstring.");
}

PyObject* PyDataSection::writeInts(PyObject* self, PyObject* args, PyObject*)
{
    return writeList<int32_t>(self, args, "Section %d is not of of type int.");
}

PyObject* PyDataSection::writeFloats(PyObject* self, PyObject* args, PyObject*)
{
    return writeList<float>(self, args, "Section %d is not of of type float.");
}

PyObject* PyDataSection::writeVector2s(PyObject* self, PyObject* args, PyObject*)
{
    return writeList<Vector2>(self, args, "Section %d is not of of type Vector2.");
}

PyObject* PyDataSection::writeVector3s(PyObject* self, PyObject* args, PyObject*)
{
    return writeList<Vector3>(self, args, "Section %d is not of of type Vector3.");
}

PyObject* PyDataSection::writeVector4s(PyObject* self, PyObject* args, PyObject*)
{
    return writeList<Vector4>(self, args, "Section %d is not of of type Vector4.");
}

PyObject* PyDataSection::createSection(PyObject* self, PyObject* args, PyObject*)
{
    std::string_view path;
    if (!Script::oneStringArgument(args, path)) {
        return nullptr;
    }
    std::string folder = OVResource::getFilePath(path);
    if (!folder.empty()) {
        folder.pop_back();
    }
    DataSectionPtr parent = folder.empty() ? sectionOf(self) : sectionOf(self)->openSection(folder, true);
    if (!parent) {
        Py_RETURN_NONE;
    }
    const size_t separator = path.find_last_of("/\\");
    const std::string tag(separator == std::string_view::npos ? path : path.substr(separator + 1));
    return wrapSection(parent->newSection(tag));
}

PyObject* PyDataSection::createSectionFromString(PyObject* self, PyObject* args, PyObject*)
{
    std::string_view text;
    if (!Script::oneStringArgument(args, text)) {
        return nullptr;
    }
    std::istringstream stream{std::string(text)};
    const DataSectionPtr parsed = XMLSection::createFromStream(std::string(), stream);
    if (!parsed) {
        Py_RETURN_NONE;
    }
    if (const DataSectionPtr child = sectionOf(self)->newSection(parsed->sectionName())) {
        child->copy(parsed, true);
    }
    return wrapSection(parsed);
}

PyObject* PyDataSection::createBinarySection(PyObject* self, PyObject* args, PyObject*)
{
    if (PyTuple_GET_SIZE(args) != 1) {
        return typeError("py_createBinarySection: Expected a String argument.");
    }
    PyObject* tag = PyTuple_GET_ITEM(args, 0);
    if (!PyString_Check(tag)) {
        Py_RETURN_NONE;
    }
    return wrapSection(sectionOf(self)->newSection(std::string(PyString_AS_STRING(tag), size_t(PyString_GET_SIZE(tag))),
                                                   &BinSectionCreator::instance()));
}

PyObject* PyDataSection::createStubSection(PyObject* self, PyObject*, PyObject*)
{
    if (const DataSectionPtr stub = sectionOf(self)->openSection("stub", true)) {
        stub->setBinary(BinaryPtr(new BinaryBlock(nullptr, 0)));
    }
    Py_RETURN_NONE;
}

PyObject* PyDataSection::deleteSection(PyObject* self, PyObject* args, PyObject*)
{
    if (PyTuple_GET_SIZE(args) != 1) {
        return typeError("py_deleteSection: Expected a DataSection or String argument.");
    }
    PyObject* argument = PyTuple_GET_ITEM(args, 0);
    if (PyString_Check(argument)) {
        const std::string_view path(PyString_AS_STRING(argument), size_t(PyString_GET_SIZE(argument)));
        return PyBool_FromLong(sectionOf(self)->deleteSection(path));
    }
    if (Check(argument)) {
        sectionOf(self)->delChild(sectionOf(argument));
        Py_RETURN_TRUE;
    }
    return typeError("py_deleteSection: Expected a DataSection\tor String argument.");
}

PyObject* PyDataSection::copy(PyObject* self, PyObject* args, PyObject*)
{
    return copySection(self, args, true);
}

PyObject* PyDataSection::copyOnly(PyObject* self, PyObject* args, PyObject*)
{
    return copySection(self, args, false);
}

PyObject* PyDataSection::save(PyObject* self, PyObject* args, PyObject*)
{
    if (PyTuple_GET_SIZE(args) != 0) {
        return typeError("Expected no arguments.");
    }
    if (!sectionOf(self)->save()) {
        PyErr_SetString(PyExc_IOError, "Save failed");
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* PyDataSection::saveBinary(PyObject* self, PyObject* args, PyObject*)
{
    std::string_view name;
    if (!Script::oneStringArgument(args, name)) {
        return nullptr;
    }
    sectionOf(self)->save(name);
    Py_RETURN_NONE;
}
