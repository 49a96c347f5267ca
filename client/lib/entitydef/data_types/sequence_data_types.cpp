#include "entitydef/data_types/sequence_data_types.h"

#include <Python.h>

#include <algorithm>

#include "cstdmf/binary_istream.h"
#include "cstdmf/log.h"
#include "cstdmf/memory_istream.h"
#include "cstdmf/memory_ostream.h"
#include "entitydef/data_instances/py_array_data_instance.h"
#include "entitydef/data_sink.h"
#include "entitydef/data_source.h"
#include "entitydef/md5_calculator.h"
#include "entitydef/packed_length.h"
#include "entitydef/property_owner.h"
#include "entitydef/script_data_sink.h"
#include "entitydef/script_data_source.h"
#include "entitydef/script_values.h"

namespace OV {

class SequenceStartStreamElement final : public DataType::StreamElement {
public:
    SequenceStartStreamElement(const SequenceDataType& type, size_t& count, bool persistentOnly)
        : type_(type), count_(count), persistentOnly_(persistentOnly)
    {
    }

    bool fixedChildCount(size_t& count) const override
    {
        if (type_.size_ == 0) {
            return false;
        }
        count = size_t(type_.size_);
        return true;
    }
    bool isVariableCount() const override { return type_.size_ == 0; }
    bool isSubstreamStart() const override { return persistentOnly_ && type_.dbLen_ > 0; }

    bool fromSourceToStream(DataSource& source, BinaryOStream& stream) const override
    {
        size_t count = 0;
        const bool ok = source.beginSequence(count);
        count_ = count;
        if (type_.size_ == 0) {
            if (!writePackedLength(stream, int32_t(std::min<size_t>(count, size_t(INT32_MAX))))) {
                OV_LOGF(Logging::Level::Error, "Other",
                        "SequenceStartStreamElement::fromSourceToStream: %zu elements are too many for a count\n",
                        count);
                writePackedLength(stream, 0);
                count_ = 0;
                return false;
            }
            return ok;
        }
        if (count == 0) {
            count_ = size_t(type_.size_);
        } else if (count != size_t(type_.size_)) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "SequenceStartStreamElement::fromSourceToStream: Fixed-length sequence reported size %zu, but "
                    "datatype expected size %d\n",
                    count, type_.size_);
            count_ = size_t(type_.size_);
            return false;
        }
        return ok;
    }

    bool fromStreamToSink(BinaryIStream& stream, DataSink& sink) const override
    {
        count_ = size_t(type_.size_);
        if (type_.size_ == 0) {
            const int32_t count = readPackedLength(stream);
            if (stream.error()) {
                OV_LOG_TEXT(Logging::Level::Error, "Other",
                            "SequenceStartStreamElement::fromStreamToSink: Missing size parameter on stream\n");
                count_ = 0;
                return false;
            }
            // Every element that carries a value takes a byte or more: a
            // count beyond the bytes left is refused before places are made.
            if (!type_.countFits(size_t(count), stream.remainingLength())) {
                OV_LOGF(Logging::Level::Error, "Other",
                        "SequenceStartStreamElement::fromStreamToSink: Count %d is more than the %d bytes left on "
                        "the stream\n",
                        count, stream.remainingLength());
                count_ = 0;
                return false;
            }
            count_ = size_t(count);
        }
        return type_.beginSinkSequence(sink, count_);
    }

private:
    const SequenceDataType& type_;
    size_t& count_;
    bool persistentOnly_;
};

