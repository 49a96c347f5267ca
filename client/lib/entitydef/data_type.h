#pragma once

// The type of an entity property or method argument. A type decides which
// script values it holds, how a value is written to and read from a byte
// stream and a data section, what its default is and what it feeds into the
// protocol digest.
//
// Types are built from the type sections of the definition files through
// the meta type registered under the section's name or an alias of
// "scripts/entity_defs/alias.xml", and equal types (same meta type, same
// parameters) are built once and shared. A type never changes once built.
//
// Values never pass between script objects and streams directly: a type
// describes its encoding as a sequence of stream elements, and the walks of
// addToStream and createFromStream run them between a DataSource or
// DataSink and the stream. Nested types (fields, items) contribute their own
// elements in between; an element that opens a substream makes everything
// up to its closing element one length-prefixed entry.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "pyscript/script_object.h"
#include "resmgr/data_section.h"

class BinaryIStream;
class BinaryOStream;

namespace OV {

class DataSink;
class DataSource;
class IMD5Calculator;
class MetaDataType;
class PropertyOwnerBase;

class DataType : public SafeReferenceCountBase<StandardDeleter> {
public:
    // One step of a type's stream encoding. The queries describe the
    // encoding; the walks use childType and the substream marks.
    class StreamElement {
    public:
        virtual ~StreamElement() = default;

        virtual bool fixedChildCount(size_t& /*count*/) const { return false; }
        // The nested type this element announces; true makes the walk
        // descend into it.
        virtual bool childType(SmartPointer<DataType>& /*type*/) const { return false; }
        // What the walks descend into: the nested type, or null. An element
        // whose nested type outlives the walk (a field or item type, which
        // its parent type holds) answers a plain pointer and spares the
        // reference count; the others keep the type alive in `holder`.
        virtual const DataType* nestedType(SmartPointer<DataType>& holder) const
        {
            return childType(holder) ? holder.get() : nullptr;
        }
        virtual bool customTypeName(std::string& /*name*/) const { return false; }
        virtual bool fieldName(std::string& /*name*/) const { return false; }
        virtual bool isVariableCount() const { return false; }
        virtual bool allowsNone() const { return false; }
        virtual bool isCustomStreamed() const { return false; }
        virtual bool isSubstreamStart() const { return false; }
        virtual bool isSubstreamEnd() const { return false; }

        virtual bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const = 0;
        virtual bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const = 0;
    };
    using StreamElementPtr = std::unique_ptr<StreamElement>;

    DataType(MetaDataType* metaDataType, bool isImmutable);
    ~DataType() override;
    DataType(const DataType&) = delete;
    DataType& operator=(const DataType&) = delete;

    MetaDataType* pMetaDataType() const { return metaDataType_; }
    // Values cannot change in place, so old and new values compare.
    bool isImmutable() const { return isImmutable_; }

    virtual void reloadScriptBindings() {}
    virtual void clearScriptBindings() {}

    // The "Default" child of the type section, or none.
    virtual void setDefaultSection(DataSectionPtr section) = 0;
    // The sink is always a ScriptDataSink.
    virtual bool getDefaultValue(DataSink& sink) const = 0;
    // A new section "Default" holding the default value, or none.
    virtual DataSectionPtr defaultSection() const;

    virtual bool isSameType(ScriptObject value) const = 0;
    // Bytes every value takes on a stream, or -1 when the size varies.
    virtual int fixedStreamSize() const = 0;

    virtual bool addToSection(DataSource& source, DataSectionPtr section) const = 0;
    virtual bool createFromSection(DataSectionPtr section, DataSink& sink) const = 0;
    virtual bool fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool persistentOnly) const;
    virtual bool fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool persistentOnly) const;

    // The value to store in an owner: the value itself when isSameType
    // accepts it, else none.
    virtual ScriptObject attach(ScriptObject value, PropertyOwnerBase* owner, int index) const;
    virtual void detach(ScriptObject value) const;
    virtual PropertyOwnerBase* asOwner(ScriptObject value) const;

    // Opens a group under `key`, feeds the type's description, closes it.
    virtual void addToMD5(IMD5Calculator& md5, const char* key) const = 0;
    // Bit 0: is or holds a PYTHON type; bit 1: is or holds a MAILBOX.
    virtual int clientSafetyFlags() const { return 0; }

    // Orders by meta type first; types of one meta type compare their own
    // parameters. Equal types are those where neither is less.
    virtual bool operator<(const DataType& other) const;
    virtual std::string typeName() const;
    virtual bool forceValueCompare(const ScriptObject& /*oldValue*/, const ScriptObject& /*newValue*/) const
    {
        return false;
    }

    // The element at `index`, or none after the last. Index 0 sets `size`;
    // elements may change `size` and `isNone` while they stream, and the
    // type reads them again for the following indices.
    virtual StreamElementPtr getStreamElement(size_t index, size_t& size, bool& isNone, bool persistentOnly) const = 0;

    // Run every element (a failing one does not stop the walk); false when
    // any failed, when substreams do not pair up, or when the input ran
    // out.
    bool addToStream(DataSource& source, BinaryOStream& stream, bool persistentOnly) const;
    bool createFromStream(BinaryIStream& stream, DataSink& sink, bool persistentOnly) const;

    // Whether a property set from the server to `newValue` changed: always
    // for mutable types and an absent old value, else by comparing values.
    bool hasChanged(const ScriptObject& oldValue, const ScriptObject& newValue) const;

    // The shared type of a type section: an alias, or what the registered
    // meta type builds with the section's "Default". None, logged, when the
    // section is absent or names nothing buildable. The first call given a
    // section loads the aliases.
    static SmartPointer<DataType> buildDataType(DataSectionPtr section);
    static bool initAliases();
    // The equal type already built, or the given one, now shared.
    static SmartPointer<DataType> findOrAddType(SmartPointer<DataType> type);
    // Called every built type that is still alive, e.g. to drop script
    // objects before the interpreter stops.
    static void forEachType(const std::function<void(DataType&)>& visit);
    // Forgets the shared types and releases the aliases; run at exit after
    // the meta types are gone.
    static void clearStaticsForReload();

private:
    class Walk;

    MetaDataType* metaDataType_;
    bool isImmutable_;
};

using DataTypePtr = SmartPointer<DataType>;

} // namespace OV
