#include "entitydef/two_way_reply.h"

#include <Python.h>

#include <string>

namespace OV {

void TwoWayReply::failWith(const ScriptObject& error) const
{
    if (error) {
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.get())), error.get());
    } else if (!PyErr_Occurred()) {
        // Nothing to report the failure with: say which call failed.
        PyErr_Format(PyExc_SystemError, "The reply to %s could not be read", method_.toString().c_str());
    }
    future_->setResult(nullptr);
}

void TwoWayReply::operator()(BinaryIStream& reply) const
{
    ScriptObject result;
    if (method_.createResponseFromStream(reply, result)) {
        failWith(result);
        return;
    }
    if (!result) {
        failWith({});
        return;
    }
    if (method_.returnValues().size() == 1 && PyTuple_Check(result.get()) && PyTuple_GET_SIZE(result.get()) == 1) {
        future_->setResult(PyTuple_GET_ITEM(result.get(), 0));
        return;
    }
    future_->setResult(result.get());
}

void TwoWayReply::fail(const char* reasonName) const
{
    ScriptObject args = ScriptObject::steal(Py_BuildValue("(s)", reasonName));
    failWith(MethodDescription::createErrorObject("OVMercuryError", args));
}

} // namespace OV
