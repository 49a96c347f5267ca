#pragma once

// What the script data sink needs of the typed sequence (ARRAY or TUPLE) it
// builds: the sequence types make their own values and store their own
// elements, so the sink need not know their value objects.

#include <cstddef>

#include "pyscript/script_object.h"

namespace OV {

class SinkSequenceType {
public:
    // The fixed element count; 0 when any count goes.
    virtual int fixedSize() const = 0;
    // A new value with `count` places, each holding the element default or
    // waiting for its element; empty when it cannot be made.
    virtual ScriptObject newSinkSequence(size_t count) const = 0;
    // Puts the element written for place `index` into a value made by
    // newSinkSequence; false when `sequence` is no such value.
    virtual bool storeSinkElement(const ScriptObject& sequence, size_t index, ScriptObject element) const = 0;

protected:
    ~SinkSequenceType() = default;
};

} // namespace OV
