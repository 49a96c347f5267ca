#pragma once

#include <cstdint>

// One vertex of the deferred debug drawer: a world position and a colour.
struct DebugVertex {
    float x;
    float y;
    float z;
    uint32_t colour;
};
static_assert(sizeof(DebugVertex) == 16);

// The process-wide deferred debug drawer: primitives queued during a frame are
// drawn, then dropped, when the frame is drawn. The renderer installs the one
// instance; without one, debug shapes are not queued at all.
class DelayedDrawer {
public:
    virtual ~DelayedDrawer() = default;

    // Reserves vertexCount vertices at the end of world-space line list 0 or 1
    // (pairs of vertices make segments). The memory belongs to the caller until
    // the frame is drawn, so it is filled after this returns, without the
    // drawer's lock.
    virtual DebugVertex* allocateBatch(uint32_t vertexCount, int lineList) = 0;

    // Queues the solid triangle strip over points: triangle i uses points
    // i, i + 2, i + 1 for even i and i, i + 1, i + 2 for odd i. Fewer than
    // three points queue nothing.
    virtual void drawConvexPolygon(const DebugVertex* points, uint32_t count) = 0;

    static DelayedDrawer* instance();
    static void setInstance(DelayedDrawer* drawer);
};
