#pragma once

// The Quenlo factories of physics objects: ships and plain bodies in the
// physics manager, and hit locations and collision models as PyHitLocation
// objects, each built from a description: a sequence of at most 64 entries
// (model, matrix provider) or, for hit locations, (model, matrix provider,
// armour id).

#include <Python.h>

#include "pyscript/py_wrapper.h"
#include "quenlo/physics/collision_model.h"

namespace Physics::pyPhysics {

inline constexpr size_t kMaxDescriptionEntries = 64;

// Builds the collision model of a description: the named collision model
// ("hit_locations" in the armour form, "default" otherwise) of each entry's
// model, moved by the entry's matrix; in the armour form each entry's armour
// id goes into the face id words of its shapes. Entries without that model
// are skipped; none left gives an empty result. A single plain entry at the
// identity shares the model. False with TypeError for a bad description.
bool createCollisionModel(PyObject* description, bool armour, CollisionModelPtr& out);

// The face id word of an armour face: armour bits 0-7 into bits 8-15,
// armour bits 8-15 into bits 24-31, the rest of the word kept.
constexpr uint32_t armourFaceWord(uint32_t word, uint32_t armour)
{
    return (word & 0x00FF00FFu) | ((armour & 0xFFu) << 8) | (((armour >> 8) & 0xFFu) << 24);
}

} // namespace Physics::pyPhysics
