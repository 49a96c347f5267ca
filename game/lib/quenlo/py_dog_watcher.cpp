#include "quenlo/py_dog_watcher.h"

#include "pyscript/py_factory.h"
#include "pyscript/py_wrapper.h"

namespace {

PyMethodDef methods[] = {
    {"start", Script::asCFunction(&Script::pyMethod<&PyDogWatch::start, "start">), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"stop", Script::asCFunction(&Script::pyMethod<&PyDogWatch::stop, "stop">), METH_VARARGS | METH_KEYWORDS, nullptr},
    {},
};

const PyFactoryMethodLink dogWatchLink("Orvane", "DogWatch", &PyDogWatch::s_type_);

} // namespace

PyTypeObject PyDogWatch::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyDogWatch", sizeof(PyDogWatch));
    type.tp_methods = methods;
    type.tp_new = &Script::pyNew<&PyDogWatch::New, "PyDogWatch">;
    return type;
}();

PyDogWatch::PyDogWatch() : PyObjectPlus(&s_type_) {}

PyObject* PyDogWatch::New(const std::string&, std::optional<bool>)
{
    return new PyDogWatch;
}
