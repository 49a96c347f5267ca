#include "quenlo/gamelogic/py_scene_nodes.h"

PyTypeObject PySceneGraph::s_type_ = [] { return Script::makeType("PySceneGraph", sizeof(PySceneGraph)); }();

PyTypeObject PySceneGraphNode::s_type_ = [] {
    PyTypeObject type = Script::makeType("PySceneGraphNode", sizeof(PySceneGraphNode));
    type.tp_base = &MatrixProvider::s_type_;
    return type;
}();

PySceneGraphNode::PySceneGraphNode(PySceneGraph* owner, uint16_t index)
    : MatrixProvider(&s_type_, false), owner_(ScriptObject::borrow(owner)), handle_{owner->graph(), index}
{
}

void PySceneGraphNode::matrix(Matrix& out) const
{
    if (handle_.isLive())
        out = handle_.graph->worldTransform(handle_.index);
}

bool PySceneGraphNode::Check(PyObject* object)
{
    return object != nullptr && PyObject_TypeCheck(object, &s_type_);
}