namespace {

// Leaves the item before (unless it is the first) and enters the next one
// (unless the last was left); the one after the last item closes the
// substream of a persisted blob. One element between two items keeps the
// walk short.
class SequenceItemStreamElement final : public DataType::StreamElement {
public:
    SequenceItemStreamElement(const DataTypePtr& elementType, bool leave, bool enter, size_t item, bool substreamEnd)
        : elementType_(elementType), leave_(leave), enter_(enter), substreamEnd_(substreamEnd), item_(item)
    {
    }
    bool childType(DataTypePtr& type) const override
    {
        if (!enter_) {
            return false;
        }
        type = elementType_;
        return true;
    }
    const DataType* nestedType(DataTypePtr&) const override { return enter_ ? elementType_.get() : nullptr; }
    bool isSubstreamEnd() const override { return substreamEnd_; }
    bool fromSourceToStream(DataSource& source, BinaryOStream&) const override
    {
        const bool left = !leave_ || source.leaveItem();
        return (!enter_ || source.enterItem(item_)) && left;
    }
    bool fromStreamToSink(BinaryIStream&, DataSink& sink) const override
    {
        const bool left = !leave_ || sink.leaveItem();
        return (!enter_ || sink.enterItem(item_)) && left;
    }

private:
    const DataTypePtr& elementType_;
    bool leave_;
    bool enter_;
    bool substreamEnd_;
    size_t item_;
};

// The sequence test of the sequence types: an old-style instance with
// __getitem__, or an object that is no dictionary and offers item access.
bool isSequence(PyObject* value)
{
    if (PyInstance_Check(value)) {
        const bool has = PyObject_HasAttrString(value, "__getitem__") != 0;
        PyErr_Clear();
        return has;
    }
    return !PyDict_Check(value) && PySequence_Check(value);
}

std::string printable(PyObject* value)
{
    ScriptObject text = ScriptObject::steal(PyObject_Str(value));
    if (!text || !PyString_Check(text.get())) {
        PyErr_Clear();
        return "<unprintable>";
    }
    return PyString_AS_STRING(text.get());
}

// The element type's default written as a stream value.
bool writeElementDefault(const DataType& elementType, BinaryOStream& stream, bool persistentOnly)
{
    ScriptDataSink sink;
    if (!elementType.getDefaultValue(sink)) {
        return false;
    }
    ScriptDataSource source(sink.result());
    return elementType.addToStream(source, stream, persistentOnly);
}

} // namespace

SequenceDataType::SequenceDataType(MetaDataType* metaDataType, DataTypePtr elementType, int size, int dbLen,
                                   bool isImmutable)
    : DataType(metaDataType, isImmutable), elementType_(std::move(elementType)), size_(size), dbLen_(dbLen)
{
    const int64_t total = int64_t(elementType_->fixedStreamSize()) * size_;
    streamSize_ = total > 0 && total <= INT32_MAX ? int(total) : -1;
}

bool SequenceDataType::countFits(size_t count, int32_t remaining) const
{
    // An element that takes no bytes (a MAILBOX) has no value to send
    // either, so no type is exempt.
    return count <= size_t(std::max(remaining, 0));
}

bool SequenceDataType::getDefaultValue(DataSink& sink) const
{
    if (defaultSection_) {
        return createFromSection(defaultSection_, sink);
    }
    if (!beginSinkSequence(sink, size_t(size_))) {
        return false;
    }
    for (int i = 0; i < size_; ++i) {
        if (!sink.enterItem(size_t(i)) || !elementType_->getDefaultValue(sink) || !sink.leaveItem()) {
            return false;
        }
    }
    return true;
}

bool SequenceDataType::isSameType(ScriptObject value) const
{
    PyObject* object = value.get();
    if (object == nullptr || !isSequence(object)) {
        return false;
    }
    const Py_ssize_t length = PySequence_Size(object);
    if (length < 0) {
        PyErr_Clear();
        return false;
    }
    if (size_ != 0 && length != size_) {
        OV_LOGF(Logging::Level::Error, "Other", "SequenceDataType::isSameType: Wrong size %d instead of %d.\n",
                int(length), size_);
        return false;
    }
    for (Py_ssize_t i = 0; i < length; ++i) {
        ScriptObject item = ScriptObject::steal(PySequence_GetItem(object, i));
        if (!item) {
            PyErr_Clear();
            return false;
        }
        if (!elementType_->isSameType(item)) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "SequenceDataType::isSameType: Bad element %d. Expected type %s, but element was \"%s\".\n", int(i),
                    elementType_->typeName(), printable(item.get()));
            return false;
        }
    }
    return true;
}

