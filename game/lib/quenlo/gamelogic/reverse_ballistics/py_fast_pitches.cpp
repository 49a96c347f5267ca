#include "quenlo/gamelogic/reverse_ballistics/py_fast_pitches.h"

#include "pyscript/py_attribute.h"
#include "pyscript/py_wrapper.h"

namespace {

PyObject* maxPitch(PyObject* self, void*)
{
    return Script::getData(static_cast<PyFastPitches*>(static_cast<PyObjectPlus*>(self))->maxPitch());
}

PyMethodDef methods[] = {
    {"getFast", Script::asCFunction(&Script::pyMethod<&PyFastPitches::getFast, "getFast">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {},
};

PyGetSetDef attributes[] = {
    Script::readOnlyAttribute("maxPitch", &maxPitch),
    {},
};

} // namespace

PyTypeObject PyFastPitches::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyFastPitches", sizeof(PyFastPitches));
    type.tp_methods = methods;
    type.tp_getset = attributes;
    return type;
}();

PyFastPitches::PyFastPitches(const ReverseBallistics::FastPitchList& list) : PyObjectPlus(&s_type_), list_(list) {}

float PyFastPitches::getFast(const Vector3& shooter, const Vector3& target, float limit) const
{
    return list_.pitchForDistance(shooter, target, limit);
}
