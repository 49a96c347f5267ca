#pragma once

// The script module VisualScripts: DataType (the slot types), registerNodes
// (script classes as node types) and invoke (an event in the camera space's
// visual scripts).

#include <string>

#include "pyscript/py_wrapper.h"

namespace vs::python {

// Registers each class of the sequence as a node type under its name;
// entries that cannot be read are logged under "VisualScriptsPython" and
// skipped.
void registerNodes(const Script::ScriptSequence& classes);

// Writes the (slot name, value) pairs into the outputs of the camera space's
// event node of that name and queues it; a pair naming no slot keeps it from
// being queued.
void invoke(const std::string& eventName, const Script::ScriptList& params);

// Drops the references to every registered script class while the
// interpreter still runs (the script shutdown does it): the registry and the
// nodes outlive the interpreter. Nodes of those types then make no instance.
void releaseScriptClasses();

} // namespace vs::python
