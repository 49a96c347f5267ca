#include "pyscript/vector4_shader.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "cstdmf/log.h"
#include "cstdmf/vector_math.h"
#include "pyscript/py_factory.h"

namespace {

void pyAddOp(Vector4Shader& shader, uint8_t op, Vector4ProviderPtr dst, Vector4ProviderPtr src1,
             std::optional<Vector4ProviderPtr> src2)
{
    shader.addOp(op, dst, src1, src2 ? *src2 : Vector4ProviderPtr());
}

PyObject* pyGetRegister(uint8_t index)
{
    if (index >= Vector4Shader::kTemporaryCount) {
        PyErr_SetString(PyExc_TypeError, "() argument 1 is greater than maximum value");
        return nullptr;
    }
    return getData(Vector4Shader::getRegister(index));
}

PyMethodDef shaderMethods[] = {
    {"addOp", Script::asCFunction(&Script::pyMethod<&pyAddOp, "addOp">), METH_VARARGS | METH_KEYWORDS, nullptr},
    {},
};

const PyFactoryMethodLink shaderLink("Math", "Vector4Shader", &Vector4Shader::s_type_);
const Script::ModuleFunction<&pyGetRegister, "getRegister"> getRegisterLink("Math");

Vector4ProviderPtr registerObjects[Vector4Shader::kTemporaryCount];

bool lessOrNaN(float a, float b)
{
    return a < b || std::isnan(a) || std::isnan(b);
}

} // namespace

Vector4 Vector4Shader::s_registers[kRegisterCount];

PyTypeObject Vector4Shader::s_type_ = [] {
    PyTypeObject type = Script::makeType("Vector4Shader", sizeof(Vector4Shader));
    type.tp_base = &Vector4Provider::s_type_;
    type.tp_methods = shaderMethods;
    type.tp_new = &Script::pyNew<&Vector4Shader::New, "Vector4Shader">;
    return type;
}();

PyTypeObject Vector4Register::s_type_ = [] {
    PyTypeObject type = Script::makeType("Vector4Register", sizeof(Vector4Register));
    type.tp_base = &Vector4Provider::s_type_;
    return type;
}();

Vector4Shader::Vector4Shader() : Vector4Provider(&s_type_, false) {}

Vector4Shader::~Vector4Shader()
{
    inputs_.clear();
}

Vector4Shader* Vector4Shader::New()
{
    return new Vector4Shader;
}

void Vector4Shader::addOp(uint8_t op, const Vector4ProviderPtr& dst, const Vector4ProviderPtr& src1,
                          const Vector4ProviderPtr& src2)
{
    const uint8_t d = addInputVector(dst, true);
    const uint8_t a = addInputVector(src1, false);
    const uint8_t b = addInputVector(src2, false);
    program_.insert(program_.end(), {op, d, a, b});
}

uint8_t Vector4Shader::addInputVector(const Vector4ProviderPtr& operand, bool mustBeTemporary)
{
    if (!operand) {
        return kSpareRegister;
    }
    if (PyObject_TypeCheck(operand.get(), &Vector4Register::s_type_)) {
        return static_cast<Vector4Register*>(operand.get())->index();
    }
    if (mustBeTemporary) {
        OV_LOG_TEXT(Logging::Level::Error, "Script",
                    "Vector4Shader::addInputVector - register that must be temporary was not\n");
        return kSpareRegister;
    }
    const auto found = std::find(inputs_.begin(), inputs_.end(), operand);
    if (found != inputs_.end()) {
        return uint8_t(kFirstInput + (found - inputs_.begin()));
    }
    if (inputs_.size() < kMaxInputs) {
        inputs_.push_back(operand);
        return uint8_t(kFirstInput + inputs_.size() - 1);
    }
    OV_LOG_TEXT(Logging::Level::Error, "Script",
                "Vector4Shader::addInputVector - shader has exceeded \t\t\t\t\t   the maximum number of user "
                "registers\n");
    return kSpareRegister;
}

void Vector4Shader::output(Vector4& out) const
{
    for (size_t i = 0; i < inputs_.size(); ++i) {
        evaluate(*inputs_[i], s_registers[kFirstInput + i]);
    }
    for (size_t pc = 0; pc + 4 <= program_.size(); pc += 4) {
        Vector4& d = s_registers[program_[pc + 1]];
        const Vector4& a = s_registers[program_[pc + 2]];
        const Vector4& b = s_registers[program_[pc + 3]];
        switch (program_[pc]) {
        case 0:
            for (int i = 0; i < 4; ++i) {
                d[i] = a[i];
            }
            break;
        case 1:
            for (int i = 0; i < 4; ++i) {
                d[i] = 1.f / a[i];
            }
            break;
        case 2:
            for (int i = 0; i < 4; ++i) {
                d[i] = a[i] - 0.5f;
            }
            break;
        case 3:
            for (int i = 0; i < 4; ++i) {
                d[i] = 1.f - a[i];
            }
            break;
        case 4:
            d = a * b;
            break;
        case 5:
            d = Vector4(a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w);
            break;
        case 6:
            d = a + b;
            break;
        case 7:
            d = a - b;
            break;
        case 8: {
            const float product = dot(a, b);
            d = Vector4(product, product, product, product);
            break;
        }
        case 9:
            for (int i = 0; i < 4; ++i) {
                d[i] = lessOrNaN(b[i], a[i]) ? b[i] : a[i];
            }
            break;
        case 10:
            for (int i = 0; i < 4; ++i) {
                d[i] = lessOrNaN(a[i], b[i]) ? b[i] : a[i];
            }
            break;
        case 11:
            // Every component is compared with a.x as it stands when it is read.
            for (int i = 0; i < 4; ++i) {
                d[i] = b[i] > a.x ? 0.f : 1.f;
            }
            break;
        case 12:
            for (int i = 0; i < 4; ++i) {
                d[i] = b[i] > a.x ? 1.f : 0.f;
            }
            break;
        default:
            break;
        }
    }
    out = s_registers[0];
}

Vector4ProviderPtr Vector4Shader::getRegister(uint8_t index)
{
    if (!registerObjects[0]) {
        for (uint8_t i = 0; i < kTemporaryCount; ++i) {
            registerObjects[i] = adoptNew(static_cast<Vector4Provider*>(new Vector4Register(i)));
        }
    }
    return index < kTemporaryCount ? registerObjects[index] : Vector4ProviderPtr();
}

Vector4Register::Vector4Register(uint8_t index)
    : Vector4Provider(&s_type_, false), index_(index), pRegister_(&Vector4Shader::s_registers[index])
{
}

void Vector4Register::output(Vector4& out) const
{
    out = *pRegister_;
}
