#include "quenlo/physics/collision_model.h"

#include <gtest/gtest.h>

#include "blob_writer.h"
#include "cstdmf/tests/scoped_capture.h"

namespace {

using namespace PhysicsTest;
using Logging::testing::ScopedCapture;
using Physics::CollisionModel;

bool load(CollisionModel& model, const std::string& bytes)
{
    return model.load(bytes.data(), bytes.size());
}

TEST(CollisionModelTest, UnitCubeLoadsWithItsMassProperties)
{
    const std::string bytes = blob({unitCube()});
    ASSERT_EQ(bytes.size(), 452u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x12\x20\x02\x24", 4));
    EXPECT_EQ(blob({unitCube()}, false).size(), 428u);

    for (const bool withMaterials : {true, false}) {
        ShapeSpec cube = unitCube();
        cube.faces[3].material = 7;
        CollisionModel model;
        ASSERT_TRUE(load(model, blob({cube}, withMaterials)));
        ASSERT_TRUE(model.isValid());
        ASSERT_EQ(model.shapes().size(), 1u);
        EXPECT_EQ(model.shapes()[0].faces[3].material, withMaterials ? 7u : 0u);
        EXPECT_EQ(model.shapes()[0].tetrahedra.size(), 6u);
        Vector3 centre;
        EXPECT_FLOAT_EQ(model.volume(&centre), 1.f);
        EXPECT_FLOAT_EQ(centre.x, 0.5f);
        EXPECT_FLOAT_EQ(centre.y, 0.5f);
        EXPECT_FLOAT_EQ(centre.z, 0.5f);
        EXPECT_EQ(model.boundingBox().min, Vector3(0, 0, 0));
        EXPECT_EQ(model.boundingBox().max, Vector3(1, 1, 1));
    }
}

TEST(CollisionModelTest, InertiaTensorOfTheCubeAndItsParallelShift)
{
    CollisionModel model;
    ASSERT_TRUE(load(model, blob({unitCube()})));
    const Matrix centred = model.inertiaTensor({1, 1, 1}, {0, 0, 0});
    const Matrix shifted = model.inertiaTensor({1, 1, 1}, {0.5f, 0, 0});
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(centred.m[i][k], i == k ? 1.f / 6 : 0.f, 1e-6f) << i << k;
            const float growth = (i == k && i != 0) ? 0.25f : 0.f;
            EXPECT_NEAR(shifted.m[i][k], centred.m[i][k] + growth, 1e-6f) << i << k;
        }
    }
    // A scale of 2 on every axis: volume x 8, squared lengths x 4.
    const Matrix scaled = model.inertiaTensor({2, 2, 2}, {0, 0, 0});
    EXPECT_NEAR(scaled.m[1][1], 32.f / 6, 1e-5f);
}

TEST(CollisionModelTest, LoadRefusesBadBlobsAndLogsBadShapes)
{
    ScopedCapture capture;
    CollisionModel model;
    EXPECT_FALSE(load(model, std::string("\x12\x20\x02", 3)));
    std::string otherMagic = blob({unitCube()});
    otherMagic[0] = 0x13;
    EXPECT_FALSE(load(model, otherMagic));
    EXPECT_TRUE(capture.records().empty());

    CollisionModel empty;
    ASSERT_TRUE(load(empty, blob({})));
    EXPECT_EQ(empty.boundingBox().min, Vector3(1, 1, 1));
    EXPECT_EQ(empty.boundingBox().max, Vector3(-1, -1, -1));
    EXPECT_FALSE(empty.isValid());

    // One face wound inward: logged, kept, and the model is invalid.
    ShapeSpec inward = unitCube();
    std::swap(inward.faces[1].vertices[1], inward.faces[1].vertices[3]);
    CollisionModel turned;
    EXPECT_TRUE(load(turned, blob({inward})));
    EXPECT_FALSE(turned.isValid());
    const auto notConvex = capture.matching("Shape is not valid convex!\n");
    ASSERT_EQ(notConvex.size(), 1u);
    EXPECT_EQ(notConvex[0].level, Logging::Level::Error);

    // A shape without vertices stops the load even with shapes after it.
    CollisionModel hollow;
    EXPECT_FALSE(load(hollow, blob({ShapeSpec{}, unitCube()})));
    EXPECT_EQ(capture.matching("Object have no vertices").size(), 1u);
    EXPECT_TRUE(hollow.shapes().empty());
}

TEST(CollisionModelTest, EveryTruncatedPrefixIsRefused)
{
    const std::string bytes = blob({unitCube(), unitCube(2)});
    for (size_t n = 0; n < bytes.size(); ++n) {
        // Each prefix is copied to a buffer of its own size, so a read past it
        // is a sanitizer report.
        std::vector<char> prefix(bytes.begin(), bytes.begin() + n);
        CollisionModel model;
        EXPECT_FALSE(model.load(prefix.data(), prefix.size())) << n;
    }
}

