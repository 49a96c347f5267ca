#include "quenlo/gamelogic/gun_params.h"

#include <string>

#include "pyscript/script_data.h"

namespace Ballistics {

namespace {

template <class V>
constexpr const char* kElementType = "class Vector2";
template <>
constexpr const char* kElementType<Vector4> = "class Vector4";

bool isSequence(PyObject* object)
{
    if (PyInstance_Check(object))
        return PyObject_HasAttrString(object, "__getitem__");
    if (PyDict_Check(object))
        return false;
    return PySequence_Check(object);
}

template <class V>
int setSequenceOf(PyObject* object, std::vector<V>& out, const char* name)
{
    if (!isSequence(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a sequence of %s", name, kElementType<V>);
        return -1;
    }
    const Py_ssize_t size = PySequence_Size(object);
    if (size < 0)
        return -1;
    out.assign(size_t(size), V{});
    const std::string elementName = std::string(name) + " element";
    for (Py_ssize_t i = 0; i < size; ++i) {
        const ScriptObject item = ScriptObject::steal(PySequence_GetItem(object, i));
        if (!item || Script::setData(item.get(), out[size_t(i)], elementName.c_str()) != 0)
            return -1;
    }
    return 0;
}

void settle(ReadErrors errors)
{
    if (errors == ReadErrors::Print)
        ScriptErrorPrint().handleError();
    else
        PyErr_Clear();
}

// The attribute's value, or empty with the error settled.
ScriptObject attribute(PyObject* object, const char* name, ReadErrors errors)
{
    ScriptObject value = ScriptObject::steal(PyObject_GetAttrString(object, name));
    if (!value)
        settle(errors);
    return value;
}

template <class T>
bool readInto(PyObject* object, const char* name, T& out, ReadErrors errors)
{
    const ScriptObject value = attribute(object, name, errors);
    if (!value)
        return false;
    T read = out;
    if (setSequence(value.get(), read, name) != 0) {
        settle(errors);
        return false;
    }
    out = std::move(read);
    return true;
}

} // namespace

int setSequence(PyObject* object, std::vector<Vector2>& out, const char* name)
{
    return setSequenceOf(object, out, name);
}

int setSequence(PyObject* object, std::vector<Vector4>& out, const char* name)
{
    return setSequenceOf(object, out, name);
}

bool getAttribute(PyObject* object, const char* name, Vector2& out, ReadErrors errors)
{
    const ScriptObject value = attribute(object, name, errors);
    if (!value)
        return false;
    Vector2 read;
    if (Script::setData(value.get(), read, name) != 0) {
        settle(errors);
        return false;
    }
    out = read;
    return true;
}

bool getAttribute(PyObject* object, const char* name, std::vector<Vector2>& out, ReadErrors errors)
{
    return readInto(object, name, out, errors);
}

bool getAttribute(PyObject* object, const char* name, std::vector<Vector4>& out, ReadErrors errors)
{
    return readInto(object, name, out, errors);
}

GunSectorParams readGunSectorParams(PyObject* params)
{
    GunSectorParams p;
    getAttribute(params, "horizSector", p.horizSector, ReadErrors::Clear);
    getAttribute(params, "additionalAimSector", p.additionalAimSector, ReadErrors::Clear);
    getAttribute(params, "shootSector", p.shootSector, ReadErrors::Clear);
    getAttribute(params, "deadZone", p.deadZone, ReadErrors::Clear);
    return p;
}

int setData(PyObject* object, SectorList& out, const char* name)
{
    return setSequence(object, out.sectors, name);
}

} // namespace Ballistics
