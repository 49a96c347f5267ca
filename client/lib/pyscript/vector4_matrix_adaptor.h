#pragma once

// A matrix provider built from two Vector4 providers: a scale, a rotation
// about one axis or an orientation along the source, placed at the
// position.

#include "pyscript/enum_names.h"
#include "pyscript/matrix_provider.h"
#include "pyscript/vector4_provider.h"

class Vector4MatrixAdaptor final : public MatrixProvider {
public:
    enum Style : int32_t {
        STYLE_XYZ_SCALE,
        STYLE_XY_SCALE,
        STYLE_X_ROTATE,
        STYLE_Y_ROTATE,
        STYLE_Z_ROTATE,
        STYLE_LOOKAT,
        STYLE_LOOKAT_SCALEZ,
    };
    static const Script::EnumNames& styleNames();

    static Vector4MatrixAdaptor* New();

    // Nothing is written without a source.
    void matrix(Matrix& out) const override;

    int32_t style = STYLE_XY_SCALE;
    Vector4ProviderPtr source;
    Vector4ProviderPtr position;

    static PyTypeObject s_type_;

private:
    Vector4MatrixAdaptor();
    ~Vector4MatrixAdaptor() override;
};
