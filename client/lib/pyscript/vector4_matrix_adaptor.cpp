#include "pyscript/vector4_matrix_adaptor.h"

#include <cmath>

#include "cstdmf/vector_math.h"
#include "pyscript/py_attribute.h"
#include "pyscript/py_factory.h"

namespace {

PyObject* getStyle(PyObject* self, void*)
{
    const auto* adaptor = static_cast<Vector4MatrixAdaptor*>(static_cast<PyObjectPlus*>(self));
    return Vector4MatrixAdaptor::styleNames().getData(adaptor->style);
}

int setStyle(PyObject* self, PyObject* value, void*)
{
    auto* adaptor = static_cast<Vector4MatrixAdaptor*>(static_cast<PyObjectPlus*>(self));
    return Vector4MatrixAdaptor::styleNames().setData(value, adaptor->style, "style");
}

PyGetSetDef attributes[] = {
    Script::memberAttribute<&Vector4MatrixAdaptor::source>("source"),
    Script::memberAttribute<&Vector4MatrixAdaptor::position>("position"),
    {const_cast<char*>("style"), &getStyle, &setStyle, nullptr, nullptr},
    {},
};

const PyFactoryMethodLink adaptorLink("Math", "Vector4MatrixAdaptor", &Vector4MatrixAdaptor::s_type_);

// The object's frame with its z axis along `direction`, placed at `eye`:
// the inverse of the left-handed look-to view matrix. A view without an
// inverse is kept as it is.
Matrix lookAlong(const Vector3& eye, const Vector3& direction, bool upwards)
{
    const Vector3 up = upwards ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const Vector3 f = normalise(direction);
    const Vector3 r = normalise(cross(up, f));
    const Vector3 u = cross(f, r);
    Matrix m{
        {{r.x, u.x, f.x, 0}, {r.y, u.y, f.y, 0}, {r.z, u.z, f.z, 0}, {-dot(r, eye), -dot(u, eye), -dot(f, eye), 1}}};
    m.invert(m);
    return m;
}

} // namespace

PyTypeObject Vector4MatrixAdaptor::s_type_ = [] {
    PyTypeObject type = Script::makeType("Vector4MatrixAdaptor", sizeof(Vector4MatrixAdaptor));
    type.tp_base = &MatrixProvider::s_type_;
    type.tp_getset = attributes;
    type.tp_new = &Script::pyNew<&Vector4MatrixAdaptor::New, "Vector4MatrixAdaptor">;
    return type;
}();

const Script::EnumNames& Vector4MatrixAdaptor::styleNames()
{
    static const Script::EnumNames names{"XYZ_SCALE", "XY_SCALE", "X_ROTATE",     "Y_ROTATE",
                                         "Z_ROTATE",  "LOOKAT",   "LOOKAT_SCALEZ"};
    return names;
}

Vector4MatrixAdaptor::Vector4MatrixAdaptor() : MatrixProvider(&s_type_, false) {}

Vector4MatrixAdaptor::~Vector4MatrixAdaptor()
{
    position = nullptr;
    source = nullptr;
}

Vector4MatrixAdaptor* Vector4MatrixAdaptor::New()
{
    return new Vector4MatrixAdaptor;
}

void Vector4MatrixAdaptor::matrix(Matrix& out) const
{
    if (!source) {
        return;
    }
    Vector4 s;
    Vector4Provider::evaluate(*source, s);
    Vector4 p;
    if (position) {
        Vector4Provider::evaluate(*position, p);
    }
    const Vector4 placed{p.x, p.y, p.z, 1.f};
    switch (style) {
    case STYLE_XYZ_SCALE:
        out = {{{s.x, 0, 0, 0}, {0, s.y, 0, 0}, {0, 0, s.z, 0}, {p.x, p.y, p.z, 1}}};
        break;
    case STYLE_XY_SCALE:
        out = {{{s.x, 0, 0, 0}, {0, s.y, 0, 0}, {0, 0, 1, 0}, {p.x, p.y, p.z, 1}}};
        break;
    case STYLE_X_ROTATE:
        out.setRotateX(s.x);
        out.setRow(3, placed);
        break;
    case STYLE_Y_ROTATE:
        out.setRotateY(s.y);
        out.setRow(3, placed);
        break;
    case STYLE_Z_ROTATE:
        out.setRotateZ(s.z);
        out.setRow(3, placed);
        break;
    case STYLE_LOOKAT: {
        const Vector3 eye{p.x, p.y, p.z};
        out = lookAlong(eye, (eye + Vector3(s.x, s.y, s.z)) - eye, s.y > 0.95f);
        break;
    }
    case STYLE_LOOKAT_SCALEZ: {
        out = lookAlong({}, {s.x, s.y, s.z}, s.y > 0.95f);
        const float scale = std::sqrt(dot(s, s));
        out.setRow(2, out.row(2) * scale);
        out.setRow(3, placed);
        break;
    }
    default:
        break;
    }
}
