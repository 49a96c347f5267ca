#include "pyscript/matrix_combinators.h"

#include "cstdmf/matrix_math.h"
#include "pyscript/py_attribute.h"
#include "pyscript/py_factory.h"

namespace {

PyGetSetDef* productAttributes()
{
    static PyGetSetDef table[] = {
        Script::memberAttribute<&MatrixProduct::a>("a"),
        Script::memberAttribute<&MatrixProduct::b>("b"),
        {},
    };
    return table;
}

PyGetSetDef* inverseAttributes()
{
    static PyGetSetDef table[] = {
        Script::memberAttribute<&MatrixInverse::source>("source"),
        {},
    };
    return table;
}

const PyFactoryMethodLink productLink("Math", "MatrixProduct", &MatrixProduct::s_type_);
const PyFactoryMethodLink inverseLink("Math", "MatrixInverse", &MatrixInverse::s_type_);

} // namespace

PyTypeObject MatrixProduct::s_type_ = [] {
    PyTypeObject type = Script::makeType("MatrixProduct", sizeof(MatrixProduct));
    type.tp_base = &MatrixProvider::s_type_;
    type.tp_getset = productAttributes();
    type.tp_new = &Script::pyNew<&MatrixProduct::New, "MatrixProduct">;
    return type;
}();

MatrixProduct::MatrixProduct() : MatrixProvider(&s_type_, false) {}

MatrixProduct::~MatrixProduct()
{
    b = nullptr;
    a = nullptr;
}

MatrixProduct* MatrixProduct::New()
{
    return new MatrixProduct;
}

void MatrixProduct::matrix(Matrix& out) const
{
    if (a && b) {
        evaluate(*a, out);
        Matrix second;
        evaluate(*b, second);
        out = out * second;
    } else if (a) {
        evaluate(*a, out);
    } else if (b) {
        evaluate(*b, out);
    } else {
        out = Matrix::identity();
    }
}

PyTypeObject MatrixInverse::s_type_ = [] {
    PyTypeObject type = Script::makeType("MatrixInverse", sizeof(MatrixInverse));
    type.tp_base = &MatrixProvider::s_type_;
    type.tp_getset = inverseAttributes();
    type.tp_new = &Script::pyNew<&MatrixInverse::New, "MatrixInverse">;
    return type;
}();

MatrixInverse::MatrixInverse(MatrixProviderPtr source) : MatrixProvider(&s_type_, false), source(std::move(source)) {}

MatrixInverse::~MatrixInverse()
{
    source = nullptr;
}

MatrixInverse* MatrixInverse::New(MatrixProviderPtr source)
{
    return new MatrixInverse(std::move(source));
}

void MatrixInverse::matrix(Matrix& out) const
{
    if (!source) {
        out = Matrix::identity();
        return;
    }
    evaluate(*source, out);
    out.invert(out);
}
