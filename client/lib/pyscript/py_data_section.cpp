#include "pyscript/py_data_section.h"

#include <limits>
#include <string>
#include <vector>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "pyscript/math_module.h"
#include "pyscript/py_matrix.h"
#include "pyscript/py_module_link.h"
#include "pyscript/py_wrapper.h"
#include "resmgr/binary_block.h"
#include "resmgr/ov_resource.h"
#include "resmgr/xml_section.h"

namespace Script {

PyObject* wrapSection(const DataSectionPtr& section)
{
    if (!section) {
        Py_RETURN_NONE;
    }
    return new PyDataSection(section);
}

const DataSectionPtr& sectionOf(PyObject* wrapper)
{
    return static_cast<PyDataSection*>(static_cast<PyObjectPlus*>(wrapper))->section();
}

bool oneStringArgument(PyObject* args, std::string_view& path)
{
    if (PyTuple_GET_SIZE(args) != 1 || !PyString_Check(PyTuple_GET_ITEM(args, 0))) {
        PyErr_SetString(PyExc_TypeError, "Expected one string argument.");
        return false;
    }
    PyObject* text = PyTuple_GET_ITEM(args, 0);
    path = std::string_view(PyString_AS_STRING(text), size_t(PyString_GET_SIZE(text)));
    return true;
}

} // namespace Script

namespace {

using Script::sectionOf;
using Script::wrapSection;

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

PyObject* typeError(const char* message)
{
    PyErr_Clear();
    PyErr_SetString(PyExc_TypeError, message);
    return nullptr;
}

// A child index ("size_t" in argument errors).
struct ChildIndex {
    uint64_t value = 0;
};

int setData(PyObject* object, ChildIndex& value, const char* name)
{
    return Script::setData(object, value.value, name);
}

} // namespace

template <>
struct Script::TypeName<ChildIndex> {
    static constexpr const char* value = "size_t";
};

namespace {

// --- Construction ---

PyObject* newSection(PyTypeObject*, PyObject* args, PyObject*)
{
    const char* tag = "";
    if (!PyArg_ParseTuple(args, "|s", &tag)) {
        return typeError("PyDataSection() expected an optional string argument");
    }
    return new PyDataSection(DataSectionPtr(new XMLSection(std::string(tag))));
}

// --- Protocol ---

Py_ssize_t length(PyObject* self)
{
    return sectionOf(self)->countChildren();
}

PyObject* subscript(PyObject* self, PyObject* key)
{
    // Takes a unicode key in the default encoding and raises the
    // interpreter's "expected string or Unicode object" for anything else.
    const char* path = PyString_AsString(key);
    if (path == nullptr) {
        return nullptr;
    }
    return wrapSection(sectionOf(self)->openSection(path));
}

int contains(PyObject* self, PyObject* key)
{
    if (!PyString_Check(key)) {
        OV_LOG_TEXT(Logging::Level::Error, "Script", "PyDataSection::in expects a string argument.\n");
        return 0;
    }
    const std::string_view path(PyString_AS_STRING(key), size_t(PyString_GET_SIZE(key)));
    return sectionOf(self)->openSection(path) ? 1 : 0;
}

PyObject* getAttribute(PyObject* self, PyObject* name)
{
    if (PyString_Check(name)) {
        const char* text = PyString_AS_STRING(name);
        if (PyString_GET_SIZE(name) >= 2 && text[0] == '_' && text[1] != '_') {
            const std::string_view path(text + 1, size_t(PyString_GET_SIZE(name) - 1));
            if (DataSectionPtr child = sectionOf(self)->openSection(path)) {
                return new PyDataSection(child);
            }
        }
    }
    return PyObject_GenericGetAttr(self, name);
}

// The value of a `_tag` assignment, written by its script kind.
int writeByKind(DataSection& section, PyObject* value, const char* attributeName)
{
    if (PyString_Check(value)) {
        section.setString(PyString_AS_STRING(value));
        return 0;
    }
    if (PyUnicode_Check(value)) {
        std::u16string text;
        if (Script::setData(value, text, attributeName) != 0) {
            return -1;
        }
        text.resize(std::min<size_t>(text.size(), 255));
        section.setWideString(std::u16string_view(text.c_str()));
        return 0;
    }
    if (PyFloat_Check(value)) {
        section.setFloat(float(PyFloat_AS_DOUBLE(value)));
        return 0;
    }
    // An int beyond 32 bits is taken as a long, as where a C long is 32 bits.
    if (PyInt_Check(value) && PyInt_AS_LONG(value) >= kInt32Min && PyInt_AS_LONG(value) <= kInt32Max) {
        section.setInt(int(PyInt_AS_LONG(value)));
        return 0;
    }
    Vector2 v2;
    if (Script::setData(value, v2, "") == 0) {
        section.setVector2(v2);
        return 0;
    }
    PyErr_Clear();
    Vector3 v3;
    if (Script::setData(value, v3, "") == 0) {
        section.setVector3(v3);
        return 0;
    }
    PyErr_Clear();
    Vector4 v4;
    if (Script::setData(value, v4, "") == 0) {
        section.setVector4(v4);
        return 0;
    }
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "PyDataSection.%s must be set to a string, float, int, vector2 or vector3 or vector4",
                 attributeName);
    return -1;
}

