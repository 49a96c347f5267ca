#pragma once

// The Vector4 combinators of the Math module. Each computes from its inputs
// at the moment it is asked; a missing input is no error.

#include "pyscript/enum_names.h"
#include "pyscript/matrix_provider.h"
#include "pyscript/vector4_provider.h"

// a x b component by component; the input that is there when the other is
// missing; zero when both are.
class Vector4Product final : public Vector4Provider {
public:
    static Vector4Product* New();
    void output(Vector4& out) const override;

    Vector4ProviderPtr a;
    Vector4ProviderPtr b;

    static PyTypeObject s_type_;

private:
    Vector4Product();
    ~Vector4Product() override;
};

// The translation row of the source's matrix, with w = 1; (0, 0, 0, 1)
// without a source.
class Vector4Translation final : public Vector4Provider {
public:
    static Vector4Translation* New(MatrixProviderPtr source);
    void output(Vector4& out) const override;

    MatrixProviderPtr source;

    static PyTypeObject s_type_;

private:
    explicit Vector4Translation(MatrixProviderPtr source);
    ~Vector4Translation() override;
};

// The distance between the translations of a and b in every component; a
// missing input stands at the origin.
class Vector4Distance final : public Vector4Provider {
public:
    static Vector4Distance* New(MatrixProviderPtr a, MatrixProviderPtr b);
    void output(Vector4& out) const override;

    MatrixProviderPtr a;
    MatrixProviderPtr b;

    static PyTypeObject s_type_;

private:
    Vector4Distance(MatrixProviderPtr a, MatrixProviderPtr b);
    ~Vector4Distance() override;
};

// Component i of the result is the x component of input i; a component
// without an input is not written.
class Vector4Swizzle final : public Vector4Provider {
public:
    static Vector4Swizzle* New();
    void output(Vector4& out) const override;

    Vector4ProviderPtr x;
    Vector4ProviderPtr y;
    Vector4ProviderPtr z;
    Vector4ProviderPtr w;

    static PyTypeObject s_type_;

private:
    Vector4Swizzle();
    ~Vector4Swizzle() override;
};

// fn(a, b); nothing is written unless both inputs are there.
class Vector4Combiner final : public Vector4Provider {
public:
    enum Function : int32_t { FN_MULTIPLY, FN_DIVIDE, FN_ADD, FN_SUBTRACT, FN_DOT, FN_MIN, FN_MAX };
    static const Script::EnumNames& functionNames();

    static Vector4Combiner* New();
    void output(Vector4& out) const override;

    int32_t fn = FN_ADD;
    Vector4ProviderPtr a;
    Vector4ProviderPtr b;

    static PyTypeObject s_type_;

private:
    Vector4Combiner();
    ~Vector4Combiner() override;
};
