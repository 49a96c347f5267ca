#include "pyscript/vector4_combinators.h"

#include <cmath>

#include "cstdmf/vector_math.h"
#include "pyscript/py_attribute.h"
#include "pyscript/py_factory.h"

namespace {

Vector3 translationOf(const MatrixProviderPtr& provider)
{
    Matrix m;
    if (provider) {
        MatrixProvider::evaluate(*provider, m);
    }
    return m.axis(3);
}

PyObject* getFunction(PyObject* self, void*)
{
    const auto* combiner = static_cast<Vector4Combiner*>(static_cast<PyObjectPlus*>(self));
    return Vector4Combiner::functionNames().getData(combiner->fn);
}

int setFunction(PyObject* self, PyObject* value, void*)
{
    auto* combiner = static_cast<Vector4Combiner*>(static_cast<PyObjectPlus*>(self));
    return Vector4Combiner::functionNames().setData(value, combiner->fn, "fn");
}

template <class T>
PyTypeObject providerType(const char* name, PyGetSetDef* attributes, newfunc construct)
{
    PyTypeObject type = Script::makeType(name, sizeof(T));
    type.tp_base = &Vector4Provider::s_type_;
    type.tp_getset = attributes;
    type.tp_new = construct;
    return type;
}

PyGetSetDef productAttributes[] = {
    Script::memberAttribute<&Vector4Product::a>("a"),
    Script::memberAttribute<&Vector4Product::b>("b"),
    {},
};

PyGetSetDef translationAttributes[] = {
    Script::memberAttribute<&Vector4Translation::source>("source"),
    {},
};

PyGetSetDef distanceAttributes[] = {
    Script::memberAttribute<&Vector4Distance::a>("a"),
    Script::memberAttribute<&Vector4Distance::b>("b"),
    {},
};

PyGetSetDef swizzleAttributes[] = {
    Script::memberAttribute<&Vector4Swizzle::x>("x"),
    Script::memberAttribute<&Vector4Swizzle::y>("y"),
    Script::memberAttribute<&Vector4Swizzle::z>("z"),
    Script::memberAttribute<&Vector4Swizzle::w>("w"),
    {},
};

PyGetSetDef combinerAttributes[] = {
    {const_cast<char*>("fn"), &getFunction, &setFunction, nullptr, nullptr},
    Script::memberAttribute<&Vector4Combiner::a>("a"),
    Script::memberAttribute<&Vector4Combiner::b>("b"),
    {},
};

const PyFactoryMethodLink productLink("Math", "Vector4Product", &Vector4Product::s_type_);
const PyFactoryMethodLink translationLink("Math", "Vector4Translation", &Vector4Translation::s_type_);
const PyFactoryMethodLink distanceLink("Math", "Vector4Distance", &Vector4Distance::s_type_);
const PyFactoryMethodLink swizzleLink("Math", "Vector4Swizzle", &Vector4Swizzle::s_type_);
const PyFactoryMethodLink combinerLink("Math", "Vector4Combiner", &Vector4Combiner::s_type_);

} // namespace

PyTypeObject Vector4Product::s_type_ = providerType<Vector4Product>(
    "Vector4Product", productAttributes, &Script::pyNew<&Vector4Product::New, "Vector4Product">);

Vector4Product::Vector4Product() : Vector4Provider(&s_type_, false) {}

Vector4Product::~Vector4Product()
{
    b = nullptr;
    a = nullptr;
}

Vector4Product* Vector4Product::New()
{
    return new Vector4Product;
}

void Vector4Product::output(Vector4& out) const
{
    if (a && b) {
        evaluate(*a, out);
        Vector4 second;
        evaluate(*b, second);
        out = out * second;
    } else if (a) {
        evaluate(*a, out);
    } else if (b) {
        evaluate(*b, out);
    } else {
        out = Vector4();
    }
}

PyTypeObject Vector4Translation::s_type_ = providerType<Vector4Translation>(
    "Vector4Translation", translationAttributes, &Script::pyNew<&Vector4Translation::New, "Vector4Translation">);

