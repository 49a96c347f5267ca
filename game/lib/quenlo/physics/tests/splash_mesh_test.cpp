#include "quenlo/physics/splash_mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cstdmf/tests/app_log_capture.h"
#include "cstdmf/tests/temp_dir.h"
#include "resmgr/ov_resource.h"

namespace {

using Physics::CachedSplashMesh;
using Physics::SplashBoxHit;
using Physics::SplashMesh;
using Physics::SplashMeshCache;
using Physics::SplashRayHit;

// Writes splash files byte by byte from SPLASH_MESH.md, apart from the reader.
struct SplashFile {
    std::string bytes;

    SplashFile& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(char((v >> (8 * i)) & 0xFF));
        }
        return *this;
    }
    SplashFile& f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    SplashFile& box(const std::string& name, Vector3 min, Vector3 max)
    {
        u32(uint32_t(name.size()));
        bytes += name;
        return f32(min.x).f32(min.y).f32(min.z).f32(max.x).f32(max.y).f32(max.z);
    }
};

std::string file(const std::vector<std::tuple<std::string, Vector3, Vector3>>& boxes)
{
    SplashFile f;
    f.u32(uint32_t(boxes.size()));
    for (const auto& [name, min, max] : boxes) {
        f.box(name, min, max);
    }
    return f.bytes;
}

std::vector<std::string> errorTexts(const OVTest::AppLogCapture& capture)
{
    std::vector<std::string> texts;
    for (const auto& record : capture.records()) {
        if (record.level == Logging::Level::Error) {
            texts.push_back(record.text);
        }
    }
    return texts;
}

TEST(SplashMesh, ParsingAndRefusals)
{
    SplashMesh mesh;
    EXPECT_FALSE(mesh.load("\0\0\0", 3));
    const std::string empty = SplashFile().u32(0).bytes;
    EXPECT_TRUE(mesh.load(empty.data(), empty.size()));
    EXPECT_TRUE(mesh.boxes().empty());
    EXPECT_TRUE(mesh.nodes().empty());

    const std::string good = file({{"bow", {0, 0, 0}, {1, 1, 1}}, {"flat", {0, 0, 0}, {1, 0, 1}}});
    ASSERT_TRUE(mesh.load(good.data(), good.size()));
    EXPECT_EQ(mesh.boxes().size(), 2u);
    // Every truncation fails and leaves no boxes.
    for (size_t size = 4; size < good.size(); ++size) {
        SplashMesh cut;
        EXPECT_FALSE(cut.load(good.data(), size)) << size;
        EXPECT_TRUE(cut.boxes().empty()) << size;
    }

    // A name cut at its zero byte; 63 bytes whole; 64 refused; a length that
    // runs past the data refused before anything is copied.
    const std::string zero = file({{std::string("ab\0cd", 5), {0, 0, 0}, {1, 1, 1}}});
    ASSERT_TRUE(mesh.load(zero.data(), zero.size()));
    EXPECT_EQ(mesh.boxes()[0].name, "ab");
    const std::string long63 = file({{std::string(63, 'n'), {0, 0, 0}, {1, 1, 1}}});
    ASSERT_TRUE(mesh.load(long63.data(), long63.size()));
    EXPECT_EQ(mesh.boxes()[0].name.size(), 63u);
    const std::string long64 = file({{std::string(64, 'n'), {0, 0, 0}, {1, 1, 1}}});
    EXPECT_FALSE(mesh.load(long64.data(), long64.size()));
    const std::string huge = SplashFile().u32(1).u32(0xFFFFFFF0u).bytes + std::string(40, 'x');
    EXPECT_FALSE(mesh.load(huge.data(), huge.size()));

    OVTest::AppLogCapture capture;
    const std::string insideOut = file({{"hull", {0, 0, 0}, {1, 1, 1}}, {"bow", {0, 1, 0}, {1, 0, 1}}});
    EXPECT_FALSE(mesh.load(insideOut.data(), insideOut.size()));
    EXPECT_TRUE(mesh.boxes().empty());
    EXPECT_EQ(errorTexts(capture),
              std::vector<std::string>{"SplashMesh::SplashMesh: unable to load splash model, bow inside out\n"});
}

TEST(SplashMesh, TreeSplitsAlongTheWidestCentreSpread)
{
    SplashMesh five;
    const std::string bytes = file({{"a", {0, 0, 0}, {1, 1, 1}},
                                    {"b", {2, 0, 0}, {3, 1, 1}},
                                    {"c", {4, 0, 0}, {5, 1, 1}},
                                    {"d", {6, 0, 0}, {7, 1, 1}},
                                    {"e", {8, 0, 0}, {9, 1, 1}}});
    ASSERT_TRUE(five.load(bytes.data(), bytes.size()));
    const auto& nodes = five.nodes();
    ASSERT_EQ(nodes[0].left, 1);
    // Three boxes on the left (a node and its leaves), two on the right.
    EXPECT_EQ(nodes[0].right, 6);
    EXPECT_EQ(nodes.size(), 9u);
    EXPECT_EQ(nodes[0].min.x, 0.f);
    EXPECT_EQ(nodes[0].max.x, 9.f);

    // Equal spread along x and y: the tie goes to z.
    SplashMesh two;
    const std::string tie = file({{"a", {0, 0, 0}, {1, 1, 1}}, {"b", {2, 2, 0.5f}, {3, 3, 1.5f}}});
    ASSERT_TRUE(two.load(tie.data(), tie.size()));
    EXPECT_EQ(two.boxes()[two.nodes()[1].box].name, "a");
}

