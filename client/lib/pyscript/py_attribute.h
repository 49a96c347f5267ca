#pragma once

// Attribute table entries of engine script types over a data member: the
// getter builds the script value with getData, the setter converts with
// setData under the attribute's name into a temporary and stores it only
// when the conversion succeeded (a deletion fails in the conversion).
//
//   Script::memberAttribute<&Vector4Morph::period_>("period")

#include <Python.h>

#include "pyscript/py_object_plus.h"
#include "pyscript/script_data.h"

namespace Script {

namespace detail {

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};

template <auto Member>
auto& member(PyObject* self)
{
    using Class = typename MemberOf<decltype(Member)>::Class;
    return static_cast<Class*>(static_cast<PyObjectPlus*>(self))->*Member;
}

template <auto Member>
PyObject* getMember(PyObject* self, void*)
{
    return getData(member<Member>(self));
}

template <auto Member>
int setMember(PyObject* self, PyObject* value, void* name)
{
    typename MemberOf<decltype(Member)>::Type converted{};
    if (setData(value, converted, static_cast<const char*>(name)) != 0) {
        return -1;
    }
    member<Member>(self) = std::move(converted);
    return 0;
}

} // namespace detail

template <auto Member>
PyGetSetDef memberAttribute(const char* name)
{
    char* text = const_cast<char*>(name);
    return {text, &detail::getMember<Member>, &detail::setMember<Member>, nullptr, text};
}

// An attribute whose getter is given and whose setter refuses every write.
inline PyGetSetDef readOnlyAttribute(const char* name, getter get)
{
    char* text = const_cast<char*>(name);
    return {text, get, &readOnlyAttribute, nullptr, text};
}

} // namespace Script
