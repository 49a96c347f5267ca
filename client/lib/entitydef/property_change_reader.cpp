#include "entitydef/property_change_reader.h"

#include <Python.h>

#include <algorithm>

#include "cstdmf/bit_reader.h"
#include "cstdmf/log.h"

namespace OV {

namespace {

constexpr const char* kCategory = "DataDescription";

int bitWidth(unsigned value)
{
    int bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

void appendTo(const ScriptObject& list, PyObject* item)
{
    if (item == nullptr || PyList_Append(list.get(), item) != 0) {
        ScriptErrorPrint().handleError();
    }
    Py_XDECREF(item);
}

} // namespace

int PropertyChangeReader::bitsFor(int count)
{
    return count <= 1 ? 0 : bitWidth(unsigned(count - 1));
}

int PropertyChangeReader::sliceBits(int count)
{
    return count <= 0 ? 0 : bitWidth(unsigned(count));
}

int PropertyChangeReader::readCompressedPathAndApply(BinaryIStream& stream, PropertyOwnerBase* owner,
                                                     ScriptObject* oldValue, ScriptObject* changePath)
{
    int topLevelIndex = -1;
    const auto ensurePath = [&] {
        if (changePath != nullptr && !*changePath) {
            *changePath = ScriptObject::steal(PyList_New(0));
        }
    };
    BitReader bits(stream);
    for (;;) {
        const bool descend = bits.get(1) != 0;
        if (owner == nullptr) {
            break;
        }
        if (descend) {
            const int index = int(bits.get(bitsFor(owner->ownedPropertyCount())));
            if (topLevelIndex == -1) {
                topLevelIndex = index;
            } else if (changePath != nullptr) {
                ensurePath();
                appendTo(*changePath, owner->childScriptKey(index).release());
            }
            owner = owner->getChildPropertyOwner(index);
            continue;
        }
        int result = readLeafBits(bits, owner->ownedPropertyCount());
        if (topLevelIndex != -1) {
            ensurePath();
            result = topLevelIndex;
        }
        doApply(stream, *owner, oldValue, changePath);
        return result;
    }
    OV_LOGF(Logging::Level::Error, kCategory,
            "PropertyChangeReader::readAndApply: Invalid path to owner. topLevelIndex = %d\n", topLevelIndex);
    return -1 - std::max(topLevelIndex, 0);
}

void PropertyChangeReader::doApply(BinaryIStream& stream, PropertyOwnerBase& owner, ScriptObject* oldValue,
                                   ScriptObject* changePath)
{
    ScriptObject old = applyToOwner(stream, owner, changePath != nullptr ? *changePath : ScriptObject());
    if (!old) {
        OV_LOG_TEXT(Logging::Level::Error, kCategory, "PropertyChangeReader::readAndApply: Old value is NULL\n");
        return;
    }
    if (oldValue != nullptr) {
        *oldValue = std::move(old);
    }
}

SinglePropertyChangeReader& SinglePropertyChangeReader::shared()
{
    static SinglePropertyChangeReader reader;
    return reader;
}

int SinglePropertyChangeReader::readLeafBits(BitReader& bits, int count)
{
    index_ = int(bits.get(bitsFor(count)));
    return index_;
}

ScriptObject SinglePropertyChangeReader::applyToOwner(BinaryIStream& stream, PropertyOwnerBase& owner,
                                                      const ScriptObject& path)
{
    if (path) {
        appendTo(path, owner.childScriptKey(index_).release());
    }
    return owner.setOwnedProperty(index_, stream);
}

SlicePropertyChangeReader& SlicePropertyChangeReader::shared()
{
    static SlicePropertyChangeReader reader;
    return reader;
}

int SlicePropertyChangeReader::readLeafBits(BitReader& bits, int count)
{
    const int width = sliceBits(count);
    startIndex_ = int(bits.get(width));
    endIndex_ = int(bits.get(width));
    return -1;
}

ScriptObject SlicePropertyChangeReader::applyToOwner(BinaryIStream& stream, PropertyOwnerBase& owner,
                                                     const ScriptObject& path)
{
    const int before = owner.ownedPropertyCount();
    ScriptObject old = owner.setOwnedSlice(startIndex_, endIndex_, stream);
    const int after = owner.ownedPropertyCount();
    if (path && old) {
        appendTo(path, Py_BuildValue("(ii)", startIndex_, endIndex_ + after - before));
    }
    return old;
}

} // namespace OV
