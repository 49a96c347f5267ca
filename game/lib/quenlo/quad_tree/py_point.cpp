#include "quenlo/quad_tree/py_point.h"

#include "cstdmf/vector2.h"
#include "pyscript/py_vector.h"

namespace quadtree {

PyObject* pointToVector2(float x, float z)
{
    return new PyVectorCopy<Vector2>(Vector2{x, z}, false);
}

} // namespace quadtree
