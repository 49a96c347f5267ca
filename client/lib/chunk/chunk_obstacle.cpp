#include "chunk/chunk_obstacle.h"

#include "chunk/chunk_item.h"
#include "cstdmf/matrix_math.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kParallel = 1.1920929e-7f;
}

bool clipSegmentToBox(const BoundingBox& box, Vector3& start, Vector3& end, float margin)
{
    float low = 0.f;
    float high = 1.f;
    for (int k = 0; k < 3; ++k) {
        const float lo = box.min[k] - margin;
        const float hi = box.max[k] + margin;
        const float d = end[k] - start[k];
        if (std::fabs(d) < kParallel) {
            // Inclusive below, exclusive above, so that a segment lying on a
            // face shared by two boxes belongs to one of them only.
            if (start[k] < lo || start[k] >= hi)
                return false;
            continue;
        }
        float t0 = (lo - start[k]) / d;
        float t1 = (hi - start[k]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
    }
    if (low >= high)
        return false;
    const Vector3 s = start;
    for (int k = 0; k < 3; ++k) {
        const float d = end[k] - s[k];
        start[k] = s[k] + low * d;
        end[k] = s[k] + high * d;
    }
    return true;
}

ChunkObstacle::ChunkObstacle(const Matrix& transform, const BoundingBox* localBox, ChunkItem* item)
    : localBox_(localBox), item_(item), transform_(transform)
{
    if (!invert(transform, inverseTransform_))
        inverseTransform_ = Matrix::identity();
}

ChunkObstacle::~ChunkObstacle() = default;

bool ChunkObstacle::clipToBox(Vector3& start, Vector3& end, float margin) const
{
    return clipSegmentToBox(*localBox_, start, end, margin);
}
