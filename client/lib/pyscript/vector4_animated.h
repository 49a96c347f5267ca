#pragma once

// The Vector4 providers that change with time: Vector4Animation plays a
// looping list of keyframes, Vector4Morph glides from its current value to
// a new target, Vector4LFO oscillates with one of four waveforms. Each joins
// the Vector4 tick list when it is built and is ticked once per frame for
// as long as it exists; its value is computed when asked from the state the
// ticks advanced.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "pyscript/enum_names.h"
#include "pyscript/py_stl_sequence.h"
#include "pyscript/vector4_provider.h"

using Vector4Keyframe = std::pair<float, Vector4ProviderPtr>;

// Keyframes reach scripts as (time, provider) tuples; a plain vector as the
// provider becomes a Vector4Basic. Two keyframes are equal when their times
// are and they hold the same provider.
template <>
struct Script::SequenceElement<Vector4Keyframe> {
    static int fromScript(PyObject* object, Vector4Keyframe& value, const char* name);
    static PyObject* toScript(const Vector4Keyframe& value);
    static bool equal(const Vector4Keyframe& a, const Vector4Keyframe& b);
};

class Vector4Animation final : public Vector4Provider {
public:
    using Keyframes = std::vector<Vector4Keyframe>;

    static Vector4Animation* New();

    // time = (time + dTime) mod max(duration, 0.001).
    void tick(float dTime) override;
    // Interpolates between the keyframes around the current time (expected
    // in ascending order; nothing sorts them).
    void output(Vector4& out) const override;

    static PyTypeObject s_type_;

private:
    Vector4Animation();
    ~Vector4Animation() override;

    static PyGetSetDef* attributes();

    Keyframes keyframes_;
    PySTLSequenceHolder<Keyframes> keyframeHolder_;
    float time_ = 0.f;
    float duration_ = 1.f;
};

class Vector4Morph final : public Vector4Provider {
public:
    static Vector4Morph* New(std::optional<Vector4> initial);

    void tick(float dTime) override;
    void output(Vector4& out) const override;

    // Starts a glide from the current value to `target`.
    void retarget(const Vector4& target);
    // Keeps the fraction of progress.
    void setDuration(float duration);
    void setTime(float time);

    static PyTypeObject s_type_;

private:
    explicit Vector4Morph(const Vector4& initial);

    static PyGetSetDef* attributes();

    Vector4 target_;
    Vector4 from_;
    float duration_ = 1.f;
    float time_ = 0.f;
};

class Vector4LFO final : public Vector4Provider {
public:
    enum Waveform : int32_t { WAVE_SQUARE, WAVE_TRIANGLE, WAVE_SINE, WAVE_SAWTOOTH };
    static const Script::EnumNames& waveformNames();

    static Vector4LFO* New();

    void tick(float dTime) override;
    // The evaluation also wraps the stored time into the period (except for
    // SINE).
    void output(Vector4& out) const override;

    static PyTypeObject s_type_;

private:
    Vector4LFO();

    static PyGetSetDef* attributes();

    int32_t waveform_ = WAVE_SINE;
    float period_ = 1.f;
    float amplitude_ = 1.f;
    float phase_ = 0.f;
    mutable float time_ = 0.f;
    uint8_t tickCount_ = 0;
};
