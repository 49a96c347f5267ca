#include "quenlo/navigation/direction_tables.h"

#include <cmath>

namespace Navigation {

namespace {

constexpr float twoPi = 6.2831855f;
constexpr float inverseTwoPi = 0.15915494f;

constexpr CellOffset operator+(CellOffset a, CellOffset b)
{
    return {a.dx + b.dx, a.dy + b.dy};
}

template <size_t N>
void makeLink(Link& link, const std::array<CellOffset, N>& directions, int d, const TwoStepMove* twoStep)
{
    const int n = static_cast<int>(N);
    const int opposite = (d + n / 2) % n;
    link.offset = directions[d];
    link.turnLeft = directions[(d + n - 1) % n];
    link.turnRight = directions[(d + 1) % n];
    link.opposite = opposite;
    link.oppositeTurnLeft = directions[(opposite + n - 1) % n];
    link.oppositeTurnRight = directions[(opposite + 1) % n];
    link.twoStepMoves = twoStep;
}

template <size_t N>
struct Tables {
    std::array<Link, N> links;
    std::array<float, N> angles;
    std::array<float, N> sectorBounds;
    DirectionSet set;

    template <typename MakeLink>
    Tables(const std::array<CellOffset, N>& directions, MakeLink make)
    {
        for (size_t i = 0; i < N; ++i)
            make(links[i], static_cast<int>(i));
        for (size_t i = 0; i < N; ++i) {
            const float a = std::atan2(static_cast<float>(directions[i].dx), static_cast<float>(directions[i].dy));
            angles[i] = a - std::floor(a * inverseTwoPi) * twoPi;
        }
        for (size_t i = 0; i + 1 < N; ++i)
            sectorBounds[i] = angles[i] + (angles[i + 1] - angles[i]) * 0.5f;
        sectorBounds[N - 1] = angles[N - 1] + (twoPi - angles[N - 1]) * 0.5f;
        set = {links.data(), angles.data(), sectorBounds.data(), N};
    }
};

} // namespace

const std::array<TwoStepMove, 32>& twoStepMoves()
{
    static const std::array<TwoStepMove, 32> table = [] {
        std::array<TwoStepMove, 32> moves{};
        const auto step = [](int d) { return directions8[(d + 8) % 8]; };
        for (int d = 0; d < 8; ++d) {
            const int o = (d + 4) % 8;
            const std::pair<int, int> pairs[4] = {{d, d - 1}, {d, d + 1}, {o, o - 1}, {o, o + 1}};
            for (int k = 0; k < 4; ++k) {
                const CellOffset first = step(pairs[k].first);
                const CellOffset second = step(pairs[k].second);
                moves[4 * d + k] = {first + second, first, second};
            }
        }
        return moves;
    }();
    return table;
}

void makeManeuvers8(Link& link, int direction)
{
    makeLink(link, directions8, direction, &twoStepMoves()[4 * direction]);
}

void makeManeuvers16(Link& link, int direction)
{
    makeLink(link, directions16, direction, nullptr);
}

const DirectionSet& directionSet8()
{
    static const Tables<8> tables(directions8, makeManeuvers8);
    return tables.set;
}

const DirectionSet& directionSet16()
{
    static const Tables<16> tables(directions16, makeManeuvers16);
    return tables.set;
}

} // namespace Navigation
