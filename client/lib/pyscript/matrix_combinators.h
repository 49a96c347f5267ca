#pragma once

// The matrix combinators of the Math module: MatrixProduct (a then b) and
// MatrixInverse. Both compute from their inputs at the moment they are
// asked; a missing input is no error.

#include "pyscript/matrix_provider.h"

class MatrixProduct final : public MatrixProvider {
public:
    static MatrixProduct* New();

    // a x b; only the input that is there when the other is missing; the
    // identity when both are.
    void matrix(Matrix& out) const override;

    MatrixProviderPtr a;
    MatrixProviderPtr b;

    static PyTypeObject s_type_;

private:
    MatrixProduct();
    ~MatrixProduct() override;
};

class MatrixInverse final : public MatrixProvider {
public:
    static MatrixInverse* New(MatrixProviderPtr source);

    // The inverse of the source's matrix; the source's matrix itself when it
    // has no inverse; the identity without a source.
    void matrix(Matrix& out) const override;

    MatrixProviderPtr source;

    static PyTypeObject s_type_;

private:
    explicit MatrixInverse(MatrixProviderPtr source);
    ~MatrixInverse() override;
};