int setAttribute(PyObject* self, PyObject* name, PyObject* value)
{
    // A deletion goes to the generic assignment, which refuses it.
    if (value != nullptr && PyString_Check(name) && PyString_AS_STRING(name)[0] == '_') {
        const char* text = PyString_AS_STRING(name);
        const std::string_view path(text + 1, size_t(PyString_GET_SIZE(name) - 1));
        if (DataSectionPtr child = sectionOf(self)->openSection(path)) {
            return writeByKind(*child, value, text);
        }
    }
    return PyObject_GenericSetAttr(self, name, value);
}

// --- Typed reads ---

template <class T>
struct ReadResult {
    static PyObject* make(const T& value) { return Script::getData(value); }
};
template <>
struct ReadResult<Matrix> {
    static PyObject* make(const Matrix& value) { return getData(value); }
};

// Parses (path [, default]), converts the default, opens the path and reads
// the child with the default; every argument problem raises `message`.
template <class T, class Convert, class Read>
PyObject* typedRead(PyObject* self, PyObject* args, const char* message, Convert convert, Read read)
{
    const char* path = nullptr;
    PyObject* defaultObject = nullptr;
    if (!PyArg_ParseTuple(args, "s|O", &path, &defaultObject)) {
        return typeError(message);
    }
    T value{};
    if (defaultObject != nullptr && convert(defaultObject, value) != 0) {
        return typeError(message);
    }
    if (DataSectionPtr child = sectionOf(self)->openSection(path)) {
        value = read(*child, value);
    }
    return ReadResult<T>::make(value);
}

template <class T>
int convertStandard(PyObject* object, T& value)
{
    return Script::setData(object, value, "");
}

int convertMatrix(PyObject* object, Matrix& value)
{
    MatrixArgument argument;
    if (setData(object, argument, "") != 0) {
        return -1;
    }
    value = argument.value;
    return 0;
}

// The default of readBool: an int, or the text true or false in any case.
int convertBoolDefault(PyObject* object, bool& value)
{
    if (PyInt_Check(object) && PyInt_AS_LONG(object) >= kInt32Min && PyInt_AS_LONG(object) <= kInt32Max) {
        value = PyInt_AS_LONG(object) != 0;
        return 0;
    }
    if (PyString_Check(object)) {
        return Script::setData(object, value, "");
    }
    return -1;
}

PyObject* readString(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<std::string>(self, args, "Expected a string and an optional OV::string",
                                  &convertStandard<std::string>,
                                  [](DataSection& s, const std::string& d) { return s.asString(d); });
}

