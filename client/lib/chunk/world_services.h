#pragma once

// What the chunk manager needs of systems that sit above it (rendering,
// effects, forest). The owner of those systems installs an implementation
// in one place at start-up; without one the manager takes the path of a
// missing system.

namespace forest {

// The forest of the world: set up with the manager and torn down with it.
class ForestSystem {
public:
    virtual ~ForestSystem() = default;
    virtual void init() = 0;
    virtual void fini() = 0;
};

} // namespace forest

#include <cstdint>
#include <memory>

// A space's scene graph as the space sees it: made by the scene-graph
// manager, switched with the camera, checked for leaks after a clear.
class SpaceSceneGraph {
public:
    virtual ~SpaceSceneGraph() = default;
    virtual uint16_t nodeCount() const = 0;
    virtual void setActive(bool active) = 0;
    // Logs what the graph still holds.
    virtual void debugReport() const = 0;
};

class ChunkWorldServices {
public:
    virtual ~ChunkWorldServices() = default;
    // The render camera's near-plane distance; false without a render
    // context.
    virtual bool cameraNearPlane(float& distance) const = 0;
    // Lets the effect system drop effects that finished playing.
    virtual void removeFinishedEffects() = 0;
    // A new scene graph of `nodes` nodes for a space; null without a
    // scene-graph manager.
    virtual std::unique_ptr<SpaceSceneGraph> createSceneGraph(uint32_t /*nodes*/) { return nullptr; }
};
