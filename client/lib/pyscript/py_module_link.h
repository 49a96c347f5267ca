#pragma once

// Module links: registration jobs (init_time_job.h) that each put one object
// into one script module when the interpreter starts. A module that cannot
// be imported is created, with every missing module along its dotted name.

#include <Python.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "pyscript/init_time_job.h"

class PyModuleLinkBase : public Script::InitTimeJob {
public:
    PyModuleLinkBase(const char* moduleName, const char* attributeName);

    void init() override;
    // The object to add; a new reference, or null when it cannot be made.
    virtual PyObject* createObject() = 0;

    const char* moduleName() const { return moduleName_; }
    const char* attributeName() const { return attributeName_; }

private:
    const char* moduleName_;
    const char* attributeName_;
};

// A module function. Standard script functions take METH_VARARGS |
// METH_KEYWORDS (keywords accepted and ignored); a few read their argument
// tuple themselves with METH_VARARGS.
class PyModuleMethodLink : public PyModuleLinkBase {
public:
    PyModuleMethodLink(const char* moduleName, const char* name, PyCFunction function, int flags,
                       const char* doc = nullptr);
    PyModuleMethodLink(const char* moduleName, const char* name, PyCFunctionWithKeywords function,
                       const char* doc = nullptr);

    PyObject* createObject() override;

private:
    PyMethodDef method_;
};

// A computed module attribute (a constant, a dictionary, an enumeration).
class PyModuleResultLink : public PyModuleLinkBase {
public:
    using ValueFunction = PyObject* (*)();
    PyModuleResultLink(const char* moduleName, const char* attributeName, ValueFunction value);

    PyObject* createObject() override;

private:
    ValueFunction value_;
};

// A script type in a module. While the interpreter runs, the type is named
// "<module>.<attribute>" (from which the interpreter derives its __name__
// and __module__); when it stops, the type gets its declared name back.
class PyFactoryMethodLink : public PyModuleLinkBase, public Script::FiniTimeJob {
public:
    PyFactoryMethodLink(const char* moduleName, const char* attributeName, PyTypeObject* type);

    PyObject* createObject() override;
    void fini() override;

    PyTypeObject* type() const { return type_; }

private:
    PyTypeObject* type_;
    const char* declaredName_ = nullptr;
    std::string qualifiedName_;
    bool qualified_ = false;
};

// A script type that only carries the constants of an enumeration: once the
// type is in its module, each (name, value) pair of the wrapper's table
// becomes an integer class attribute. A pair that cannot be stored has its
// script error printed and cleared; the others are stored all the same.
// The wrapper has a static type object `s_type_` and a static table
// `entries` of std::pair<const char*, int32_t>.
void addEnumEntries(PyTypeObject* type, std::span<const std::pair<const char*, int32_t>> entries);

template <class Wrapper>
class PyFacrotyMethodLinkEnum : public PyFactoryMethodLink {
public:
    PyFacrotyMethodLinkEnum(const char* moduleName, const char* attributeName)
        : PyFactoryMethodLink(moduleName, attributeName, &Wrapper::s_type_)
    {
    }

    PyObject* createObject() override
    {
        PyObject* object = PyFactoryMethodLink::createObject();
        if (object == reinterpret_cast<PyObject*>(&Wrapper::s_type_)) {
            addEnumEntries(&Wrapper::s_type_, Wrapper::entries);
        }
        return object;
    }
};
