#include "quenlo/physics/collision_model.h"

#include <cmath>
#include <cstring>

#include "cstdmf/log.h"
#include "quenlo/physics/internal/vector_ops.h"

namespace Physics {

using namespace internal;

namespace {

// Reads little-endian words and floats from a blob, never past its end.
class BlobReader {
public:
    BlobReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - offset_; }
    bool canHold(uint64_t count, uint64_t bytesEach) const { return count <= remaining() / bytesEach; }
    bool word(uint32_t& out)
    {
        if (remaining() < 4)
            return false;
        out = uint32_t(data_[offset_]) | uint32_t(data_[offset_ + 1]) << 8 | uint32_t(data_[offset_ + 2]) << 16 |
              uint32_t(data_[offset_ + 3]) << 24;
        offset_ += 4;
        return true;
    }
    bool real(float& out)
    {
        uint32_t bits;
        if (!word(bits))
            return false;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }

private:
    const unsigned char* data_;
    size_t size_;
    size_t offset_ = 0;
};

// A plane that no vertex lies behind, for faces without a usable corner
// triple: such a shape then fails isValid.
constexpr Plane kDegeneratePlane{{0, 0, 0}, -1.f};

// Reads one shape; false when the blob is malformed.
enum class ShapeRead { Ok, Malformed, NoVertices };

ShapeRead readShape(BlobReader& in, bool withMaterials, ConvexShape& shape)
{
    uint32_t vertexCount;
    if (!in.word(vertexCount) || vertexCount > kMaxShapeVertices || !in.canHold(vertexCount, 12))
        return ShapeRead::Malformed;
    shape.vertices.resize(vertexCount);
    for (Vector3& v : shape.vertices)
        if (!in.real(v.x) || !in.real(v.y) || !in.real(v.z))
            return ShapeRead::Malformed;

    bool indicesInRange = true;
    uint32_t edgeCount;
    if (!in.word(edgeCount) || !in.canHold(edgeCount, 8))
        return ShapeRead::Malformed;
    shape.edges.resize(edgeCount);
    for (Edge& e : shape.edges) {
        if (!in.word(e.v0) || !in.word(e.v1))
            return ShapeRead::Malformed;
        indicesInRange = indicesInRange && e.v0 < vertexCount && e.v1 < vertexCount;
    }

    uint32_t faceCount;
    // Each face holds at least its index count (and a material word).
    if (!in.word(faceCount) || !in.canHold(faceCount, withMaterials ? 8 : 4))
        return ShapeRead::Malformed;
    shape.faces.reserve(faceCount);
    shape.planes.reserve(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f) {
        uint32_t n;
        if (!in.word(n) || n > kMaxFaceCorners || !in.canHold(n, 8))
            return ShapeRead::Malformed;
        Face face;
        face.vertexIndices.resize(n);
        face.edgeIndices.resize(n);
        bool faceInRange = true;
        for (uint32_t& index : face.vertexIndices) {
            if (!in.word(index))
                return ShapeRead::Malformed;
            faceInRange = faceInRange && index < vertexCount;
        }
        for (uint32_t& index : face.edgeIndices) {
            if (!in.word(index))
                return ShapeRead::Malformed;
            faceInRange = faceInRange && index < edgeCount;
        }
        if (withMaterials && !in.word(face.material))
            return ShapeRead::Malformed;
        Plane plane = kDegeneratePlane;
        if (faceInRange)
            shape.computeFacePlane(face, plane);
        indicesInRange = indicesInRange && faceInRange;
        shape.faces.push_back(std::move(face));
        shape.planes.push_back(plane);
    }
    if (vertexCount == 0)
        return ShapeRead::NoVertices;
    return indicesInRange ? ShapeRead::Ok : ShapeRead::Malformed;
}

// 3x3 helpers over the upper-left block of a Matrix.
Matrix outer(const Vector3& a, const Vector3& b, float s)
{
    Matrix r;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            r.m[i][k] = a[i] * b[k] * s;
    return r;
}

void addInto(Matrix& into, const Matrix& m)
{
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            into.m[i][k] += m.m[i][k];
}

} // namespace

void growBox(BoundingBox& box, const Vector3& p)
{
    if (box.min.x > box.max.x || !(box.max.y >= box.min.y) || !(box.max.z >= box.min.z)) {
        box.min = p;
        box.max = p;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (p[k] < box.min[k])
            box.min[k] = p[k];
        if (p[k] > box.max[k])
            box.max[k] = p[k];
    }
}

bool ConvexShape::computeFacePlane(const Face& face, Plane& plane) const
{
    const size_t n = face.vertexIndices.size();
    for (size_t k = 0; k < n; ++k) {
        const Vector3& a = vertices[face.vertexIndices[k]];
        const Vector3& b = vertices[face.vertexIndices[(k + 1) % n]];
        const Vector3& c = vertices[face.vertexIndices[(k + 2) % n]];
        const Vector3 normal = cross(b - a, c - a);
        if (length(normal) >= kFloatEpsilon) {
            plane.normal = normalise(normal);
            plane.d = dot(plane.normal, vertices[face.vertexIndices[0]]);
            return true;
        }
    }
    return false;
}

