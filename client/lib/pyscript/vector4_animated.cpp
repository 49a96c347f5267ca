#include "pyscript/vector4_animated.h"

#include <algorithm>
#include <cmath>

#include "cstdmf/vector_math.h"
#include "pyscript/py_attribute.h"
#include "pyscript/py_factory.h"

namespace {

constexpr float kMinMorphTime = 0.0001f;

// lo when v is below it or NaN, otherwise at most hi.
float clampTime(float v, float lo, float hi)
{
    return !(v >= lo) ? lo : std::min(hi, v);
}

template <class T>
T& self(PyObject* object)
{
    return *static_cast<T*>(static_cast<PyObjectPlus*>(object));
}

const PyFactoryMethodLink animationLink("Math", "Vector4Animation", &Vector4Animation::s_type_);
const PyFactoryMethodLink morphLink("Math", "Vector4Morph", &Vector4Morph::s_type_);
const PyFactoryMethodLink lfoLink("Math", "Vector4LFO", &Vector4LFO::s_type_);

template <class T>
PyTypeObject animatedType(const char* name, PyGetSetDef* attributes, newfunc construct)
{
    PyTypeObject type = Script::makeType(name, sizeof(T));
    type.tp_base = &Vector4Provider::s_type_;
    type.tp_getset = attributes;
    type.tp_new = construct;
    return type;
}

} // namespace

int Script::SequenceElement<Vector4Keyframe>::fromScript(PyObject* object, Vector4Keyframe& value, const char* name)
{
    float time = 0.f;
    Vector4ProviderPtr provider;
    const bool converted = object != nullptr && PyTuple_Check(object) && PyTuple_GET_SIZE(object) == 2 &&
                           setData(PyTuple_GET_ITEM(object, 0), time, name) == 0 &&
                           PyTuple_GET_ITEM(object, 1) != Py_None &&
                           setData(PyTuple_GET_ITEM(object, 1), provider, name) == 0;
    if (!converted) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "%s must be set to a tuple of a float and a Vector4Provider", name);
        return -1;
    }
    value = {time, std::move(provider)};
    return 0;
}

PyObject* Script::SequenceElement<Vector4Keyframe>::toScript(const Vector4Keyframe& value)
{
    PyObject* time = PyFloat_FromDouble(value.first);
    PyObject* provider = getData(value.second);
    PyObject* pair = time != nullptr && provider != nullptr ? PyTuple_Pack(2, time, provider) : nullptr;
    Py_XDECREF(time);
    Py_XDECREF(provider);
    return pair;
}

bool Script::SequenceElement<Vector4Keyframe>::equal(const Vector4Keyframe& a, const Vector4Keyframe& b)
{
    return a.first == b.first && a.second.get() == b.second.get();
}

// --- Vector4Animation ---

PyTypeObject Vector4Animation::s_type_ = animatedType<Vector4Animation>(
    "Vector4Animation", Vector4Animation::attributes(), &Script::pyNew<&Vector4Animation::New, "Vector4Animation">);

PyGetSetDef* Vector4Animation::attributes()
{
    static const auto getKeyframes = [](PyObject* object, void*) -> PyObject* {
        return new PySTLSequence(self<Vector4Animation>(object).keyframeHolder_);
    };
    static const auto setKeyframes = [](PyObject* object, PyObject* value, void*) -> int {
        return setData(value, self<Vector4Animation>(object).keyframeHolder_, "keyframes");
    };
    static PyGetSetDef table[] = {
        {const_cast<char*>("keyframes"), getKeyframes, setKeyframes, nullptr, nullptr},
        Script::memberAttribute<&Vector4Animation::time_>("time"),
        Script::memberAttribute<&Vector4Animation::duration_>("duration"),
        {},
    };
    return table;
}

Vector4Animation::Vector4Animation() : Vector4Provider(&s_type_, true), keyframeHolder_(keyframes_, this, true) {}

Vector4Animation::~Vector4Animation()
{
    keyframes_.clear();
}

Vector4Animation* Vector4Animation::New()
{
    return new Vector4Animation;
}

void Vector4Animation::tick(float dTime)
{
    time_ = std::fmod(time_ + dTime, std::max(duration_, 0.001f));
}

void Vector4Animation::output(Vector4& out) const
{
    if (keyframes_.empty()) {
        out = Vector4();
        return;
    }
    auto current = keyframes_.begin();
    auto previous = current;
    while (current != keyframes_.end() && time_ > current->first) {
        previous = current;
        ++current;
    }
    if (current == keyframes_.begin()) {
        evaluate(*current->second, out);
    } else if (current == keyframes_.end()) {
        evaluate(*keyframes_.back().second, out);
    } else {
        Vector4 a;
        Vector4 b;
        evaluate(*previous->second, a);
        evaluate(*current->second, b);
        const float t = (time_ - previous->first) / (current->first - previous->first);
        out = a + (b - a) * t;
    }
}

// --- Vector4Morph ---

PyTypeObject Vector4Morph::s_type_ = animatedType<Vector4Morph>("Vector4Morph", Vector4Morph::attributes(),
                                                                &Script::pyNew<&Vector4Morph::New, "Vector4Morph">);