PyObject* readWideString(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<std::u16string>(self, args, "Expected a string and an optional OV::wstring",
                                     &convertStandard<std::u16string>,
                                     [](DataSection& s, const std::u16string& d) { return s.asWideString(d); });
}

PyObject* readInt(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<int32_t>(self, args, "Expected a string and an optional int", &convertStandard<int32_t>,
                              [](DataSection& s, int32_t d) { return int32_t(s.asInt(d)); });
}

PyObject* readInt64(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<int64_t>(self, args, "Expected a string and an optional int64_t", &convertStandard<int64_t>,
                              [](DataSection& s, int64_t d) { return s.asInt64(d); });
}

PyObject* readFloat(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<float>(self, args, "Expected a string and an optional float", &convertStandard<float>,
                            [](DataSection& s, float d) { return s.asFloat(d); });
}

PyObject* readVector2(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<Vector2>(self, args, "Expected a string and an optional Vector2", &convertStandard<Vector2>,
                              [](DataSection& s, const Vector2& d) { return s.asVector2(d); });
}

PyObject* readVector3(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<Vector3>(self, args, "Expected a string and an optional Vector3", &convertStandard<Vector3>,
                              [](DataSection& s, const Vector3& d) { return s.asVector3(d); });
}

PyObject* readVector4(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<Vector4>(self, args, "Expected a string and an optional Vector4", &convertStandard<Vector4>,
                              [](DataSection& s, const Vector4& d) { return s.asVector4(d); });
}

PyObject* readMatrix(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<Matrix>(self, args, "Expected a string and an optional Matrix", &convertMatrix,
                             [](DataSection& s, const Matrix& d) { return s.asMatrix34(d); });
}

PyObject* readBool(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<bool>(self, args, "Expected a string and an optional bool", &convertBoolDefault,
                           [](DataSection& s, bool d) { return s.asBool(d); });
}

PyObject* readBlob(PyObject* self, PyObject* args, PyObject*)
{
    return typedRead<std::string>(self, args, "Expected a string and an optional OV::string",
                                  &convertStandard<std::string>,
                                  [](DataSection& s, const std::string& d) { return s.asBlob(d); });
}

// --- List reads ---

template <class T>
PyObject* listRead(PyObject* self, PyObject* args, void (DataSection::*read)(std::string_view, std::vector<T>&))
{
    std::string_view path;
    if (!Script::oneStringArgument(args, path)) {
        return nullptr;
    }
    std::vector<T> values;
    (sectionOf(self).get()->*read)(path, values);
    PyObject* tuple = PyTuple_New(Py_ssize_t(values.size()));
    for (size_t i = 0; tuple != nullptr && i < values.size(); ++i) {
        PyObject* item = Script::getData(values[i]);
        if (item == nullptr) {
            Py_CLEAR(tuple);
            break;
        }
        PyTuple_SET_ITEM(tuple, Py_ssize_t(i), item);
    }
    return tuple;
}

PyObject* readStrings(PyObject* self, PyObject* args, PyObject*)
{
    return listRead<std::string>(self, args, &DataSection::readStrings);
}

PyObject* readWideStrings(PyObject* self, PyObject* args, PyObject*)
{
    return listRead<std::u16string>(self, args, &DataSection::readWideStrings);
}

PyObject* readInts(PyObject* self, PyObject* args, PyObject*)
{
    return listRead<int>(self, args, &DataSection::readInts);
}

PyObject* readFloats(PyObject* self, PyObject* args, PyObject*)
{
    return listRead<float>(self, args, &DataSection::readFloats);
}

PyObject* readVector2s(PyObject* self, PyObject* args, PyObject*)
{
    return listRead<Vector2>(self, args, &DataSection::readVector2s);
}

PyObject* readVector3s(PyObject* self, PyObject* args, PyObject*)
{
    return listRead<Vector3>(self, args, &DataSection::readVector3s);
}

