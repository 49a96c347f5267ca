#pragma once

// The DataSource over an existing script object: a property value about to
// be sent or stored, an argument tuple, a default value. It answers each
// call of a type's stream elements from its current value, descending into
// sequence elements and mapping items with a stack, and converts leaves
// with the shared script converters. A source serves one value walk; it is
// built on the caller's stack over the value and dropped afterwards.

#include <vector>

#include "entitydef/data_source.h"
#include "pyscript/script_object.h"

namespace OV {

class ScriptDataSource final : public DataSource {
public:
    explicit ScriptDataSource(ScriptObject root);
    ~ScriptDataSource() override;

    bool read(UniqueID& value) override;
    bool read(Vector4& value) override;
    bool read(Vector3& value) override;
    bool read(Vector2& value) override;
    bool read(std::u16string& value) override;
    bool read(std::string& value) override;
    bool read(int64_t& value) override;
    bool read(int32_t& value) override;
    bool read(int16_t& value) override;
    bool read(int8_t& value) override;
    bool read(uint64_t& value) override;
    bool read(uint32_t& value) override;
    bool read(uint16_t& value) override;
    bool read(uint8_t& value) override;
    bool read(double& value) override;
    bool read(float& value) override;
    // The current value as it is (a new holder); empty, logged, when there
    // is none or a collection is open.
    ScriptObject readObject();

    bool readNone(bool& isNone) override;
    bool readBlob(std::string& value) override;

    bool beginSequence(size_t& count) override;
    bool enterItem(size_t index) override;
    bool leaveItem() override;

    bool beginDictionary(const ScriptDictionaryType* type) override;
    bool enterField(const std::string& name) override;
    bool leaveField() override;

    bool readCustomType(const ScriptConvertedType& type, SmartPointer<DataSection> section) override;
    bool readCustomType(const ScriptConvertedType& type, BinaryOStream& stream, bool persistentOnly) override;
    bool readCustomType(const ScriptDictionaryType& type, SmartPointer<DataSection> section) override;
    bool readCustomType(const ScriptDictionaryType& type, BinaryOStream& stream, bool persistentOnly) override;

private:
    enum class Collection { None = 0, Sequence = 1, Dictionary = 2 };
    struct Entry {
        ScriptObject object;
        Collection savedState;
    };

    const ScriptObject& current() const { return stack_.empty() ? root_ : stack_.back().object; }
    template <class T>
    bool readValue(T& value);
    template <class V>
    bool readVector(V& value);
    bool leave(const char* message);

    ScriptObject root_;
    std::vector<Entry> stack_;
    Collection state_ = Collection::None;
};

} // namespace OV
