#include "triggers_system/py_model.h"

PyTypeObject PyModel::s_type_ = Script::makeType("PyModel", sizeof(PyModel));

PyModel::PyModel() : PyObjectPlus(&s_type_) {}

bool PyModel::check(PyObject* object)
{
    return object != nullptr && PyObject_TypeCheck(object, &s_type_);
}
