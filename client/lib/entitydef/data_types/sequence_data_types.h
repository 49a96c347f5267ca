#pragma once

// ARRAY and TUPLE: a sequence of values of one element type, of a fixed
// count ("size") or any count. On the stream a variable count comes first
// as a packed length, then the elements; with "persistAsBlob" a
// persistent-only stream wraps the whole value in a length-prefixed
// substream. In sections each element is one child "item". TUPLE values are
// script tuples.

#include <string>

#include "entitydef/data_type.h"
#include "entitydef/meta_data_type.h"
#include "entitydef/sink_sequence_type.h"

namespace OV {

class SequenceDataType : public DataType, public SinkSequenceType {
public:
    // The database length of "persistAsBlob" sequences.
    static constexpr int kBlobLength = 0xFFFFFF;

    const DataTypePtr& elementType() const { return elementType_; }
    int size() const { return size_; }
    int dbLen() const { return dbLen_; }

    void setDefaultSection(DataSectionPtr section) override { defaultSection_ = std::move(section); }
    bool getDefaultValue(DataSink& sink) const override;
    bool isSameType(ScriptObject value) const override;
    int fixedStreamSize() const override { return streamSize_; }
    bool addToSection(DataSource& source, DataSectionPtr section) const override;
    bool createFromSection(DataSectionPtr section, DataSink& sink) const override;
    bool fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool persistentOnly) const override;
    bool fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool persistentOnly) const override;
    void addToMD5(IMD5Calculator& md5, const char* key) const override;
    int clientSafetyFlags() const override { return elementType_->clientSafetyFlags(); }
    bool operator<(const DataType& other) const override;
    std::string typeName() const override;
    StreamElementPtr getStreamElement(size_t index, size_t& size, bool& isNone, bool persistentOnly) const override;

    int fixedSize() const override { return size_; }

    // Opens the sink's sequence of this kind (beginArray or beginTuple).
    virtual bool beginSinkSequence(DataSink& sink, size_t count) const = 0;

protected:
    SequenceDataType(MetaDataType* metaDataType, DataTypePtr elementType, int size, int dbLen, bool isImmutable);

    const DataSectionPtr& storedDefaultSection() const { return defaultSection_; }

private:
    // Whether `count` elements can be on a stream with `remaining` bytes.
    bool countFits(size_t count, int32_t remaining) const;
    bool writeFromSection(DataSection& section, BinaryOStream& stream, bool persistentOnly) const;
    bool readToSection(BinaryIStream& stream, DataSection& section, bool persistentOnly) const;

    friend class SequenceStartStreamElement;

    DataTypePtr elementType_;
    int size_;
    int dbLen_;
    int streamSize_;
    DataSectionPtr defaultSection_;
};

class TupleDataType final : public SequenceDataType {
public:
    TupleDataType(MetaDataType* metaDataType, DataTypePtr elementType, int size, int dbLen);

    bool beginSinkSequence(DataSink& sink, size_t count) const override;
    ScriptObject newSinkSequence(size_t count) const override;
    bool storeSinkElement(const ScriptObject& sequence, size_t index, ScriptObject element) const override;
};

// ARRAY values are PyArrayDataInstance objects that own their elements;
// a value already held by an owner is copied when it is stored again.
class ArrayDataType final : public SequenceDataType {
public:
    ArrayDataType(MetaDataType* metaDataType, DataTypePtr elementType, int size, int dbLen);

    DataSectionPtr defaultSection() const override { return storedDefaultSection(); }
    ScriptObject attach(ScriptObject value, PropertyOwnerBase* owner, int index) const override;
    void detach(ScriptObject value) const override;
    PropertyOwnerBase* asOwner(ScriptObject value) const override;

    bool beginSinkSequence(DataSink& sink, size_t count) const override;
    ScriptObject newSinkSequence(size_t count) const override;
    bool storeSinkElement(const ScriptObject& sequence, size_t index, ScriptObject element) const override;
};

// The meta types "ARRAY" and "TUPLE": read "of", "size" and
// "persistAsBlob".
class SequenceMetaDataType final : public MetaDataType {
public:
    using Creator = DataTypePtr (*)(MetaDataType* metaDataType, DataTypePtr elementType, int size, int dbLen);

    SequenceMetaDataType(const char* name, Creator creator) : name_(name), creator_(creator) { registerType(this); }
    ~SequenceMetaDataType() override { deregister(this); }

    const char* name() const override { return name_; }
    DataTypePtr getType(DataSectionPtr section) override;

private:
    const char* name_;
    Creator creator_;
};

} // namespace OV
