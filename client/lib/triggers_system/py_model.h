#pragma once

// The least script model the triggers need: a local bounding box (or none)
// and a world transform, both set from native code. It stands in for the
// script models of the scene objects, which bring their own.

#include <optional>

#include "pyscript/py_object_plus.h"
#include "triggers_system/player_model.h"

class PyModel final : public PyObjectPlus, public Triggers::PlayerModel {
public:
    PyModel();

    std::optional<BoundingBox> localBoundingBox() const override { return localBox_; }
    Matrix worldTransform() const override { return worldTransform_; }

    void setLocalBoundingBox(std::optional<BoundingBox> box) { localBox_ = box; }
    void setWorldTransform(const Matrix& transform) { worldTransform_ = transform; }

    // Whether the object is a PyModel (or of a subtype).
    static bool check(PyObject* object);

    static PyTypeObject s_type_;

private:
    std::optional<BoundingBox> localBox_;
    Matrix worldTransform_ = Matrix::identity();
};
