#pragma once

#include <memory>
#include <vector>

#include "cstdmf/delayed_drawer.h"

// Keeps what debug code queues, for tests to read back; installs itself for
// its lifetime.
class RecordingDelayedDrawer : public DelayedDrawer {
public:
    struct Batch {
        int lineList;
        std::vector<DebugVertex> vertices;
    };

    RecordingDelayedDrawer() { setInstance(this); }
    ~RecordingDelayedDrawer() override { setInstance(nullptr); }

    DebugVertex* allocateBatch(uint32_t vertexCount, int lineList) override
    {
        batches.push_back(std::make_unique<Batch>(Batch{lineList, std::vector<DebugVertex>(vertexCount)}));
        return batches.back()->vertices.data();
    }

    void drawConvexPolygon(const DebugVertex* points, uint32_t count) override
    {
        polygons.emplace_back(points, points + count);
    }

    std::vector<std::unique_ptr<Batch>> batches;
    std::vector<std::vector<DebugVertex>> polygons;
};