bool SequenceDataType::addToSection(DataSource& source, DataSectionPtr section) const
{
    size_t count = 0;
    if (!section || !source.beginSequence(count)) {
        return false;
    }
    if (size_ != 0) {
        if (count != 0 && count != size_t(size_)) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "SequenceDataType::addToSection: Fixed-length sequence reported size %zu, but datatype "
                    "expected size %d\n",
                    count, size_);
            return false;
        }
        count = size_t(size_);
    }
    for (size_t i = 0; i < count; ++i) {
        DataSectionPtr item = section->newSection("item");
        if (!source.enterItem(i) || !elementType_->addToSection(source, item) || !source.leaveItem()) {
            return false;
        }
    }
    return true;
}

bool SequenceDataType::createFromSection(DataSectionPtr section, DataSink& sink) const
{
    if (!section) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "SequenceDataType::createFromSection: Section is NULL.\n");
        return false;
    }
    const int children = section->countChildren();
    const int count = size_ != 0 ? size_ : children;
    if (!beginSinkSequence(sink, size_t(count))) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!sink.enterItem(size_t(i))) {
            return false;
        }
        const bool ok = i < children ? elementType_->createFromSection(section->openChild(i), sink)
                                     : elementType_->getDefaultValue(sink);
        if (!ok || !sink.leaveItem()) {
            return false;
        }
    }
    return true;
}

