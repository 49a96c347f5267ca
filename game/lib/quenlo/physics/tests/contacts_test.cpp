#include "quenlo/physics/contacts.h"

#include <gtest/gtest.h>

#include <vector>

#include "grid_height_map.h"
#include "quenlo/physics/world_convex_shape.h"
#include "test_models.h"

namespace {

using namespace PhysicsTest;
using Physics::CollisionContact;
using Physics::WorldConvexShape;

class ContactsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cube_ = model({unitCube()});
        ASSERT_TRUE(cube_);
        a_.init(cube_->shapes()[0]);
        b_.init(cube_->shapes()[0]);
    }

    Physics::CollisionModelPtr cube_;
    WorldConvexShape a_;
    WorldConvexShape b_;
};

TEST_F(ContactsTest, FaceOnFaceGivesCornersThenEdges)
{
    a_.setTransform(translation(0, 0.9f, 0));
    CollisionContact contacts[32];
    const uint32_t count = Physics::collide(a_, b_, contacts, 32);
    ASSERT_GT(count, 8u);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(contacts[i].normal, Vector3(0, 1, 0)) << i;
        EXPECT_NEAR(contacts[i].depth, 0.1f, 1e-6f) << i;
        EXPECT_EQ(contacts[i].shapeA, &a_);
        EXPECT_EQ(contacts[i].shapeB, &b_);
    }
    // B's top corners (moved onto A's bottom), then A's bottom corners.
    const Vector3 bTop[4] = {{0, 0.9f, 0}, {0, 0.9f, 1}, {1, 0.9f, 1}, {1, 0.9f, 0}};
    const Vector3 aBottom[4] = {{0, 0.9f, 0}, {1, 0.9f, 0}, {1, 0.9f, 1}, {0, 0.9f, 1}};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(contacts[i].point[k], bTop[i][k], 1e-6f) << i;
            EXPECT_NEAR(contacts[4 + i].point[k], aBottom[i][k], 1e-6f) << i;
        }
        EXPECT_EQ(contacts[i].kind, CollisionContact::PointFace);
    }
    for (uint32_t i = 8; i < count; ++i)
        EXPECT_EQ(contacts[i].kind, CollisionContact::EdgeEdge) << i;

    // Capacity 1 keeps B's first inside corner.
    CollisionContact one[1];
    ASSERT_EQ(Physics::collide(a_, b_, one, 1), 1u);
    EXPECT_NEAR(one[0].point.y, 0.9f, 1e-6f);
    EXPECT_NEAR(one[0].point.x, 0, 1e-6f);
    EXPECT_NEAR(one[0].point.z, 0, 1e-6f);

    // Apart along y, or no room at all.
    a_.setTransform(translation(0, 1.1f, 0));
    EXPECT_EQ(Physics::collide(a_, b_, contacts, 32), 0u);
    a_.setTransform(translation(0, 0.9f, 0));
    EXPECT_EQ(Physics::collide(a_, b_, contacts, 0), 0u);
}

TEST_F(ContactsTest, VertexAgainstFaceAndAgainstVertex)
{
    // A stands on one corner (turned so that its lowest vertex points down)
    // and that corner pokes into B's top face.
    Matrix turn;
    turn.setRotateX(float(M_PI) / 4);
    Matrix tilt;
    tilt.setRotateZ(0.6154797f); // atan(1 / sqrt 2): the cube diagonal upright
    const Matrix corner = translation(-0.5f, -0.5f, -0.5f) * turn * tilt;
    Matrix placed = corner;
    placed.m[3][1] += 1.f + 0.866f - 0.05f;
    placed.m[3][0] += 0.5f;
    placed.m[3][2] += 0.5f;
    a_.setTransform(placed);
    CollisionContact contacts[8];
    const uint32_t count = Physics::collide(a_, b_, contacts, 8);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(contacts[0].shapeA, &a_);
    EXPECT_EQ(contacts[0].shapeB, &b_);
    EXPECT_NEAR(contacts[0].normal.y, 1, 1e-4f);
    EXPECT_NEAR(contacts[0].point.y, 0.95f, 1e-3f);

    // generateContacts reads the world data that collide refreshed.
    // The same corner along +y against B's upward corner, or against B's
    // upward edge: no contact for those feature pairs.
    Physics::CollisionModelPtr second = model({unitCube()});
    WorldConvexShape c;
    c.init(second->shapes()[0]);
    c.setTransform(corner); // a corner up
    c.updateCache(WorldConvexShape::Vertices | WorldConvexShape::Planes);
    EXPECT_EQ(Physics::generateContacts(a_, c, {0, 1, 0}, 0.05f, contacts, 8), 0u);
    Matrix edgeUp = translation(-0.5f, -0.5f, -0.5f) * turn; // an edge up along z
    c.setTransform(edgeUp);
    c.updateCache(WorldConvexShape::Vertices | WorldConvexShape::Planes);
    EXPECT_EQ(Physics::generateContacts(a_, c, {0, 1, 0}, 0.05f, contacts, 8), 0u);
}

