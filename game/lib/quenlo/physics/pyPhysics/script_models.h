#pragma once

// What the game script code reads of a script model (a `PyModel` of the
// scene): whether an object is one, the world transform of its scene node,
// the bounds of its loaded model and its `height` attribute. The scene's
// model type implements this and installs it once at start-up; until one is
// installed no object counts as a model.

#include <Python.h>

#include <optional>

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"

namespace Quenlo {

class ScriptModels {
public:
    virtual ~ScriptModels() = default;

    virtual bool isModel(PyObject* object) const = 0;
    // The following take an object for which isModel holds.
    virtual Matrix worldTransform(PyObject* model) const = 0;
    // None when the model has no loaded model with bounds.
    virtual std::optional<BoundingBox> localBounds(PyObject* model) const = 0;
    virtual float height(PyObject* model) const = 0;
};

// The installed implementation, or null; the caller keeps it alive while
// it is installed.
const ScriptModels* scriptModels();
void setScriptModels(const ScriptModels* models);

} // namespace Quenlo
