#include "quenlo/gamelogic/scene_nodes.h"

#include "cstdmf/matrix_math.h"

namespace SceneGraph {

Graph::Graph() : nodes_(1) {}

uint16_t Graph::createNode(uint16_t parent, const Matrix& local)
{
    for (size_t i = 1; i < nodes_.size(); ++i) {
        if (nodes_[i].parent == kFreed) {
            nodes_[i] = {parent, local};
            return uint16_t(i);
        }
    }
    // The last index marks freed entries, so it is never a node: a full
    // table gives it, a handle that is never live.
    if (nodes_.size() >= kFreed)
        return kFreed;
    nodes_.push_back({parent, local});
    return uint16_t(nodes_.size() - 1);
}

void Graph::release(uint16_t index)
{
    if (index == kNoParent || !isLive(index))
        return;
    nodes_[index].parent = kFreed;
    for (size_t i = 1; i < nodes_.size(); ++i) {
        if (nodes_[i].parent == index)
            release(uint16_t(i));
    }
}

bool Graph::isLive(uint16_t index) const
{
    return index < nodes_.size() && nodes_[index].parent != kFreed;
}

Matrix& Graph::localMatrix(uint16_t index)
{
    return nodes_[index].local;
}

Matrix Graph::worldTransform(uint16_t index) const
{
    Matrix world = nodes_[index].local;
    for (uint16_t p = nodes_[index].parent; p != kNoParent && isLive(p); p = nodes_[p].parent) {
        world = world * nodes_[p].local;
    }
    return world;
}

void Graph::addChild(uint16_t parent, uint16_t child)
{
    if (child == kNoParent || !isLive(child) || !isLive(parent))
        return;
    // A node never goes below itself.
    for (uint16_t p = parent; p != kNoParent; p = nodes_[p].parent) {
        if (p == child)
            return;
    }
    nodes_[child].parent = parent;
}

void Graph::detach(uint16_t index)
{
    if (index == kNoParent || !isLive(index))
        return;
    nodes_[index].local = worldTransform(index);
    nodes_[index].parent = kNoParent;
}

} // namespace SceneGraph
