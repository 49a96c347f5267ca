#pragma once

// The DataSink that builds a new script object from the pieces a type's
// stream elements hand it: a property value from the server, an argument
// tuple, a default value, a value read from a section. A construction stack
// mirrors the nesting of the value; each finished element or field is
// stored into its parent when it is left. A sink builds one value, which
// the caller takes with result().

#include <string>
#include <vector>

#include "entitydef/data_sink.h"
#include "pyscript/script_object.h"

namespace OV {

class ScriptDataSink final : public DataSink {
public:
    ScriptDataSink();
    ~ScriptDataSink() override;

    // The value built (a new holder); empty when nothing was written, none
    // after a refused custom dictionary.
    ScriptObject result() const;

    using DataSink::write;
    // Stores an existing script object at the current position.
    bool write(ScriptObject value);

    bool write(const UniqueID& value) override;
    bool write(const Vector4& value) override;
    bool write(const Vector3& value) override;
    bool write(const Vector2& value) override;
    bool write(const std::u16string& value) override;
    bool write(const std::string& value) override;
    bool write(int64_t value) override;
    bool write(int32_t value) override;
    bool write(int16_t value) override;
    bool write(int8_t value) override;
    bool write(uint64_t value) override;
    bool write(uint32_t value) override;
    bool write(uint16_t value) override;
    bool write(uint8_t value) override;
    bool write(double value) override;
    bool write(float value) override;

    bool writeNone(bool isNone) override;
    bool writeBlob(const std::string& value) override;

    bool beginArray(const SinkSequenceType* type, size_t count) override;
    bool beginTuple(const SinkSequenceType* type, size_t count) override;
    bool enterItem(size_t index) override;
    bool leaveItem() override;

    bool beginDictionary(const ScriptDictionaryType* type) override;
    bool enterField(const std::string& name) override;
    bool enterKnownField(const std::string& name, int index) override;
    bool leaveField() override;

    bool writeCustomType(const ScriptConvertedType& type, SmartPointer<DataSection> section) override;
    bool writeCustomType(const ScriptConvertedType& type, BinaryIStream& stream, bool persistentOnly) override;
    bool writeCustomType(const ScriptDictionaryType& type, SmartPointer<DataSection> section) override;
    bool writeCustomType(const ScriptDictionaryType& type, BinaryIStream& stream, bool persistentOnly) override;

private:
    // What is being built at the current level.
    enum class Building { Value = 0, Array = 1, Tuple = 2, Dictionary = 3, RefusedCustomDictionary = 4 };
    struct Entry {
        ScriptObject value;
        Building savedState;
        const SinkSequenceType* savedSequenceType;
        const ScriptDictionaryType* savedDictionaryType;
        size_t index;
        std::string name;
        // A known field's name (kept by its type) and index, else null
        // and -1.
        const std::string* knownName = nullptr;
        int fieldIndex = -1;
    };

    ScriptObject& position() { return stack_.empty() ? result_ : stack_.back().value; }
    // The object holding the top entry.
    ScriptObject& parent() { return stack_.size() >= 2 ? stack_[stack_.size() - 2].value : result_; }
    bool setPosition(ScriptObject value);
    // Logs the message and answers true while a structure is being begun
    // at this level (a value cannot be written then).
    bool inStructure(const char* message) const;
    // A plain value made by `make` (a new reference) at the position,
    // unless a structure is being begun here; made only when it is stored.
    template <class Make>
    bool writeMade(const char* message, Make make)
    {
        return !inStructure(message) && setPosition(ScriptObject::steal(make()));
    }
    bool enterField(const std::string* knownName, const std::string& name, int index);
    bool beginSequence(Building kind, const SinkSequenceType* type, size_t count, const char* structureMessage,
                       const char* countMessage);

    ScriptObject result_;
    std::vector<Entry> stack_;
    Building state_ = Building::Value;
    // The type of the sequence begun at this level, when it has one.
    const SinkSequenceType* sequenceType_ = nullptr;
    // The type of the dictionary begun at this level, when it has one.
    const ScriptDictionaryType* dictionaryType_ = nullptr;
};

} // namespace OV
