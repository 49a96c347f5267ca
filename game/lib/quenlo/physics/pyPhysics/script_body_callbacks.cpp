#include "quenlo/physics/pyPhysics/script_body_callbacks.h"

#include <algorithm>

#include "pyscript/script_data.h"
#include "quenlo/physics/pyPhysics/internal/none.h"

namespace Physics::pyPhysics {

namespace {

// A new reference to the callback, or null when none is set; a stored object
// that cannot be called raises and is reported like a failed call.
PyObject* callableOf(const ScriptObject& callback)
{
    if (!callback || callback.get() == Py_None) {
        return nullptr;
    }
    if (!PyCallable_Check(callback.get())) {
        PyErr_SetString(PyExc_TypeError, "Function is not callable");
        ScriptErrorPrint().handleError();
        return nullptr;
    }
    return callback.newRef();
}

void callWithoutArguments(const ScriptObject& callback)
{
    PyObject* function = callableOf(callback);
    if (function == nullptr) {
        return;
    }
    PyObject* result = PyObject_CallObject(function, nullptr);
    Py_DECREF(function);
    if (result == nullptr) {
        ScriptErrorPrint().handleError();
        return;
    }
    Py_DECREF(result);
}

} // namespace

ScriptBodyCallbacks::~ScriptBodyCallbacks()
{
    if (!Py_IsInitialized()) {
        owner.release();
        onTerrainCollision.release();
        onShipCollision.release();
    }
}

void ScriptBodyCallbacks::terrainCollision()
{
    callWithoutArguments(onTerrainCollision);
}

void ScriptBodyCallbacks::shipCollision()
{
    callWithoutArguments(onShipCollision);
}

void ScriptBodyCallbacks::shipCollisionWith(const BodyCallbacks* other, const Vector3& ownVelocity,
                                            const Vector3& otherVelocity, const std::vector<Vector3>& points,
                                            const std::vector<Vector3>& otherPoints)
{
    PyObject* function = callableOf(onShipCollision);
    if (function == nullptr) {
        return;
    }
    const auto* otherScript = dynamic_cast<const ScriptBodyCallbacks*>(other);
    PyObject* otherOwner = otherScript && otherScript->owner ? otherScript->owner.newRef() : none();
    const size_t count = std::min(points.size(), otherPoints.size());
    PyObject* pairs = PyTuple_New(Py_ssize_t(count));
    for (size_t i = 0; pairs != nullptr && i < count; ++i) {
        PyTuple_SET_ITEM(pairs, Py_ssize_t(i),
                         Py_BuildValue("(NN)", Script::getData(points[i]), Script::getData(otherPoints[i])));
    }
    PyObject* result = pairs == nullptr
                           ? nullptr
                           : PyObject_CallFunction(function, const_cast<char*>("NNNN"), otherOwner,
                                                   Script::getData(ownVelocity), Script::getData(otherVelocity), pairs);
    Py_DECREF(function);
    if (result == nullptr) {
        PyErr_PrintEx(0);
        PyErr_Clear();
        return;
    }
    Py_DECREF(result);
}

ScriptBodyCallbacks& scriptCallbacks(BodyPhysics& body)
{
    if (auto* callbacks = dynamic_cast<ScriptBodyCallbacks*>(body.callbacks.get())) {
        return *callbacks;
    }
    auto callbacks = std::make_unique<ScriptBodyCallbacks>();
    ScriptBodyCallbacks& result = *callbacks;
    body.callbacks = std::move(callbacks);
    return result;
}

PyObject* ownerOf(const BodyPhysics& body)
{
    const auto* callbacks = dynamic_cast<const ScriptBodyCallbacks*>(body.callbacks.get());
    if (callbacks == nullptr || !callbacks->owner) {
        Py_RETURN_NONE;
    }
    return callbacks->owner.newRef();
}

int setCallback(ScriptObject& slot, PyObject* callback, const char* what)
{
    if (callback == Py_None) {
        slot = ScriptObject::borrow(Py_None);
        return 0;
    }
    if (PyCallable_Check(callback)) {
        slot = ScriptObject::borrow(callback);
        return 0;
    }
    PyErr_Format(PyExc_TypeError, "%s: callable object expected", what);
    slot = ScriptObject::borrow(Py_None);
    return -1;
}

} // namespace Physics::pyPhysics