PyGetSetDef* Vector4Morph::attributes()
{
    static const auto getTarget = [](PyObject* object, void*) -> PyObject* {
        return Script::getData(self<Vector4Morph>(object).target_);
    };
    static const auto setTarget = [](PyObject* object, PyObject* value, void*) -> int {
        Vector4 target;
        if (Script::setData(value, target, "target") != 0) {
            return -1;
        }
        self<Vector4Morph>(object).retarget(target);
        return 0;
    };
    static const auto getDuration = [](PyObject* object, void*) -> PyObject* {
        return PyFloat_FromDouble(self<Vector4Morph>(object).duration_);
    };
    static const auto setDuration = [](PyObject* object, PyObject* value, void*) -> int {
        float duration = 0.f;
        if (Script::setData(value, duration, "duration") != 0) {
            return -1;
        }
        self<Vector4Morph>(object).setDuration(duration);
        return 0;
    };
    static const auto getTime = [](PyObject* object, void*) -> PyObject* {
        return PyFloat_FromDouble(self<Vector4Morph>(object).time_);
    };
    static const auto setTime = [](PyObject* object, PyObject* value, void*) -> int {
        float time = 0.f;
        if (Script::setData(value, time, "time") != 0) {
            return -1;
        }
        self<Vector4Morph>(object).setTime(time);
        return 0;
    };
    static PyGetSetDef table[] = {
        {const_cast<char*>("target"), getTarget, setTarget, nullptr, nullptr},
        {const_cast<char*>("duration"), getDuration, setDuration, nullptr, nullptr},
        {const_cast<char*>("time"), getTime, setTime, nullptr, nullptr},
        {},
    };
    return table;
}

Vector4Morph::Vector4Morph(const Vector4& initial) : Vector4Provider(&s_type_, true), target_(initial), from_(initial)
{
}

Vector4Morph* Vector4Morph::New(std::optional<Vector4> initial)
{
    return new Vector4Morph(initial.value_or(Vector4()));
}

void Vector4Morph::tick(float dTime)
{
    time_ = clampTime(time_ + dTime, kMinMorphTime, duration_);
}

void Vector4Morph::output(Vector4& out) const
{
    const float x = time_ / duration_;
    out = from_ * (1.f - x) + target_ * x;
}

void Vector4Morph::retarget(const Vector4& target)
{
    output(from_);
    time_ = 0.f;
    target_ = target;
}

void Vector4Morph::setDuration(float duration)
{
    const float oldDuration = duration_;
    duration_ = duration > kMinMorphTime ? duration : kMinMorphTime;
    time_ = clampTime(duration_ * (time_ / oldDuration), kMinMorphTime, duration_);
}

void Vector4Morph::setTime(float time)
{
    time_ = clampTime(time, kMinMorphTime, duration_);
}

// --- Vector4LFO ---

const Script::EnumNames& Vector4LFO::waveformNames()
{
    static const Script::EnumNames names{"SQUARE", "TRIANGLE", "SINE", "SAWTOOTH"};
    return names;
}

PyTypeObject Vector4LFO::s_type_ =
    animatedType<Vector4LFO>("Vector4LFO", Vector4LFO::attributes(), &Script::pyNew<&Vector4LFO::New, "Vector4LFO">);

PyGetSetDef* Vector4LFO::attributes()
{
    static const auto getWaveform = [](PyObject* object, void*) -> PyObject* {
        return waveformNames().getData(self<Vector4LFO>(object).waveform_);
    };
    static const auto setWaveform = [](PyObject* object, PyObject* value, void*) -> int {
        return waveformNames().setData(value, self<Vector4LFO>(object).waveform_, "waveform");
    };
    static PyGetSetDef table[] = {
        Script::memberAttribute<&Vector4LFO::period_>("period"),
        Script::memberAttribute<&Vector4LFO::amplitude_>("amplitude"),
        Script::memberAttribute<&Vector4LFO::phase_>("phase"),
        {const_cast<char*>("waveform"), getWaveform, setWaveform, nullptr, nullptr},
        Script::memberAttribute<&Vector4LFO::time_>("time"),
        {},
    };
    return table;
}

Vector4LFO::Vector4LFO() : Vector4Provider(&s_type_, true) {}

Vector4LFO* Vector4LFO::New()
{
    return new Vector4LFO;
}

void Vector4LFO::tick(float dTime)
{
    time_ += dTime;
    ++tickCount_;
}

void Vector4LFO::output(Vector4& out) const
{
    float v = 0.f;
    if (!(period_ > -0.0004f && period_ < 0.0004f)) {
        switch (waveform_) {
        case WAVE_SQUARE: {
            time_ = std::fmod(time_, period_);
            const bool on = period_ > 0.f ? time_ + phase_ - period_ * 0.5f > 0.f : (tickCount_ & 1) != 0;
            v = on ? amplitude_ : 0.f;
            break;
        }
        case WAVE_TRIANGLE: {
            time_ = std::fmod(time_, period_);
            const float f = std::fmod((time_ + phase_) / period_, 1.f);
            v = time_ + phase_ - period_ * 0.5f > 0.f ? amplitude_ * f : amplitude_ * (1.f - f);
            break;
        }
        case WAVE_SINE:
            v = amplitude_ * (std::sin(std::fmod(time_ + phase_, period_) / period_ * 6.2831855f) + 1.f) * 0.5f;
            break;
        case WAVE_SAWTOOTH:
            time_ = std::fmod(time_, period_);
            v = amplitude_ * std::fmod((time_ + phase_) / period_, 1.f);
            break;
        default:
            break;
        }
    }
    out = {v, v, v, v};
}