Vector4Translation::Vector4Translation(MatrixProviderPtr source)
    : Vector4Provider(&s_type_, false), source(std::move(source))
{
}

Vector4Translation::~Vector4Translation()
{
    source = nullptr;
}

Vector4Translation* Vector4Translation::New(MatrixProviderPtr source)
{
    return new Vector4Translation(std::move(source));
}

void Vector4Translation::output(Vector4& out) const
{
    const Vector3 t = translationOf(source);
    out = {t.x, t.y, t.z, 1.f};
}

PyTypeObject Vector4Distance::s_type_ = providerType<Vector4Distance>(
    "Vector4Distance", distanceAttributes, &Script::pyNew<&Vector4Distance::New, "Vector4Distance">);

Vector4Distance::Vector4Distance(MatrixProviderPtr a, MatrixProviderPtr b)
    : Vector4Provider(&s_type_, false), a(std::move(a)), b(std::move(b))
{
}

Vector4Distance::~Vector4Distance()
{
    b = nullptr;
    a = nullptr;
}

Vector4Distance* Vector4Distance::New(MatrixProviderPtr a, MatrixProviderPtr b)
{
    return new Vector4Distance(std::move(a), std::move(b));
}

void Vector4Distance::output(Vector4& out) const
{
    const float d = length(translationOf(a) - translationOf(b));
    out = {d, d, d, d};
}

PyTypeObject Vector4Swizzle::s_type_ = providerType<Vector4Swizzle>(
    "Vector4Swizzle", swizzleAttributes, &Script::pyNew<&Vector4Swizzle::New, "Vector4Swizzle">);

Vector4Swizzle::Vector4Swizzle() : Vector4Provider(&s_type_, false) {}

Vector4Swizzle::~Vector4Swizzle()
{
    w = nullptr;
    z = nullptr;
    y = nullptr;
    x = nullptr;
}

Vector4Swizzle* Vector4Swizzle::New()
{
    return new Vector4Swizzle;
}

void Vector4Swizzle::output(Vector4& out) const
{
    const Vector4ProviderPtr* inputs[] = {&x, &y, &z, &w};
    Vector4 value;
    for (int i = 0; i < 4; ++i) {
        if (*inputs[i]) {
            evaluate(**inputs[i], value);
            out[i] = value.x;
        }
    }
}

PyTypeObject Vector4Combiner::s_type_ = providerType<Vector4Combiner>(
    "Vector4Combiner", combinerAttributes, &Script::pyNew<&Vector4Combiner::New, "Vector4Combiner">);

const Script::EnumNames& Vector4Combiner::functionNames()
{
    static const Script::EnumNames names{"MULTIPLY", "DIVIDE", "ADD", "SUBTRACT", "DOT", "MIN", "MAX"};
    return names;
}

Vector4Combiner::Vector4Combiner() : Vector4Provider(&s_type_, false) {}

Vector4Combiner::~Vector4Combiner()
{
    b = nullptr;
    a = nullptr;
}

Vector4Combiner* Vector4Combiner::New()
{
    return new Vector4Combiner;
}

void Vector4Combiner::output(Vector4& out) const
{
    if (!a || !b) {
        return;
    }
    evaluate(*a, out);
    Vector4 t;
    evaluate(*b, t);
    switch (fn) {
    case FN_MULTIPLY:
        out = out * t;
        break;
    case FN_DIVIDE:
        out = {out.x / t.x, out.y / t.y, out.z / t.z, out.w / t.w};
        break;
    case FN_ADD:
        out = out + t;
        break;
    case FN_SUBTRACT:
        out = out - t;
        break;
    case FN_DOT: {
        const float d = dot(out, t);
        out = {d, d, d, d};
        break;
    }
    case FN_MIN:
        for (int i = 0; i < 4; ++i) {
            if (t[i] < out[i] || std::isnan(t[i]) || std::isnan(out[i])) {
                out[i] = t[i];
            }
        }
        break;
    case FN_MAX:
        for (int i = 0; i < 4; ++i) {
            if (out[i] < t[i] || std::isnan(t[i]) || std::isnan(out[i])) {
                out[i] = t[i];
            }
        }
        break;
    default:
        break;
    }
}
