#include "quenlo/gamelogic/angle_sectors.h"

#include <cmath>

#include "quenlo/gamelogic/angles.h"

namespace Math {

namespace {

constexpr float kTurn = 6.2831855f;
constexpr float kEpsilon = 1e-6f;
constexpr float kNarrowest = 0.001f;

Vector2 normalized(Vector2 arc)
{
    normalizeSector(arc.x, arc.y);
    return arc;
}

// Whether a lies on [start, end] within the tolerance, a first shifted by a
// turn to follow the start.
bool liesIn(float a, Vector2 arc)
{
    if (arc.x - a >= kEpsilon)
        a += kTurn;
    return !(arc.x - a >= kEpsilon) && !(a - arc.y >= kEpsilon);
}

void keep(Vector2 piece, std::vector<Vector2>& out)
{
    piece = normalized(piece);
    if (piece.y - piece.x >= kNarrowest)
        out.push_back(piece);
}

// The pieces of the free arc q that the sector p does not cover.
void subtract(Vector2 q, Vector2 p, std::vector<Vector2>& out)
{
    const bool startCovered = liesIn(q.x, p);
    const bool endCovered = liesIn(q.y, p);
    const bool pStartInside = liesIn(p.x, q);
    const bool pEndInside = liesIn(p.y, q);
    if (!(startCovered && endCovered)) {
        if (pStartInside && endCovered) {
            keep({q.x, p.x}, out);
        } else if (pEndInside && startCovered) {
            keep({p.y, q.y}, out);
        } else if (pStartInside && pEndInside) {
            keep({q.x, p.x}, out);
            keep({p.y, q.y}, out);
        } else {
            keep(q, out);
        }
    } else if (pStartInside && pEndInside) {
        // q runs around the circle through p: p cuts a gap into it.
        keep({p.y, p.x}, out);
    }
}

} // namespace

std::vector<Vector2> invertSectors(std::span<const Vector2> sectors, float margin)
{
    if (sectors.empty())
        return {{0.0f, kTurn}};

    std::vector<Vector2> normal;
    normal.reserve(sectors.size());
    for (const Vector2& sector : sectors) {
        normal.push_back(normalized(sector));
        if (normal.back().y - normal.back().x >= kTurn)
            return {};
    }

    std::vector<Vector2> free;
    float complementEnd = normal.front().x;
    if (normal.front().y - complementEnd >= kEpsilon)
        complementEnd += kTurn;
    free.push_back({normal.front().y, complementEnd});

    std::vector<Vector2> next;
    for (size_t i = 1; i < normal.size() && !free.empty(); ++i) {
        next.clear();
        for (const Vector2& q : free)
            subtract(q, normal[i], next);
        free.swap(next);
    }

    for (Vector2& arc : free)
        arc = normalized({arc.x - margin, arc.y + margin});
    return free;
}

} // namespace Math