PyObject* readVector4s(PyObject* self, PyObject* args, PyObject*)
{
    return listRead<Vector4>(self, args, &DataSection::readVector4s);
}

// --- Children ---

PyObject* hasKey(PyObject* self, PyObject* args, PyObject*)
{
    const char* path = nullptr;
    if (!PyArg_ParseTuple(args, "s", &path)) {
        return typeError("Expected a string argument.");
    }
    return PyInt_FromLong(sectionOf(self)->openSection(path) ? 1 : 0);
}

PyObject* keys(PyObject* self, PyObject*, PyObject*)
{
    const DataSectionPtr& section = sectionOf(self);
    const int count = section->countChildren();
    PyObject* list = PyList_New(count);
    for (int i = 0; list != nullptr && i < count; ++i) {
        PyList_SET_ITEM(list, i, Script::getData(section->childSectionName(i)));
    }
    return list;
}

PyObject* values(PyObject* self, PyObject* args, PyObject*)
{
    std::string filter;
    if (PyTuple_GET_SIZE(args) == 1 && PyString_Check(PyTuple_GET_ITEM(args, 0))) {
        PyObject* tag = PyTuple_GET_ITEM(args, 0);
        filter.assign(PyString_AS_STRING(tag), size_t(PyString_GET_SIZE(tag)));
    }
    const DataSectionPtr& section = sectionOf(self);
    PyObject* list = PyList_New(0);
    for (auto it = section->begin(); list != nullptr && it != section->end(); ++it) {
        DataSectionPtr child = *it;
        if (!filter.empty() && child->sectionName() != filter) {
            continue;
        }
        PyObject* wrapper = new PyDataSection(child);
        PyList_Append(list, wrapper);
        Py_DECREF(wrapper);
    }
    return list;
}

PyObject* items(PyObject* self, PyObject*, PyObject*)
{
    const DataSectionPtr& section = sectionOf(self);
    PyObject* list = PyList_New(section->countChildren());
    Py_ssize_t index = 0;
    for (auto it = section->begin(); list != nullptr && it != section->end(); ++it, ++index) {
        DataSectionPtr child = *it;
        PyObject* name = Script::getData(child->sectionName());
        PyObject* wrapper = new PyDataSection(child);
        PyObject* pair = name != nullptr ? PyTuple_Pack(2, name, wrapper) : nullptr;
        Py_XDECREF(name);
        Py_DECREF(wrapper);
        if (pair == nullptr) {
            Py_CLEAR(list);
            break;
        }
        PyList_SET_ITEM(list, index, pair);
    }
    return list;
}

bool childInRange(const DataSectionPtr& section, uint64_t index)
{
    if (index >= uint64_t(section->countChildren())) {
        PyErr_SetString(PyExc_IndexError, "child index out of range");
        return false;
    }
    return true;
}

PyObject* child(PyDataSection& self, ChildIndex index)
{
    const DataSectionPtr& section = self.section();
    if (!childInRange(section, index.value)) {
        return nullptr;
    }
    DataSectionPtr found = section->openChild(int(index.value));
    if (!found) {
        PyErr_Format(PyExc_EnvironmentError, "child index %d '%s' has disappeared", int(index.value),
                     section->childSectionName(int(index.value)).c_str());
        return nullptr;
    }
    return new PyDataSection(found);
}

PyObject* childName(PyDataSection& self, ChildIndex index)
{
    if (!childInRange(self.section(), index.value)) {
        return nullptr;
    }
    return Script::getData(self.section()->childSectionName(int(index.value)));
}

PyObject* cleanName(PyObject* self, PyObject*, PyObject*)
{
    return PyBool_FromLong(sectionOf(self)->sanitiseSectionName());
}

PyObject* isNameClean(PyObject* self, PyObject*, PyObject*)
{
    return PyBool_FromLong(sectionOf(self)->isValidSectionName());
}

// --- Attributes ---

