#pragma once

// Reads a nested property change from the server: a compressed path of
// child indices (bit-packed, most significant bit first) from the entity's
// top-level owner down to the changed owner, then the new value of one
// element or the new values of a slice. The change is applied there; the
// caller gets the top-level property's index, the old value and the path
// as script keys for the script's setter hook.

#include "entitydef/property_owner.h"

namespace OV {

class BitReader;

class PropertyChangeReader {
public:
    virtual ~PropertyChangeReader() = default;

    // The index of the top-level property changed (for a change of a
    // top-level property itself, the leaf reader's answer), or
    // -1 - max(topLevelIndex, 0) when the path led nowhere. `oldValue`
    // receives the old value; `changePath` a new list as soon as the path
    // descends below the top-level property.
    int readCompressedPathAndApply(BinaryIStream& stream, PropertyOwnerBase* owner, ScriptObject* oldValue,
                                   ScriptObject* changePath);

    // Bits for an element index among `count`, and for a slice bound.
    static int bitsFor(int count);
    static int sliceBits(int count);

protected:
    // Applies the change at the owner; the old value, or empty when it was
    // refused.
    virtual ScriptObject applyToOwner(BinaryIStream& stream, PropertyOwnerBase& owner, const ScriptObject& path) = 0;
    virtual int readLeafBits(BitReader& bits, int count) = 0;

private:
    void doApply(BinaryIStream& stream, PropertyOwnerBase& owner, ScriptObject* oldValue, ScriptObject* changePath);
};

class SinglePropertyChangeReader final : public PropertyChangeReader {
public:
    // The one reader the entities share; the script thread only.
    static SinglePropertyChangeReader& shared();

protected:
    ScriptObject applyToOwner(BinaryIStream& stream, PropertyOwnerBase& owner, const ScriptObject& path) override;
    int readLeafBits(BitReader& bits, int count) override;

private:
    int index_ = 0;
};

class SlicePropertyChangeReader final : public PropertyChangeReader {
public:
    static SlicePropertyChangeReader& shared();

protected:
    ScriptObject applyToOwner(BinaryIStream& stream, PropertyOwnerBase& owner, const ScriptObject& path) override;
    int readLeafBits(BitReader& bits, int count) override;

private:
    int startIndex_ = 0;
    int endIndex_ = 0;
};

} // namespace OV
