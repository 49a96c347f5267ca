#include "quenlo/angle_sectors.h"

#include <cmath>
#include <cstdint>

namespace Math {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kInvTwoPi = 0.15915494f;
constexpr float kEpsilon = 1e-6f;
constexpr float kShortestPiece = 0.001f;
// 2^31: quotients beyond it are not floored through a 32-bit integer.
constexpr float kInt32Limit = 2147483648.f;

float wrap(float x)
{
    float q = x * kInvTwoPi;
    if (q > -kInt32Limit && q < kInt32Limit) {
        const float truncated = float(int32_t(q));
        q = (q < 0.f && truncated != q) ? truncated - 1.f : truncated;
    }
    return x - kTwoPi * q;
}

// x shifted a turn up when it lies below `reference` by the tolerance.
float follow(float x, float reference)
{
    return (reference > x && std::fabs(x - reference) >= kEpsilon) ? x + kTwoPi : x;
}

bool inside(float x, float lo, float hi)
{
    return (x > lo || std::fabs(x - lo) < kEpsilon) && (x < hi || std::fabs(x - hi) < kEpsilon);
}

// Start wrapped, end wrapped and shifted to follow it.
Vector2 normalised(float start, float end)
{
    const float s = wrap(start);
    return {s, follow(wrap(end), s)};
}

void keep(std::vector<Vector2>& pieces, Vector2 piece)
{
    if (piece.y - piece.x >= kShortestPiece) {
        pieces.push_back(piece);
    }
}

// The sector being removed: as given, and its start and end wrapped.
struct Removed {
    Vector2 given;
    float start = 0.f;
    float end = 0.f;
    float endFollowing = 0.f;
};

// The pieces of the free arc q that the sector p leaves.
void cut(const Vector2& q, const Removed& p, std::vector<Vector2>& pieces)
{
    const float qs = wrap(q.x);
    const float qe = wrap(q.y);
    const float qeFollowing = follow(qe, qs);
    const bool startInP = inside(follow(qs, p.start), p.start, p.endFollowing);
    const bool endInP = inside(follow(qe, p.start), p.start, p.endFollowing);
    const bool pStartInQ = inside(follow(p.start, qs), qs, qeFollowing);
    const bool pEndInQ = inside(follow(p.end, qs), qs, qeFollowing);
    if (!(startInP && endInP)) {
        if (pStartInQ && endInP) {
            keep(pieces, {qs, follow(p.start, qs)});
        } else if (pEndInQ && startInP) {
            keep(pieces, {p.end, follow(qe, p.end)});
        } else if (pStartInQ && pEndInQ) {
            keep(pieces, {qs, follow(p.start, qs)});
            keep(pieces, normalised(p.given.y, q.y));
        } else {
            keep(pieces, {qs, qeFollowing});
        }
    } else if (pStartInQ && pEndInQ) {
        // q runs around the circle and p cuts a gap into it.
        keep(pieces, normalised(p.given.y, p.given.x));
    }
}

} // namespace

std::vector<Vector2> invertSectors(std::span<const Vector2> sectors, float margin)
{
    if (sectors.empty()) {
        return {{0.f, kTwoPi}};
    }
    for (const Vector2& sector : sectors) {
        const Vector2 n = normalised(sector.x, sector.y);
        if (n.y - n.x >= kTwoPi) {
            return {};
        }
    }
    std::vector<Vector2> free;
    bool first = true;
    for (const Vector2& sector : sectors) {
        Removed p{sector, wrap(sector.x), wrap(sector.y), 0.f};
        p.endFollowing = follow(p.end, p.start);
        if (first) {
            free.push_back({p.end, follow(p.start, p.end)});
            first = false;
            continue;
        }
        std::vector<Vector2> pieces;
        for (const Vector2& q : free) {
            cut(q, p, pieces);
        }
        free = std::move(pieces);
    }
    for (Vector2& arc : free) {
        arc = normalised(arc.x - margin, arc.y + margin);
    }
    return free;
}

} // namespace Math