DataSection& sectionAt(PyObject* self)
{
    return *sectionOf(self);
}

PyObject* getIsAttribute(PyObject* self, void*)
{
    return PyBool_FromLong(sectionAt(self).isAttribute());
}

int setIsAttribute(PyObject* self, PyObject* value, void*)
{
    bool flag = false;
    if (Script::setData(value, flag, "isAttribute") != 0) {
        return -1;
    }
    if (sectionAt(self).countChildren() != 0) {
        PyErr_SetString(PyExc_AttributeError,
                        "isAttribute can only be used on XML DataSections which have no children");
        return -1;
    }
    if (!sectionAt(self).setIsAttribute(flag)) {
        PyErr_SetString(PyExc_AttributeError, "Failed to set isAttribute");
        return -1;
    }
    return 0;
}

// An attribute over one typed read and one setter; the setter's own
// refusal of the value is not reported.
template <class T, T (*Get)(DataSection&), bool (*Set)(DataSection&, const T&)>
struct ValueAttribute {
    static PyObject* get(PyObject* self, void*) { return ReadResult<T>::make(Get(sectionAt(self))); }
    static int set(PyObject* self, PyObject* value, void* name)
    {
        T converted{};
        if (Script::setData(value, converted, static_cast<const char*>(name)) != 0) {
            return -1;
        }
        Set(sectionAt(self), converted);
        return 0;
    }
    static PyGetSetDef entry(const char* name)
    {
        char* text = const_cast<char*>(name);
        return {text, &get, &set, nullptr, text};
    }
};

std::string getString(DataSection& s)
{
    return s.asString();
}
bool setString(DataSection& s, const std::string& v)
{
    return s.setString(v);
}
std::u16string getWideString(DataSection& s)
{
    return s.asWideString();
}
bool setWideString(DataSection& s, const std::u16string& v)
{
    return s.setWideString(v);
}
int32_t getInt(DataSection& s)
{
    return s.asInt(0);
}
bool setInt(DataSection& s, const int32_t& v)
{
    return s.setInt(v);
}
int64_t getInt64(DataSection& s)
{
    return s.asInt64(0);
}
bool setInt64(DataSection& s, const int64_t& v)
{
    return s.setInt64(v);
}
float getFloat(DataSection& s)
{
    return s.asFloat(0.f);
}
bool setFloat(DataSection& s, const float& v)
{
    return s.setFloat(v);
}
Vector2 getVector2(DataSection& s)
{
    return s.asVector2({});
}
bool setVector2(DataSection& s, const Vector2& v)
{
    return s.setVector2(v);
}
Vector3 getVector3(DataSection& s)
{
    return s.asVector3({});
}
bool setVector3(DataSection& s, const Vector3& v)
{
    return s.setVector3(v);
}
Vector4 getVector4(DataSection& s)
{
    return s.asVector4({});
}
bool setVector4(DataSection& s, const Vector4& v)
{
    return s.setVector4(v);
}
bool getBool(DataSection& s)
{
    return s.asBool(false);
}
bool setBool(DataSection& s, const bool& v)
{
    return s.setBool(v);
}
std::string getBlob(DataSection& s)
{
    return s.asBlob();
}
bool setBlob(DataSection& s, const std::string& v)
{
    return s.setBlob(v);
}

std::string getBinary(DataSection& s)
{
    const BinaryPtr block = s.asBinary();
    return block ? std::string(block->cdata(), size_t(block->length())) : std::string();
}

bool setBinary(DataSection& s, const std::string& v)
{
    return s.setBinary(BinaryPtr(new BinaryBlock(v.data(), v.size())));
}

PyObject* getMatrix(PyObject* self, void*)
{
    return getData(sectionAt(self).asMatrix34(Matrix{}));
}

int setMatrix(PyObject* self, PyObject* value, void*)
{
    MatrixArgument matrix;
    if (setData(value, matrix, "asMatrix") != 0) {
        return -1;
    }
    sectionAt(self).setMatrix34(matrix.value);
    return 0;
}