TEST(CollisionModelTest, LoadRefusesCountsAndIndicesOutOfRange)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    auto withShapeCount = [](uint32_t count) {
        BlobWriter w;
        w.u32(0x24022012);
        w.u32(count);
        w.shape(unitCube(), true);
        return w.bytes;
    };
    ShapeSpec badVertex = unitCube();
    badVertex.faces[2].vertices[1] = 8;
    ShapeSpec badEdge = unitCube();
    badEdge.faces[2].edges[1] = 12;
    ShapeSpec badEdgeEnd = unitCube();
    badEdgeEnd.edges[3].second = 99;
    ShapeSpec bigFace = unitCube();
    bigFace.faces[0].vertices.assign(257, 0);
    bigFace.faces[0].edges.assign(257, 0);
    ShapeSpec manyVertices = unitCube();
    manyVertices.xyz.resize(1025 * 3, 0.5f);
    BlobWriter hugeVertexCount;
    hugeVertexCount.u32(0x24022012);
    hugeVertexCount.u32(1);
    hugeVertexCount.u32(0xFFFFFFFF);
    const Case cases[] = {
        {"shape count beyond the bytes", withShapeCount(0x40000000)},
        {"two shapes announced, one given", withShapeCount(2)},
        {"vertex index past the count", blob({badVertex})},
        {"edge index past the count", blob({badEdge})},
        {"edge end past the vertex count", blob({badEdgeEnd})},
        {"face of 257 corners", blob({bigFace})},
        {"shape of 1025 vertices", blob({manyVertices})},
        {"vertex count beyond the bytes", hugeVertexCount.bytes},
    };
    for (const Case& c : cases) {
        CollisionModel model;
        EXPECT_FALSE(load(model, c.bytes)) << c.what;
        EXPECT_TRUE(model.shapes().empty()) << c.what;
    }
    // 1024 vertices and 256 corners are still accepted.
    ShapeSpec limits = unitCube();
    limits.xyz.resize(1024 * 3, 0.5f);
    CollisionModel model;
    EXPECT_TRUE(load(model, blob({limits})));
}

TEST(CollisionModelTest, FaceWithoutUsableCornersMakesItsShapeInvalid)
{
    ShapeSpec collinear = unitCube();
    collinear.faces[5].vertices = {4, 5, 4, 5}; // no corner triple spans a plane
    ScopedCapture capture;
    CollisionModel model;
    ASSERT_TRUE(load(model, blob({collinear})));
    EXPECT_FALSE(model.shapes()[0].isValid());
    EXPECT_EQ(capture.matching("Shape is not valid convex!").size(), 1u);
    // It stays invalid when combined into another model.
    const CollisionModel* models[] = {&model};
    const Matrix moved[] = {Matrix::identity()};
    EXPECT_FALSE(CollisionModel::combine(models, moved, 1)->isValid());
}

TEST(CollisionModelTest, CombineMovesShapesAndTheirPlanes)
{
    CollisionModel cube;
    ASSERT_TRUE(load(cube, blob({unitCube()})));
    Matrix moved = Matrix::identity();
    moved.m[3][0] = 10;
    const CollisionModel* models[] = {&cube, &cube};
    const Matrix matrices[] = {moved, Matrix::identity()};
    std::vector<size_t> seen;
    auto combined = CollisionModel::combine(models, matrices, 2, [&](Physics::ConvexShape& shape, size_t j) {
        seen.push_back(j);
        shape.faces[0].material = uint32_t(100 + j);
    });
    EXPECT_EQ(combined->refCount(), 1);
    ASSERT_EQ(combined->shapes().size(), 2u);
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1}));
    const Physics::ConvexShape& first = combined->shapes()[0];
    EXPECT_EQ(first.faces[0].material, 100u);
    EXPECT_EQ(first.boundingBox.min, Vector3(10, 0, 0));
    EXPECT_EQ(first.boundingBox.max, Vector3(11, 1, 1));
    // Face x = 1 now lies at x = 11 and face x = 0 at x = 10 (normal -x).
    EXPECT_FLOAT_EQ(first.planes[1].d, 11.f);
    EXPECT_FLOAT_EQ(first.planes[0].d, -10.f);
    EXPECT_TRUE(combined->isValid());
    EXPECT_EQ(combined->boundingBox().min, Vector3(0, 0, 0));
    EXPECT_EQ(combined->boundingBox().max, Vector3(11, 1, 1));

    // The tensor works for models of any shape count.
    std::vector<const CollisionModel*> many(600, &cube);
    std::vector<Matrix> placements(600, Matrix::identity());
    for (size_t i = 0; i < placements.size(); ++i)
        placements[i].m[3][0] = float(i);
    auto big = CollisionModel::combine(many.data(), placements.data(), many.size());
    EXPECT_FLOAT_EQ(big->volume(), 600.f);
    EXPECT_GT(big->inertiaTensor({1, 1, 1}, {0, 0, 0}).m[1][1], 0.f);
}

} // namespace
