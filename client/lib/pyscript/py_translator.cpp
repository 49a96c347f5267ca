// Locale.translator: script objects through which scripts translate text
// keys with the one translator of the program.

#include "locale/translator.h"
#include "pyscript/py_wrapper.h"

namespace {

class PyTranslator final : public PyObjectPlus {
public:
    PyTranslator() : PyObjectPlus(&s_type_) {}

    std::string translate(const std::string& key) { return Locale::translate(key.c_str()); }
    std::string translatePlural(const std::string& key, uint32_t count)
    {
        return Locale::translatePlural(key.c_str(), count);
    }

    // Any arguments are ignored.
    static PyObject* pyNew(PyTypeObject*, PyObject*, PyObject*) { return new PyTranslator; }

    static PyTypeObject s_type_;
};

PyMethodDef translatorMethods[] = {
    {"translate", Script::asCFunction(&Script::pyMethod<&PyTranslator::translate, "translate">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"translatePlural", Script::asCFunction(&Script::pyMethod<&PyTranslator::translatePlural, "translatePlural">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject PyTranslator::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyTranslator", sizeof(PyTranslator));
    type.tp_methods = translatorMethods;
    type.tp_new = &PyTranslator::pyNew;
    return type;
}();

const PyFactoryMethodLink translatorLink("Locale", "translator", &PyTranslator::s_type_);

} // namespace
