#include "cstdmf/debug_text_drawer.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(DebugTextDrawer, DestroyingARecordKeepsTheOrderOfTheOthers)
{
    auto a = std::make_unique<PyDebugTextDrawer>();
    auto b = std::make_unique<PyDebugTextDrawer>();
    auto c = std::make_unique<PyDebugTextDrawer>();
    b.reset();
    const std::vector<PyDebugTextDrawer*> expected{a.get(), c.get()};
    EXPECT_EQ(PyDebugTextDrawer::liveRecords(), expected);
    a.reset();
    c.reset();
    EXPECT_TRUE(PyDebugTextDrawer::liveRecords().empty());
}

TEST(DebugTextDrawer, NewRecordDefaults)
{
    PyDebugTextDrawer record;
    EXPECT_TRUE(record.text.empty());
    EXPECT_EQ(record.position, (Vector3{}));
    EXPECT_EQ(record.offset, (Vector3{}));
    EXPECT_FALSE(record.inScreenSpace);
    EXPECT_TRUE(record.isOriginAtTop);
}

TEST(DebugTextDrawer, FramePassSkipsWorldTextsBehindTheCamera)
{
    // A projection whose w is the view depth z.
    Matrix viewProjection = Matrix::identity();
    viewProjection.m[2][3] = 1;
    viewProjection.m[3][3] = 0;

    PyDebugTextDrawer inFront;
    inFront.position = {0, 0, 5};
    inFront.text = "a\nb\n";
    PyDebugTextDrawer behind;
    behind.position = {0, 0, -5};
    behind.text = "hidden";
    PyDebugTextDrawer onScreen;
    onScreen.position = {0, 0, -5};
    onScreen.inScreenSpace = true;

    std::vector<std::pair<const PyDebugTextDrawer*, std::vector<std::string>>> seen;
    PyDebugTextDrawer::drawAll(viewProjection,
                               [&](const PyDebugTextDrawer& record, const std::vector<std::string_view>& lines) {
                                   seen.emplace_back(&record, std::vector<std::string>(lines.begin(), lines.end()));
                               });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, &inFront);
    EXPECT_EQ(seen[0].second, (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(seen[1].first, &onScreen);
    EXPECT_EQ(seen[1].second, (std::vector<std::string>{""})); // an empty text is one empty line
    EXPECT_EQ(PyDebugTextDrawer::liveRecords().size(), 3u);
}

} // namespace
