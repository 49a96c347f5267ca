#pragma once

// The least scene graph the game logic turns and places things on: a table
// of nodes, each with its parent and its local matrix (row-vector
// convention, row 3 the translation). A node handle is live while its index
// is in the table and its entry has not been freed. Writing a local matrix
// in place needs no further call: world matrices are composed from the
// local ones when they are asked for.
//
// The renderer's scene graph lives above this module (in the presentation
// wing); until it takes this role, the nodes the scripts hand to gun mounts
// and effects are made here.

#include <cstdint>
#include <memory>
#include <vector>

#include "cstdmf/matrix.h"

namespace SceneGraph {

class Graph {
public:
    static constexpr uint16_t kNoParent = 0;
    static constexpr uint16_t kFreed = 0xFFFF;

    Graph();

    // A new node under parent (kNoParent for none); its index, or kFreed
    // when the table is full. Index 0 is the graph's root and always exists.
    uint16_t createNode(uint16_t parent, const Matrix& local);
    // Frees the node and its subtree.
    void release(uint16_t index);
    bool isLive(uint16_t index) const;
    // The node's local matrix, written in place; the node must be live.
    Matrix& localMatrix(uint16_t index);
    Matrix worldTransform(uint16_t index) const;
    uint16_t parent(uint16_t index) const { return nodes_[index].parent; }
    // Links child under parent, unlinking it from its old parent.
    void addChild(uint16_t parent, uint16_t child);
    // The node keeps its place in the world: its local matrix becomes its
    // world matrix and it leaves its parent.
    void detach(uint16_t index);

private:
    struct Node {
        uint16_t parent = kNoParent;
        Matrix local = Matrix::identity();
    };
    std::vector<Node> nodes_;
};

// A node of a graph, shared with whoever made it.
struct NodeHandle {
    std::shared_ptr<Graph> graph;
    uint16_t index = 0;

    bool isLive() const { return graph && graph->isLive(index); }
};

} // namespace SceneGraph
