#include "quenlo/gamelogic/grid_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace Navigation {
namespace {

TEST(GridLine, CellsAlongTheLine)
{
    const struct {
        GridCell a;
        GridCell b;
        std::vector<GridCell> cells;
    } cases[] = {
        {{0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},     {{2, 2}, {2, 2}, {{2, 2}}},
        {{0, 0}, {1, -3}, {{0, 0}, {0, -1}, {1, -2}, {1, -3}}}, {{0, 0}, {-2, -2}, {{0, 0}, {-1, -1}, {-2, -2}}},
        {{5, 1}, {5, -1}, {{5, 1}, {5, 0}, {5, -1}}},
    };
    for (const auto& c : cases) {
        std::vector<GridCell> out{{9, 9}};
        traceGridLine(c.a, c.b, out);
        std::vector<GridCell> expected{{9, 9}};
        expected.insert(expected.end(), c.cells.begin(), c.cells.end());
        EXPECT_EQ(out, expected) << c.b.x << "," << c.b.y;
    }
}

} // namespace
} // namespace Navigation
