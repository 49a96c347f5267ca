#pragma once

// ResMgr.DataSection: the script wrapper of one data section. A wrapper
// holds a counted reference to its section; wrappers are never cached, so
// every operation that yields a section builds a new one, and two wrappers
// of one section see each other's writes. Paths are '/'-separated tags
// below the wrapped section, resolved without creating anything except by
// the write methods.

#include "pyscript/py_object_plus.h"
#include "resmgr/data_section.h"

class PyDataSection final : public PyObjectPlus {
public:
    // Native code hands a section to scripts through this constructor; a
    // null section is a fatal error.
    explicit PyDataSection(DataSectionPtr section);

    const DataSectionPtr& section() const { return pSection_; }

    // A new wrapper of the resource tree's root (ResMgr.root); null (with
    // the reason logged, no script error) when the resource manager has no
    // tree.
    static PyObject* createRoot();
    static bool Check(PyObject* object);

    static PyTypeObject s_type_;

    // The script methods that change the tree or make sections
    // (py_data_section_write.cpp); the method table lists them with the
    // reads.
    static PyObject* writeString(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeWideString(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeInt(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeInt64(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeFloat(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeVector2(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeVector3(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeVector4(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeMatrix(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeBool(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeBlob(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* write(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeStrings(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeWideStrings(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeInts(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeFloats(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeVector2s(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeVector3s(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* writeVector4s(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* createSection(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* createSectionFromString(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* createBinarySection(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* createStubSection(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* deleteSection(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* copy(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* copyOnly(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* save(PyObject* self, PyObject* args, PyObject* kwargs);
    static PyObject* saveBinary(PyObject* self, PyObject* args, PyObject* kwargs);

private:
    DataSectionPtr pSection_;
};

namespace Script {

// A new wrapper of the section; None for null.
PyObject* wrapSection(const DataSectionPtr& section);
// The wrapped section of a wrapper's script object.
const DataSectionPtr& sectionOf(PyObject* wrapper);
// The path argument of the methods that take exactly one str (not a
// unicode): false with TypeError "Expected one string argument." otherwise.
bool oneStringArgument(PyObject* args, std::string_view& path);

} // namespace Script
