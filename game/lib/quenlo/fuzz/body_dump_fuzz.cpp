// Body state dumps handed in by scripts: any object, of any bytes, is read
// or refused with its script error, never a crash. The first byte picks the
// kind of object made from the rest. The oracle aborts when a 72-byte string
// is refused, anything else is accepted, a refusal leaves no error or a
// read differs from the bytes.

#include <Python.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "quenlo/physics/pyPhysics/py_body_state.h"

namespace {

void stop(const char* what)
{
    std::fprintf(stderr, "body dump oracle: %s\n", what);
    std::abort();
}

PyObject* makeObject(uint8_t kind, const char* bytes, size_t size)
{
    switch (kind % 6) {
    case 0:
    case 1:
        return PyString_FromStringAndSize(bytes, Py_ssize_t(size));
    case 2: {
        PyObject* text = PyUnicode_DecodeLatin1(bytes, Py_ssize_t(size), nullptr);
        return text;
    }
    case 3:
        return PyInt_FromLong(long(size));
    case 4:
        return PyByteArray_FromStringAndSize(bytes, Py_ssize_t(size));
    default: {
        PyObject* inner = PyString_FromStringAndSize(bytes, Py_ssize_t(size));
        return inner == nullptr ? nullptr : Py_BuildValue("(N)", inner);
    }
    }
}

float floatAt(const char* bytes, size_t offset)
{
    float value = 0.f;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Py_NoSiteFlag = 1;
    Py_Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    PyObject* object = makeObject(data[0], bytes, length);
    if (object == nullptr) {
        PyErr_Clear();
        return 0;
    }
    const bool isDump = PyString_Check(object) && length == 72;
    Physics::pyPhysics::BodyState state;
    const bool read = Physics::pyPhysics::BodyState::fromScriptString(object, state);
    if (read != isDump) {
        stop(read ? "accepted what is not a 72-byte string" : "refused a 72-byte string");
    }
    if (!read && !PyErr_Occurred()) {
        stop("refused without a script error");
    }
    if (read) {
        const float expected[] = {floatAt(bytes, 0),  floatAt(bytes, 4),  floatAt(bytes, 16),
                                  floatAt(bytes, 28), floatAt(bytes, 32), floatAt(bytes, 56)};
        const float got[] = {state.waterDamp,  state.position.x,       state.rotation.x,
                             state.rotation.w, state.linearVelocity.x, state.centreOfMass.x};
        for (size_t i = 0; i < std::size(expected); ++i) {
            if (!sameBits(expected[i], got[i])) {
                stop("a field differs from its bytes");
            }
        }
    }
    PyErr_Clear();
    Py_DECREF(object);
    return 0;
}