PyObject* getName(PyObject* self, void*)
{
    return Script::getData(sectionAt(self).sectionName());
}

PyGetSetDef* attributes()
{
    static PyGetSetDef table[] = {
        {const_cast<char*>("isAttribute"), &getIsAttribute, &setIsAttribute, nullptr, nullptr},
        ValueAttribute<std::string, &getString, &setString>::entry("asString"),
        ValueAttribute<std::u16string, &getWideString, &setWideString>::entry("asWideString"),
        ValueAttribute<int32_t, &getInt, &setInt>::entry("asInt"),
        ValueAttribute<int64_t, &getInt64, &setInt64>::entry("asInt64"),
        ValueAttribute<float, &getFloat, &setFloat>::entry("asFloat"),
        ValueAttribute<Vector2, &getVector2, &setVector2>::entry("asVector2"),
        ValueAttribute<Vector3, &getVector3, &setVector3>::entry("asVector3"),
        ValueAttribute<Vector4, &getVector4, &setVector4>::entry("asVector4"),
        {const_cast<char*>("asMatrix"), &getMatrix, &setMatrix, nullptr, nullptr},
        ValueAttribute<bool, &getBool, &setBool>::entry("asBool"),
        ValueAttribute<std::string, &getBinary, &setBinary>::entry("asBinary"),
        ValueAttribute<std::string, &getBlob, &setBlob>::entry("asBlob"),
        {const_cast<char*>("name"), &getName, &Script::readOnlyAttribute, nullptr, const_cast<char*>("name")},
        {},
    };
    return table;
}

// --- Type ---

constexpr int kFlags = METH_VARARGS | METH_KEYWORDS;

PyCFunction function(PyCFunctionWithKeywords f)
{
    return Script::asCFunction(f);
}

