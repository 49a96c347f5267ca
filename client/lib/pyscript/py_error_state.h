#pragma once

// Holds one script exception (type, value, traceback) taken out of the
// interpreter, to be raised again later.

#include "pyscript/script_object.h"

namespace OV {

class PyErrorState {
public:
    explicit PyErrorState(bool normalise) : normalise_(normalise) {}

    // Takes the pending script error (none pending: all three empty);
    // normalised to class and instance when asked at construction.
    void fetch();
    // Makes the held exception pending again; keeps its own copy.
    void restore() const;

    const ScriptObject& type() const { return type_; }
    const ScriptObject& value() const { return value_; }
    const ScriptObject& traceback() const { return traceback_; }

private:
    bool normalise_;
    ScriptObject type_;
    ScriptObject value_;
    ScriptObject traceback_;
};

} // namespace OV