TEST_F(ContactsTest, FaceAgainstVertexSwapsTheShapes)
{
    // B stands on a corner above A's top face... seen from A: B's lowest
    // corner touches A's face, so the contact belongs to B with normal -n.
    Matrix turn;
    turn.setRotateX(float(M_PI) / 4);
    Matrix tilt;
    tilt.setRotateZ(0.6154797f);
    Matrix placed = translation(-0.5f, -0.5f, -0.5f) * turn * tilt;
    placed.m[3][0] += 0.5f;
    placed.m[3][1] += 1.f + 0.866f - 0.05f;
    placed.m[3][2] += 0.5f;
    b_.setTransform(placed); // B above A
    CollisionContact contacts[4];
    ASSERT_EQ(Physics::collide(a_, b_, contacts, 4), 1u);
    EXPECT_EQ(contacts[0].shapeA, &b_);
    EXPECT_EQ(contacts[0].shapeB, &a_);
    EXPECT_NEAR(contacts[0].normal.y, 1, 1e-4f);
}

TEST_F(ContactsTest, TerrainContactsOfVerticesAndNodes)
{
    // The cube's bottom exactly at ground height: depth 0 at each corner.
    GridHeightMap ground(8, 8, 1.f, flat(0));
    a_.setTransform(translation(2, 0, 2));
    CollisionContact contacts[64];
    const uint32_t count = Physics::collideTerrain(a_, ground, {0, 0, 0}, contacts, 64);
    ASSERT_GE(count, 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(contacts[i].depth, 0.f);
        EXPECT_EQ(contacts[i].normal, Vector3(0, 1, 0));
        EXPECT_EQ(contacts[i].shapeB, nullptr);
        EXPECT_EQ(contacts[i].point.y, 0.f);
    }
    EXPECT_EQ(ground.outsideReads, 0);

    // Sunk 0.25 into a raised map with its origin moved: vertices below the
    // ground and nodes inside the cube both give contacts of depth 0.25.
    GridHeightMap raised(8, 8, 1.f, flat(1));
    a_.setTransform(translation(12.5f, 0.75f, 2.5f));
    const uint32_t sunk = Physics::collideTerrain(a_, raised, {10, 0, 0}, contacts, 64);
    ASSERT_GT(sunk, 4u);
    for (uint32_t i = 0; i < sunk; ++i)
        EXPECT_NEAR(contacts[i].depth, 0.25f, 1e-6f) << i;
    EXPECT_NEAR(contacts[0].point.x, 12.5f, 1e-6f); // the origin was added back

    // Above every node: nothing.
    a_.setTransform(translation(2, 0.5f, 2));
    EXPECT_EQ(Physics::collideTerrain(a_, ground, {0, 0, 0}, contacts, 64), 0u);
}

TEST_F(ContactsTest, TerrainScanStaysInsideTheMap)
{
    // A cube over the map's corner nodes: the scan around its range must not
    // ask for node -1 or node count.
    GridHeightMap ground(4, 4, 1.f, flat(0.5f));
    CollisionContact contacts[64];
    for (const Vector3 at : {Vector3(0, 0, 0), Vector3(3.2f, 0, 3.2f), Vector3(-0.5f, 0, -0.5f), Vector3(3, -2, 0)}) {
        a_.setTransform(translation(at.x, at.y, at.z));
        Physics::collideTerrain(a_, ground, {0, 0, 0}, contacts, 64);
    }
    EXPECT_EQ(ground.outsideReads, 0);
}

TEST_F(ContactsTest, NodeOutsideAFacePlaneGivesNoContact)
{
    a_.updateCache(WorldConvexShape::Vertices | WorldConvexShape::Planes);
    CollisionContact contact;
    EXPECT_EQ(Physics::terrainNodeContact(a_, {0.5f, 1.5f, 0.5f}, {0, 1, 0}, &contact, 1), 0u);
    ASSERT_EQ(Physics::terrainNodeContact(a_, {0.5f, 0.2f, 0.5f}, {0, 1, 0}, &contact, 1), 1u);
    EXPECT_NEAR(contact.depth, 0.2f, 1e-6f);
    EXPECT_EQ(contact.normal, Vector3(0, 1, 0));
    EXPECT_NEAR(contact.point.y, 0.f, 1e-6f);
}

} // namespace

namespace {

TEST(ContactsDegenerateTest, DegenerateFaceGivesNoAxis)
{
    // A cube whose top face has no usable corner triple still meets the other
    // cube along a real axis.
    ShapeSpec flawed = unitCube();
    flawed.faces[5].vertices = {4, 5, 4, 5};
    auto broken = model({flawed});
    auto cube = model({unitCube()});
    ASSERT_TRUE(broken && cube);
    WorldConvexShape a, b;
    a.init(broken->shapes()[0]);
    b.init(cube->shapes()[0]);
    a.setTransform(translation(0, 0.9f, 0));
    CollisionContact contacts[8];
    ASSERT_GT(Physics::collide(a, b, contacts, 8), 0u);
    EXPECT_EQ(contacts[0].normal, Vector3(0, 1, 0));
    EXPECT_NEAR(contacts[0].depth, 0.1f, 1e-6f);
}

} // namespace
