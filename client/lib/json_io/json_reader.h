#pragma once

// Reads JSON text into the program's own values.
//
// json_io::readFrom parses a whole text and hands its root object to the
// caller while the parsed document lives. Readers point into that document
// (they never own JSON data, only their path texts) and must not outlive the
// call. Each reader carries the path of its value ("<Root>/'textures'/2"), so
// every error names where it happened.
//
// Failure policy: an error is logged once, at ERROR with the category
// "json_io", where it arises; the failing operation returns false or an
// invalid reader, and every later operation on an invalid reader fails
// silently. A caller can run all the reads of a file, AND their results, and
// find every problem of the file in the log after one pass.

#include <cstdint>
#include <string>
#include <string_view>

#include <absl/functional/function_ref.h>
#include <rapidjson/document.h>

#include "cstdmf/matrix.h"
#include "cstdmf/vector4.h"

namespace json_io {

class ObjectReader;
class ArrayReader;

// A cursor on one value of any kind; invalid when it has no value.
class Reader {
public:
    Reader() = default;
    Reader(const rapidjson::Value* value, std::string path) : value_(value), path_(std::move(path)) {}

    bool isValid() const { return value_ != nullptr; }
    const std::string& path() const { return path_; }

    ObjectReader asObject() const;
    ArrayReader asArray() const;

    bool readInt64(int64_t& out) const;
    bool readInt(int32_t& out) const;
    // Any number, converted to float without a range or precision test.
    bool readFloat(float& out) const;
    // Embedded NUL bytes are kept.
    bool readString(std::string& out) const;
    // An array of at least four numbers; elements after the fourth are ignored.
    bool readVector4(Vector4& out) const;
    // An array of four rows, each read as a Vector4.
    bool readMatrix(Matrix& out) const;

    // The typed read that fits the type of out.
    bool read(int64_t& out) const { return readInt64(out); }
    bool read(int32_t& out) const { return readInt(out); }
    bool read(float& out) const { return readFloat(out); }
    bool read(std::string& out) const { return readString(out); }
    bool read(Vector4& out) const { return readVector4(out); }
    bool read(Matrix& out) const { return readMatrix(out); }

private:
    const rapidjson::Value* value_ = nullptr;
    std::string path_;
};

// A cursor on a value known to be an object.
class ObjectReader {
public:
    struct Entry {
        Reader value;
        std::string_view key;
    };

    // Walks the members in document order.
    class Iterator {
    public:
        Iterator(const rapidjson::Value::Member* position, std::string path)
            : position_(position), path_(std::move(path))
        {
        }
        Entry operator*() const;
        Iterator& operator++()
        {
            ++position_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return position_ == other.position_; }

    private:
        const rapidjson::Value::Member* position_;
        std::string path_;
    };

    ObjectReader() = default;
    ObjectReader(const rapidjson::Value* value, std::string path) : value_(value), valid_(true), path_(std::move(path))
    {
    }

    bool isValid() const { return valid_; }
    const std::string& path() const { return path_; }

    // The first member named key; logs when there is none.
    Reader member(std::string_view key) const;
    // Never logs.
    bool hasMember(std::string_view key) const;
    ObjectReader object(std::string_view key) const;
    ArrayReader array(std::string_view key) const;

    template <typename T>
    bool read(std::string_view key, T& out) const
    {
        return member(key).read(out);
    }

    // An invalid reader iterates over nothing.
    Iterator begin() const;
    Iterator end() const;

private:
    const rapidjson::Value::Member* find(std::string_view key) const;

    const rapidjson::Value* value_ = nullptr;
    bool valid_ = false;
    std::string path_;
};

// A cursor on a value known to be an array.
class ArrayReader {
public:
    ArrayReader() = default;
    ArrayReader(const rapidjson::Value* value, std::string path) : value_(value), valid_(true), path_(std::move(path))
    {
    }

    bool isValid() const { return valid_; }
    const std::string& path() const { return path_; }

    // Only meaningful on a valid reader.
    uint32_t size() const;
    // Logs when index is out of range.
    Reader element(uint32_t index) const;

    template <typename T>
    bool read(uint32_t index, T& out) const
    {
        return element(index).read(out);
    }

private:
    const rapidjson::Value* value_ = nullptr;
    bool valid_ = false;
    std::string path_;
};

// Parses text (no terminating NUL needed; a UTF-8 byte-order mark is skipped)
// and calls onRoot with the root object, whose path is "<Root>". Returns what
// onRoot returns, or false without calling it when the text does not parse or
// its root is not an object.
bool readFrom(std::string_view text, absl::FunctionRef<bool(const ObjectReader& root)> onRoot);

} // namespace json_io