bool ConvexShape::isValid() const
{
    if (vertices.size() <= 3 || faces.size() <= 3)
        return false;
    for (size_t i = 0; i < faces.size(); ++i) {
        const Face& face = faces[i];
        const Plane& plane = planes[i];
        const size_t n = face.vertexIndices.size();
        if (n < 3)
            return false;
        const Vector3& p0 = vertices[face.vertexIndices[0]];
        for (size_t j = 3; j < n; ++j) {
            const Vector3& pa = vertices[face.vertexIndices[j - 1]];
            const Vector3& pb = vertices[face.vertexIndices[j]];
            Vector3 t = cross(pa - p0, pb - pa);
            const float len = length(t);
            if (len >= 1e-8f)
                t = divide(t, len);
            if (length(t - plane.normal) > 0.01f)
                return false;
        }
        float largest = -kFloatMax;
        float smallest = kFloatMax;
        for (const Vector3& v : vertices) {
            const float h = dot(plane.normal, v);
            largest = h > largest ? h : largest;
            smallest = h < smallest ? h : smallest;
        }
        const float tolerance = 0.01f * (largest - smallest);
        for (const Vector3& v : vertices)
            if (dot(plane.normal, v) - tolerance > plane.d)
                return false;
    }
    return true;
}

float ConvexShape::volume(Vector3* centroid) const
{
    float total = 0.f;
    Vector3 weighted;
    for (const Tetrahedron& t : tetrahedra) {
        const Vector3& p0 = vertices[t.v[0]];
        const Vector3& p1 = vertices[t.v[1]];
        const Vector3& p2 = vertices[t.v[2]];
        const Vector3& p3 = vertices[t.v[3]];
        const float v = std::fabs(dot(cross(p3 - p0, p2 - p0), p1 - p0)) * 0.16666667f;
        total += v;
        if (centroid)
            weighted = weighted + (p0 + p1 + p2 + p3) * (v * 0.25f);
    }
    if (centroid)
        *centroid = total > kSmallestNormal ? divide(weighted, total) : Vector3();
    return total;
}

Matrix ConvexShape::covariance(const Vector3& r) const
{
    static constexpr float kDiagonal = 0.0166666675f;
    static constexpr float kOff = 0.00833333377f;
    Matrix result;
    for (const Face& face : faces) {
        const size_t n = face.vertexIndices.size();
        if (n < 3)
            continue;
        const Vector3 c0 = vertices[face.vertexIndices[0]] - r;
        for (size_t j = 2; j < n; ++j) {
            const Vector3 cols[3] = {c0, vertices[face.vertexIndices[j - 1]] - r, vertices[face.vertexIndices[j]] - r};
            const float det = dot(cols[0], cross(cols[1], cols[2]));
            // A x C0 x A^T with A's columns cols: element (i, k) is
            // sum over a, b of cols[a][i] * C0[a][b] * cols[b][k].
            for (int i = 0; i < 3; ++i) {
                for (int k = 0; k < 3; ++k) {
                    float sum = 0.f;
                    for (int a = 0; a < 3; ++a)
                        for (int b = 0; b < 3; ++b)
                            sum += cols[a][i] * (a == b ? kDiagonal : kOff) * cols[b][k];
                    result.m[i][k] += det * sum;
                }
            }
        }
    }
    return result;
}

void ConvexShape::copyTransformed(ConvexShape& destination, const Matrix& m) const
{
    if (&destination != this) {
        destination.edges = edges;
        destination.faces = faces;
        destination.planes = planes;
        destination.tetrahedra = tetrahedra;
        destination.boundingBox = boundingBox;
    }
    destination.vertices.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        destination.vertices[i] = applyPoint(m, vertices[i]);
    for (size_t i = 0; i < destination.planes.size() && i < destination.faces.size(); ++i) {
        Plane& plane = destination.planes[i];
        // A degenerate face keeps the plane that makes its shape invalid.
        if (plane.normal == Vector3())
            continue;
        plane.normal = normalise(applyVector(m, plane.normal));
        const Face& face = destination.faces[i];
        if (!face.vertexIndices.empty())
            plane.d = dot(plane.normal, destination.vertices[face.vertexIndices[0]]);
    }
}

void ConvexShape::updateBoundingBox()
{
    boundingBox = kMarkerBox;
    for (const Vector3& v : vertices)
        growBox(boundingBox, v);
}

