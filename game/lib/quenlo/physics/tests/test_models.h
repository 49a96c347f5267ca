#pragma once

#include <string>

#include "blob_writer.h"
#include "cstdmf/matrix_math.h"
#include "quenlo/physics/collision_model.h"

namespace PhysicsTest {

// A loaded model of the given shapes; fails the test when it does not load.
inline Physics::CollisionModelPtr model(const std::vector<ShapeSpec>& shapes)
{
    Physics::CollisionModelPtr result(new Physics::CollisionModel);
    const std::string bytes = blob(shapes);
    if (!result->load(bytes.data(), bytes.size()))
        return nullptr;
    return result;
}

// The unit cube moved by (x, y, z).
inline ShapeSpec cubeAt(float x, float y, float z, float size = 1.f)
{
    ShapeSpec s = unitCube(size);
    for (size_t i = 0; i < s.xyz.size(); i += 3) {
        s.xyz[i] += x;
        s.xyz[i + 1] += y;
        s.xyz[i + 2] += z;
    }
    return s;
}

inline Matrix translation(float x, float y, float z)
{
    Matrix m = Matrix::identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

} // namespace PhysicsTest
