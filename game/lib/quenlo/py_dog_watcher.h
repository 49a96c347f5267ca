#pragma once

// Orvane.DogWatch: a named timing scope for the scripts. This client keeps
// no timing statistics, so the object holds nothing and start and stop do
// nothing; scripts that time their sections run unchanged.

#include <Python.h>

#include <optional>
#include <string>

#include "pyscript/py_object_plus.h"

class PyDogWatch final : public PyObjectPlus {
public:
    PyDogWatch();

    // The name and the optional flag are read and let go.
    static PyObject* New(const std::string& name, std::optional<bool> flag);

    void start() {}
    void stop() {}

    static PyTypeObject s_type_;
};
