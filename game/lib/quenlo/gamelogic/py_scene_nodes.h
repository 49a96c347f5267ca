#pragma once

// The script faces of a scene graph and of its nodes. They are made
// natively (by the space that owns the graph), never by scripts; gun mounts
// turn the nodes and effects sit on them.

#include <memory>

#include "pyscript/matrix_provider.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/script_object.h"
#include "quenlo/gamelogic/scene_nodes.h"

class PySceneGraph final : public PyObjectPlus {
public:
    explicit PySceneGraph(std::shared_ptr<SceneGraph::Graph> graph) : PyObjectPlus(&s_type_), graph_(std::move(graph))
    {
    }

    const std::shared_ptr<SceneGraph::Graph>& graph() const { return graph_; }

    static PyTypeObject s_type_;

private:
    std::shared_ptr<SceneGraph::Graph> graph_;
};

class PySceneGraphNode : public MatrixProvider {
public:
    // A node of owner's graph; holds a reference to owner.
    PySceneGraphNode(PySceneGraph* owner, uint16_t index);

    const SceneGraph::NodeHandle& handle() const { return handle_; }
    // The node's world transform while it is live.
    void matrix(Matrix& out) const override;

    // Whether the object is a PySceneGraphNode (or derived from one).
    static bool Check(PyObject* object);

    static PyTypeObject s_type_;

private:
    ScriptObject owner_;
    SceneGraph::NodeHandle handle_;
};