TEST(SplashMesh, BoxAndRayQueries)
{
    SplashMesh mesh;
    const std::string bytes = file({{"low", {0, -2, 0}, {2, 2, 2}}, {"high", {4, 1, 0}, {6, 3, 2}}});
    ASSERT_TRUE(mesh.load(bytes.data(), bytes.size()));

    SplashBoxHit hits[Physics::kSplashQueryCapacity];
    ASSERT_EQ(mesh.intersectBox({1, -1, 1}, {3, 1, 3}, hits), 1u);
    EXPECT_EQ(hits[0].box->name, "low");
    EXPECT_EQ(hits[0].volume, 2.f);
    EXPECT_EQ(hits[0].underwaterVolume, 1.f);
    EXPECT_EQ(hits[0].distance, 1.f);
    EXPECT_FALSE(hits[0].centreInside);
    // Touching the face of "high": a hit of volume 0, nothing under water.
    ASSERT_EQ(mesh.intersectBox({3, 1, 0}, {4, 2, 1}, hits), 1u);
    EXPECT_EQ(hits[0].box->name, "high");
    EXPECT_EQ(hits[0].volume, 0.f);
    EXPECT_EQ(hits[0].underwaterVolume, 0.f);

    SplashRayHit rays[Physics::kSplashQueryCapacity];
    ASSERT_EQ(mesh.intersectRay(0, {1, 0, 1}, {1, 0, 0}, rays, Physics::kSplashQueryCapacity), 2u);
    EXPECT_EQ(rays[0].t, 0.f);
    EXPECT_EQ(rays[1].t, 1.f);
    EXPECT_EQ(mesh.intersectRay(0, {1, 10, 1}, {1, 0, 0}, rays, Physics::kSplashQueryCapacity), 0u);
    EXPECT_EQ(mesh.intersectRay(0, {-1, 1.5f, 1}, {1, 0, 0}, rays, 1), 1u);
}

TEST(SplashMesh, CombineMovesByTranslationAndNamesBySuffix)
{
    SplashMesh part;
    const std::string bytes = file({{"bow", {0, 0, 0}, {1, 1, 1}}});
    ASSERT_TRUE(part.load(bytes.data(), bytes.size()));
    Matrix turned = Matrix::identity();
    turned.m[0][0] = 0;
    turned.m[0][2] = -1;
    turned.m[2][0] = 1;
    turned.m[2][2] = 0;
    turned.m[3][0] = 10;
    const SplashMesh* parts[] = {&part, &part};
    const Matrix matrices[] = {Matrix::identity(), turned};
    const std::string suffixes[] = {"", "_x"};
    SplashMesh combined;
    combined.combine(parts, matrices, suffixes, 2);
    ASSERT_EQ(combined.boxes().size(), 2u);
    EXPECT_EQ(combined.boxes()[1].name, "bow_x");
    EXPECT_EQ(combined.boxes()[1].min.x, 10.f);
    EXPECT_EQ(combined.boxes()[1].max.z, 1.f);
    EXPECT_EQ(combined.nodes().size(), 3u);
}

TEST(SplashMeshCache, LoadsOncePerLivingMesh)
{
    OVTest::TempDir root;
    root.write("ships/good.splash", file({{"bow", {0, 0, 0}, {1, 1, 1}}}));
    OVResource::init(root.path().string(), false);

    EXPECT_FALSE(SplashMeshCache::get("ships/good.splash", false));
    Physics::CachedSplashMeshPtr first = SplashMeshCache::get("ships/good.splash", true);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->loaded());
    EXPECT_EQ(SplashMeshCache::find("ships/good.splash").get(), first.get());
    EXPECT_EQ(SplashMeshCache::get("ships/good.splash", true).get(), first.get());

    OVTest::AppLogCapture capture;
    Physics::CachedSplashMeshPtr missing = SplashMeshCache::get("ships/none.splash", true);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->loaded());
    EXPECT_EQ(errorTexts(capture),
              std::vector<std::string>{"SplashMesh::SplashMesh: unable to load splash model ships/none.splash\n"});
    // The failed mesh stays cached while it lives.
    EXPECT_EQ(SplashMeshCache::find("ships/none.splash").get(), missing.get());

    first = nullptr;
    EXPECT_FALSE(SplashMeshCache::find("ships/good.splash"));
    missing = nullptr;
    OVResource::fini();
}

} // namespace