PyMethodDef methods[] = {
    {"has_key", function(&hasKey), kFlags, nullptr},
    {"keys", function(&keys), kFlags, nullptr},
    {"items", function(&items), kFlags, nullptr},
    {"values", function(&values), kFlags, nullptr},
    {"readString", function(&readString), kFlags, nullptr},
    {"readWideString", function(&readWideString), kFlags, nullptr},
    {"readInt", function(&readInt), kFlags, nullptr},
    {"readInt64", function(&readInt64), kFlags, nullptr},
    {"readFloat", function(&readFloat), kFlags, nullptr},
    {"readVector2", function(&readVector2), kFlags, nullptr},
    {"readVector3", function(&readVector3), kFlags, nullptr},
    {"readVector4", function(&readVector4), kFlags, nullptr},
    {"readMatrix", function(&readMatrix), kFlags, nullptr},
    {"readBool", function(&readBool), kFlags, nullptr},
    {"readBlob", function(&readBlob), kFlags, nullptr},
    {"writeString", function(&PyDataSection::writeString), kFlags, nullptr},
    {"writeWideString", function(&PyDataSection::writeWideString), kFlags, nullptr},
    {"writeInt", function(&PyDataSection::writeInt), kFlags, nullptr},
    {"writeInt64", function(&PyDataSection::writeInt64), kFlags, nullptr},
    {"writeFloat", function(&PyDataSection::writeFloat), kFlags, nullptr},
    {"writeVector2", function(&PyDataSection::writeVector2), kFlags, nullptr},
    {"writeVector3", function(&PyDataSection::writeVector3), kFlags, nullptr},
    {"writeVector4", function(&PyDataSection::writeVector4), kFlags, nullptr},
    {"writeMatrix", function(&PyDataSection::writeMatrix), kFlags, nullptr},
    {"writeBool", function(&PyDataSection::writeBool), kFlags, nullptr},
    {"writeBlob", function(&PyDataSection::writeBlob), kFlags, nullptr},
    {"write", function(&PyDataSection::write), kFlags, nullptr},
    {"cleanName", function(&cleanName), kFlags, nullptr},
    {"isNameClean", function(&isNameClean), kFlags, nullptr},
    {"readStrings", function(&readStrings), kFlags, nullptr},
    {"readWideStrings", function(&readWideStrings), kFlags, nullptr},
    {"readInts", function(&readInts), kFlags, nullptr},
    {"readFloats", function(&readFloats), kFlags, nullptr},
    {"readVector2s", function(&readVector2s), kFlags, nullptr},
    {"readVector3s", function(&readVector3s), kFlags, nullptr},
    {"readVector4s", function(&readVector4s), kFlags, nullptr},
    {"writeStrings", function(&PyDataSection::writeStrings), kFlags, nullptr},
    {"writeWideStrings", function(&PyDataSection::writeWideStrings), kFlags, nullptr},
    {"writeInts", function(&PyDataSection::writeInts), kFlags, nullptr},
    {"writeFloats", function(&PyDataSection::writeFloats), kFlags, nullptr},
    {"writeVector2s", function(&PyDataSection::writeVector2s), kFlags, nullptr},
    {"writeVector3s", function(&PyDataSection::writeVector3s), kFlags, nullptr},
    {"writeVector4s", function(&PyDataSection::writeVector4s), kFlags, nullptr},
    {"createSection", function(&PyDataSection::createSection), kFlags, nullptr},
    {"createSectionFromString", function(&PyDataSection::createSectionFromString), kFlags, nullptr},
    {"deleteSection", function(&PyDataSection::deleteSection), kFlags, nullptr},
    {"save", function(&PyDataSection::save), kFlags, nullptr},
    {"saveBinary", function(&PyDataSection::saveBinary), kFlags, nullptr},
    {"copy", function(&PyDataSection::copy), kFlags, nullptr},
    {"copy_only", function(&PyDataSection::copyOnly), kFlags, nullptr},
    {"createBinarySection", function(&PyDataSection::createBinarySection), kFlags, nullptr},
    {"createStubSection", function(&PyDataSection::createStubSection), kFlags, nullptr},
    {"child", function(&Script::pyMethod<&child, "child">), kFlags, nullptr},
    {"childName", function(&Script::pyMethod<&childName, "childName">), kFlags, nullptr},
    {},
};

PyMappingMethods mappingMethods = {&length, &subscript, nullptr};

PySequenceMethods sequenceMethods = [] {
    PySequenceMethods table{};
    table.sq_contains = &contains;
    return table;
}();

const PyFactoryMethodLink sectionLink("ResMgr", "DataSection", &PyDataSection::s_type_);
const PyModuleResultLink rootLink("ResMgr", "root", &PyDataSection::createRoot);

} // namespace

PyTypeObject PyDataSection::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyDataSection", sizeof(PyDataSection));
    type.tp_getattro = &getAttribute;
    type.tp_setattro = &setAttribute;
    type.tp_as_mapping = &mappingMethods;
    type.tp_as_sequence = &sequenceMethods;
    type.tp_methods = methods;
    type.tp_getset = attributes();
    type.tp_new = &newSection;
    return type;
}();

PyDataSection::PyDataSection(DataSectionPtr section) : PyObjectPlus(&s_type_)
{
    if (!section) {
        CRITICAL_MSG("FATAL ERROR: \"%s\"\n%s(%d)\n", "PyDataSection: NULL data section passed", __FILE__, __LINE__);
    }
    pSection_ = std::move(section);
}

PyObject* PyDataSection::createRoot()
{
    OVResource* resource = OVResource::instance();
    if (resource == nullptr || !resource->rootSection) {
        OV_LOG_TEXT(Logging::Level::Error, "Script", "ResMgr.root: the resource manager has no resource tree\n");
        return nullptr;
    }
    return new PyDataSection(resource->rootSection);
}

bool PyDataSection::Check(PyObject* object)
{
    return object != nullptr && PyObject_TypeCheck(object, &s_type_);
}
