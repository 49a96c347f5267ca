#pragma once

#include <iterator>
#include <utility>
#include <vector>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

namespace ResMgrInternal {

// Releases a node's children without recursing: a child of which this is
// the last owner first hands its own children over to the loop, so that its
// destructor has none left to release. A tree of any depth (a deeply
// nested file) is thus torn down with a heap stack. `takeChildren(node)`
// returns the node's child vector, emptied out of the node, or an empty one
// for a node of another kind.
//
// Children are never entered in the census of loaded sections, so once the
// count is 1 no other thread can raise it again.
template <typename Node, typename TakeChildren>
void tearDownChildren(std::vector<SmartPointer<Node>>& children, TakeChildren takeChildren)
{
    std::vector<SmartPointer<Node>> doomed = std::move(children);
    children.clear();
    while (!doomed.empty()) {
        SmartPointer<Node> node = std::move(doomed.back());
        doomed.pop_back();
        if (node && node->refCount() == 1) {
            std::vector<SmartPointer<Node>> grandchildren = takeChildren(*node);
            doomed.insert(doomed.end(), std::make_move_iterator(grandchildren.begin()),
                          std::make_move_iterator(grandchildren.end()));
        }
    }
}

} // namespace ResMgrInternal