void ConvexShape::buildTetrahedra()
{
    tetrahedra.clear();
    for (const Face& face : faces) {
        bool touchesZero = false;
        for (const uint32_t index : face.vertexIndices)
            touchesZero = touchesZero || index == 0;
        if (touchesZero)
            continue;
        for (size_t j = 2; j < face.vertexIndices.size(); ++j)
            tetrahedra.push_back({{0, face.vertexIndices[0], face.vertexIndices[j - 1], face.vertexIndices[j]}});
    }
}

bool CollisionModel::load(const void* data, size_t size)
{
    if (!loadShapes(static_cast<const unsigned char*>(data), size)) {
        shapes_.clear();
        return false;
    }
    buildDerivedData();
    return true;
}

bool CollisionModel::loadShapes(const unsigned char* data, size_t size)
{
    BlobReader in(data, size);
    uint32_t magic;
    if (!in.word(magic) || (magic != kCollisionModelMagic && magic != kCollisionModelMagicNoMaterials))
        return false;
    const bool withMaterials = magic == kCollisionModelMagic;
    uint32_t shapeCount;
    // Every shape holds at least its three counts.
    if (!in.word(shapeCount) || !in.canHold(shapeCount, 12))
        return false;
    shapes_.resize(shapeCount);
    for (ConvexShape& shape : shapes_) {
        switch (readShape(in, withMaterials, shape)) {
        case ShapeRead::Malformed:
            return false;
        case ShapeRead::NoVertices:
            OV_LOG_TEXT(Logging::Level::Error, "Other", "Object have no vertices");
            return false;
        case ShapeRead::Ok:
            break;
        }
        if (!shape.isValid())
            OV_LOG_TEXT(Logging::Level::Error, "Other", "Shape is not valid convex!\n");
    }
    return true;
}

void CollisionModel::buildDerivedData()
{
    boundingBox_ = kMarkerBox;
    for (ConvexShape& shape : shapes_) {
        shape.buildTetrahedra();
        shape.updateBoundingBox();
        for (const Vector3& v : shape.vertices)
            growBox(boundingBox_, v);
    }
}

SmartPointer<CollisionModel> CollisionModel::combine(const CollisionModel* const* models, const Matrix* matrices,
                                                     size_t count, const ShapeCallback& callback)
{
    SmartPointer<CollisionModel> result(new CollisionModel);
    size_t total = 0;
    for (size_t j = 0; j < count; ++j)
        total += models[j]->shapes_.size();
    result->shapes_.resize(total);
    size_t next = 0;
    for (size_t j = 0; j < count; ++j) {
        for (const ConvexShape& shape : models[j]->shapes_) {
            ConvexShape& copy = result->shapes_[next++];
            shape.copyTransformed(copy, matrices[j]);
            if (callback)
                callback(copy, j);
        }
    }
    result->buildDerivedData();
    return result;
}

bool CollisionModel::isValid() const
{
    for (const ConvexShape& shape : shapes_)
        if (!shape.isValid())
            return false;
    return boundingBox_.max.x >= boundingBox_.min.x && boundingBox_.max.y >= boundingBox_.min.y &&
           boundingBox_.max.z >= boundingBox_.min.z;
}

float CollisionModel::volume(Vector3* centre) const
{
    float total = 0.f;
    Vector3 weighted;
    for (const ConvexShape& shape : shapes_) {
        Vector3 centroid;
        const float v = shape.volume(centre ? &centroid : nullptr);
        total += v;
        if (centre)
            weighted = weighted + centroid * v;
    }
    if (centre)
        *centre = total > kSmallestNormal ? divide(weighted, total) : Vector3();
    return total;
}

Matrix CollisionModel::inertiaTensor(const Vector3& scale, const Vector3& offset) const
{
    struct ShapeMass {
        float volume;
        Vector3 centroid;
        Matrix covariance;
    };
    // Sized to the model, so combined models of any shape count fit.
    std::vector<ShapeMass> masses(shapes_.size());
    float totalVolume = 0.f;
    Vector3 weighted;
    for (size_t i = 0; i < shapes_.size(); ++i) {
        ShapeMass& mass = masses[i];
        mass.volume = shapes_[i].volume(&mass.centroid);
        mass.covariance = shapes_[i].covariance(mass.centroid);
        totalVolume += mass.volume;
        weighted = weighted + mass.centroid * mass.volume;
    }
    const Vector3 reference = divide(weighted, totalVolume) + offset;
    Matrix total;
    for (const ShapeMass& mass : masses) {
        addInto(total, mass.covariance);
        const Vector3 d = mass.centroid - reference;
        addInto(total, outer(d, d, mass.volume));
    }
    const float scaleVolume = scale.x * scale.y * scale.z;
    Matrix scaled;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            scaled.m[i][k] = scaleVolume * (scale[i] * total.m[i][k] * scale[k]);
    const float trace = scaled.m[0][0] + scaled.m[1][1] + scaled.m[2][2];
    Matrix inertia;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            inertia.m[i][k] = (i == k ? trace : 0.f) - scaled.m[i][k];
    return inertia;
}

} // namespace Physics
