#include "pyscript/vector4_provider.h"

#include <algorithm>

#include "pyscript/provider_depth.h"
#include "pyscript/py_attribute.h"

namespace {

PyObject* getValue(PyObject* self, void*)
{
    Vector4 value;
    static_cast<Vector4Provider*>(static_cast<PyObjectPlus*>(self))->output(value);
    return Script::getData(value);
}

PyGetSetDef* providerAttributes()
{
    static PyGetSetDef table[] = {
        Script::readOnlyAttribute("value", &getValue),
        {},
    };
    return table;
}

PyGetSetDef* basicAttributes()
{
    static PyGetSetDef table[] = {
        Script::memberAttribute<&Vector4Basic::value>("value"),
        {},
    };
    return table;
}

template <class T>
PyObject* referenceOrNone(const SmartPointer<T>& value)
{
    PyObject* object = value ? static_cast<PyObject*>(value.get()) : Py_None;
    Py_INCREF(object);
    return object;
}

} // namespace

std::vector<Vector4Provider*> Vector4Provider::s_tickList;

PyTypeObject Vector4Provider::s_type_ = [] {
    PyTypeObject type = Script::makeType("Vector4Provider", sizeof(Vector4Provider));
    type.tp_getset = providerAttributes();
    return type;
}();

Vector4Provider::Vector4Provider(PyTypeObject* type, bool tickable) : PyObjectPlus(type), tickable_(tickable)
{
    if (tickable_) {
        s_tickList.push_back(this);
    }
}

Vector4Provider::~Vector4Provider()
{
    if (tickable_) {
        const auto found = std::find(s_tickList.begin(), s_tickList.end(), this);
        if (found != s_tickList.end()) {
            s_tickList.erase(found);
        }
    }
}

void Vector4Provider::tick(float) {}

void Vector4Provider::evaluate(const Vector4Provider& input, Vector4& out)
{
    const Script::ProviderDepth depth;
    if (depth.allowed()) {
        input.output(out);
    }
}

bool Vector4Provider::Check(PyObject* object)
{
    return object != nullptr && PyObject_TypeCheck(object, &s_type_);
}

PyTypeObject Vector4Basic::s_type_ = [] {
    PyTypeObject type = Script::makeType("Vector4Basic", sizeof(Vector4Basic));
    type.tp_base = &Vector4Provider::s_type_;
    type.tp_getset = basicAttributes();
    return type;
}();

Vector4Basic::Vector4Basic(const Vector4& value) : Vector4Provider(&s_type_, false), value(value) {}

void Vector4Basic::output(Vector4& out) const
{
    out = value;
}

PyObject* Vector4Basic::create(PyObject* object)
{
    Vector4 value;
    if (Script::setData(object, value, "") == 0) {
        return new Vector4Basic(value);
    }
    PyErr_Clear();
    Py_XINCREF(object);
    return object;
}

int setData(PyObject* object, Vector4ProviderPtr& value, const char* name)
{
    ScriptObject converted = ScriptObject::steal(Vector4Basic::create(object));
    if (converted.get() == Py_None) {
        value = nullptr;
        return 0;
    }
    if (!Vector4Provider::Check(converted.get())) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a Vector4Provider or None", name);
        return -1;
    }
    value = static_cast<Vector4Provider*>(static_cast<PyObjectPlus*>(converted.get()));
    return 0;
}

PyObject* getData(const Vector4ProviderPtr& value)
{
    return referenceOrNone(value);
}

int setData(PyObject* object, SmartPointer<Vector4Basic>& value, const char*)
{
    ScriptObject converted = ScriptObject::steal(Vector4Basic::create(object));
    if (converted.get() == Py_None) {
        value = nullptr;
        return 0;
    }
    if (converted.get() == nullptr || !PyObject_TypeCheck(converted.get(), &Vector4Basic::s_type_)) {
        PyErr_SetString(PyExc_TypeError, "debugWorldVelocity must be set to a Vector4Basic or None");
        return -1;
    }
    value = static_cast<Vector4Basic*>(static_cast<PyObjectPlus*>(converted.get()));
    return 0;
}

PyObject* getData(const SmartPointer<Vector4Basic>& value)
{
    return referenceOrNone(value);
}