bool SequenceDataType::writeFromSection(DataSection& section, BinaryOStream& stream, bool persistentOnly) const
{
    const int children = section.countChildren();
    int count = size_;
    if (size_ == 0) {
        if (!writePackedLength(stream, children)) {
            return false;
        }
        count = children;
    }
    for (int i = 0; i < count; ++i) {
        const bool ok = i < children ? elementType_->fromSectionToStream(section.openChild(i), stream, persistentOnly)
                                     : writeElementDefault(*elementType_, stream, persistentOnly);
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool SequenceDataType::fromSectionToStream(DataSectionPtr section, BinaryOStream& stream, bool persistentOnly) const
{
    if (!section) {
        OV_LOG_TEXT(Logging::Level::Error, "Other", "SequenceDataType::fromSectionToStream: Section is NULL.\n");
        return false;
    }
    if (persistentOnly && dbLen_ > 0) {
        MemoryOStream blob(64);
        if (!writeFromSection(*section, blob, persistentOnly)) {
            return false;
        }
        return writePackedString(stream,
                                 std::string_view(reinterpret_cast<const char*>(blob.data()), size_t(blob.size())));
    }
    return writeFromSection(*section, stream, persistentOnly);
}

bool SequenceDataType::readToSection(BinaryIStream& stream, DataSection& section, bool persistentOnly) const
{
    size_t count = size_t(size_);
    if (size_ == 0) {
        const int32_t read = readPackedLength(stream);
        if (stream.error() || !countFits(size_t(read), stream.remainingLength())) {
            return false;
        }
        count = size_t(read);
    }
    for (size_t i = 0; i < count; ++i) {
        section.newSection("item");
    }
    std::vector<DataSectionPtr> items;
    section.openSections("item", items);
    for (size_t i = 0; i < count && i < items.size(); ++i) {
        if (!elementType_->fromStreamToSection(stream, items[i], persistentOnly)) {
            return false;
        }
    }
    return true;
}

bool SequenceDataType::fromStreamToSection(BinaryIStream& stream, DataSectionPtr section, bool persistentOnly) const
{
    if (!section) {
        return false;
    }
    if (persistentOnly && dbLen_ > 0) {
        std::string_view blob;
        if (!readPackedString(stream, blob)) {
            return false;
        }
        MemoryIStream value(blob.data(), int32_t(blob.size()));
        const bool ok = readToSection(value, *section, persistentOnly) && !value.error();
        value.finish();
        return ok;
    }
    return readToSection(stream, *section, persistentOnly);
}

void SequenceDataType::addToMD5(IMD5Calculator& md5, const char* key) const
{
    md5.beginGroup(key, false);
    md5.addCString("name", pMetaDataType()->name() == std::string("TUPLE") ? "Tuple" : "Array");
    md5.addInt32("size", size_);
    if (dbLen_ > 0) {
        md5.addInt32("dbLen", dbLen_);
    }
    elementType_->addToMD5(md5, "elementType");
    md5.endGroup();
}

bool SequenceDataType::operator<(const DataType& other) const
{
    if (pMetaDataType() != other.pMetaDataType()) {
        return DataType::operator<(other);
    }
    const auto& that = static_cast<const SequenceDataType&>(other);
    if (size_ != that.size_) {
        return size_ < that.size_;
    }
    if (dbLen_ != that.dbLen_) {
        return dbLen_ < that.dbLen_;
    }
    if (*elementType_ < *that.elementType_) {
        return true;
    }
    if (*that.elementType_ < *elementType_) {
        return false;
    }
    if (!defaultSection_) {
        return bool(that.defaultSection_);
    }
    return that.defaultSection_ && defaultSection_->compare(that.defaultSection_) < 0;
}

std::string SequenceDataType::typeName() const
{
    std::string name = DataType::typeName();
    if (size_ != 0) {
        name += " size " + std::to_string(size_);
    }
    return name + " of (" + elementType_->typeName() + ")";
}

DataType::StreamElementPtr SequenceDataType::getStreamElement(size_t index, size_t& size, bool&,
                                                              bool persistentOnly) const
{
    if (index == 0) {
        size = size_t(size_);
        return std::make_unique<SequenceStartStreamElement>(*this, size, persistentOnly);
    }
    // Element k (1 <= k <= size) leaves item k - 2 and enters item k - 1;
    // element size + 1 leaves the last item and ends a substream.
    if (index <= size + 1) {
        const bool isLast = index == size + 1;
        return std::make_unique<SequenceItemStreamElement>(elementType_, index > 1, !isLast, index - 1,
                                                           isLast && persistentOnly && dbLen_ > 0);
    }
    return nullptr;
}

TupleDataType::TupleDataType(MetaDataType* metaDataType, DataTypePtr elementType, int size, int dbLen)
    : SequenceDataType(metaDataType, elementType, size, dbLen, elementType->isImmutable())
{
}

bool TupleDataType::beginSinkSequence(DataSink& sink, size_t count) const
{
    return sink.beginTuple(this, count);
}

ScriptObject TupleDataType::newSinkSequence(size_t count) const
{
    ScriptObject tuple = ScriptObject::steal(PyTuple_New(Py_ssize_t(count)));
    if (!tuple) {
        PyErr_Clear();
        return {};
    }
    for (size_t i = 0; i < count; ++i) {
        ScriptDataSink sink;
        elementType()->getDefaultValue(sink);
        ScriptObject place = sink.result();
        PyTuple_SET_ITEM(tuple.get(), Py_ssize_t(i), place ? place.release() : ScriptValues::none().release());
    }
    return tuple;
}

bool TupleDataType::storeSinkElement(const ScriptObject& sequence, size_t index, ScriptObject element) const
{
    PyObject* tuple = sequence.get();
    if (tuple == nullptr || !PyTuple_Check(tuple) || index >= size_t(PyTuple_GET_SIZE(tuple))) {
        return false;
    }
    PyObject* old = PyTuple_GET_ITEM(tuple, Py_ssize_t(index));
    PyTuple_SET_ITEM(tuple, Py_ssize_t(index), element.release());
    Py_XDECREF(old);
    return true;
}

ArrayDataType::ArrayDataType(MetaDataType* metaDataType, DataTypePtr elementType, int size, int dbLen)
    : SequenceDataType(metaDataType, std::move(elementType), size, dbLen, false)
{
}

bool ArrayDataType::beginSinkSequence(DataSink& sink, size_t count) const
{
    return sink.beginArray(this, count);
}

ScriptObject ArrayDataType::newSinkSequence(size_t count) const
{
    return ScriptObject::steal(new PyArrayDataInstance(const_cast<ArrayDataType*>(this), elementType(), size(), count));
}

bool ArrayDataType::storeSinkElement(const ScriptObject& sequence, size_t index, ScriptObject element) const
{
    PyObject* object = sequence.get();
    if (object != nullptr && PyArrayDataInstance::Check(object)) {
        return static_cast<PyArrayDataInstance*>(static_cast<PyObjectPlus*>(object))
            ->initElement(index, std::move(element));
    }
    if (object != nullptr && PyList_Check(object) && index < size_t(PyList_GET_SIZE(object))) {
        if (PyList_SetItem(object, Py_ssize_t(index), element.release()) != 0) {
            PyErr_Clear();
            OV_LOG_TEXT(Logging::Level::Error, "DataDescription",
                        "ScriptDataSink::leaveItem: Failed to store new value.\n");
        }
        return true;
    }
    return false;
}

ScriptObject ArrayDataType::attach(ScriptObject value, PropertyOwnerBase* owner, int index) const
{
    if (!isSameType(value)) {
        return {};
    }
    PyObject* object = value.get();
    auto* array = PyArrayDataInstance::Check(object)
                      ? static_cast<PyArrayDataInstance*>(static_cast<PyObjectPlus*>(object))
                      : nullptr;
    ScriptObject result;
    if (array != nullptr && array->arrayType() == this && array->owner() == nullptr) {
        result = std::move(value);
    } else {
        // Never shared between two owners: anything else is copied.
        const Py_ssize_t length = PySequence_Size(object);
        if (length < 0) {
            PyErr_Clear();
            return {};
        }
        array = new PyArrayDataInstance(const_cast<ArrayDataType*>(this), elementType(), size(), size_t(length));
        result = ScriptObject::steal(array);
        if (!array->initElements(object)) {
            return {};
        }
    }
    array = static_cast<PyArrayDataInstance*>(static_cast<PyObjectPlus*>(result.get()));
    array->setOwner(owner, index);
    return result;
}

void ArrayDataType::detach(ScriptObject value) const
{
    if (value && PyArrayDataInstance::Check(value.get())) {
        static_cast<PyArrayDataInstance*>(static_cast<PyObjectPlus*>(value.get()))->clearOwner();
    }
}

PropertyOwnerBase* ArrayDataType::asOwner(ScriptObject value) const
{
    PyObject* object = value.get();
    if (object != nullptr && PyArrayDataInstance::Check(object)) {
        return static_cast<PyArrayDataInstance*>(static_cast<PyObjectPlus*>(object));
    }
    if (object != nullptr && PyList_Check(object)) {
        ScriptListPropertyOwner& owner = ScriptListPropertyOwner::shared();
        owner.rebind(std::move(value), *elementType());
        return &owner;
    }
    OV_LOG_TEXT(Logging::Level::Error, "Other",
                "ArrayDataType::asOwner: Not implemented for iOS. Need to implement an appropriate ProperyOwner to "
                "wrap an NSArray\n");
    return nullptr;
}

DataTypePtr SequenceMetaDataType::getType(DataSectionPtr section)
{
    const int size = section->readInt("size", 0);
    const bool persistAsBlob = section->readBool("persistAsBlob", false);
    DataSectionPtr of = section->findChild("of");
    DataTypePtr elementType = DataType::buildDataType(of);
    if (!elementType) {
        OV_LOGF(Logging::Level::Error, "Other", "SequenceMetaDataType::getType: Unable to create sequence of '%s'\n",
                of ? of->asString() : std::string());
        return nullptr;
    }
    if (size < 0) {
        OV_LOGF(Logging::Level::Error, "Other", "SequenceMetaDataType::getType: Invalid size %d\n", size);
        return nullptr;
    }
    return creator_(this, std::move(elementType), size, persistAsBlob ? SequenceDataType::kBlobLength : 0);
}

} // namespace OV
