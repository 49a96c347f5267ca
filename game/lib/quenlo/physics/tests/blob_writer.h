#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Writes collision-model blobs byte by byte from the layout in
// COLLISION_MODEL.md (little-endian, no padding), independently of the
// reader.
namespace PhysicsTest {

struct ShapeSpec {
    std::vector<float> xyz; // three per vertex
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    struct FaceSpec {
        std::vector<uint32_t> vertices;
        std::vector<uint32_t> edges;
        uint32_t material = 0;
    };
    std::vector<FaceSpec> faces;
};

class BlobWriter {
public:
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void shape(const ShapeSpec& s, bool withMaterials)
    {
        u32(uint32_t(s.xyz.size() / 3));
        for (float f : s.xyz)
            f32(f);
        u32(uint32_t(s.edges.size()));
        for (auto [a, b] : s.edges) {
            u32(a);
            u32(b);
        }
        u32(uint32_t(s.faces.size()));
        for (const auto& face : s.faces) {
            u32(uint32_t(face.vertices.size()));
            for (uint32_t v : face.vertices)
                u32(v);
            for (uint32_t e : face.edges)
                u32(e);
            if (withMaterials)
                u32(face.material);
        }
    }

    std::string bytes;
};

// Vertex i of the unit cube is (i & 1, (i >> 1) & 1, (i >> 2) & 1).
inline ShapeSpec unitCube(float size = 1.f)
{
    ShapeSpec s;
    for (int i = 0; i < 8; ++i) {
        s.xyz.push_back(float(i & 1) * size);
        s.xyz.push_back(float((i >> 1) & 1) * size);
        s.xyz.push_back(float((i >> 2) & 1) * size);
    }
    // Edges along x (0..3), y (4..7), z (8..11).
    s.edges = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // Faces wound outward: (b - a) x (c - a) points out.
    s.faces = {
        {{0, 4, 6, 2}, {8, 6, 10, 4}, 0},  // x = 0
        {{1, 3, 7, 5}, {5, 11, 7, 9}, 0},  // x = 1
        {{0, 1, 5, 4}, {0, 9, 2, 8}, 0},   // y = 0
        {{2, 6, 7, 3}, {10, 3, 11, 1}, 0}, // y = 1
        {{0, 2, 3, 1}, {4, 1, 5, 0}, 0},   // z = 0
        {{4, 5, 7, 6}, {2, 7, 3, 6}, 0},   // z = 1
    };
    return s;
}

inline std::string blob(const std::vector<ShapeSpec>& shapes, bool withMaterials = true)
{
    BlobWriter w;
    w.u32(withMaterials ? 0x24022012 : 0x26092011);
    w.u32(uint32_t(shapes.size()));
    for (const ShapeSpec& s : shapes)
        w.shape(s, withMaterials);
    return w.bytes;
}

} // namespace PhysicsTest
