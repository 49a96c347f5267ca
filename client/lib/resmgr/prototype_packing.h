#pragma once

// Packing and unpacking of record trees: a record type declares its fields
// once (a Schema specialisation), and the passes below derive from that one
// declaration how to size, copy and pack a tree of such records into one
// position-independent block, how to turn such a block back into usable
// records in place, and how to free a tree built at run time.
//
// In a packed block a pointer field holds the signed 64-bit distance from
// the first byte of the record that contains the field to its target (0 for
// null); unpacked it holds the address. Fields are reached by their offsets
// and read with unaligned loads, so records may lie anywhere in a block.
//
// A pass stops at its first error. Errors carry a trail of where they
// happened, innermost field first (see the format in prototype_packing.txt).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace resmgr::packing {

// --- Error record ---

struct TrailEntry {
    std::string_view typeName;
    std::string_view fieldName;
    int32_t index = -1; // -1 when the field is not an array element
};

class Error {
public:
    static constexpr size_t kMaxTrail = 128;
    // The report text is cut to this many characters.
    static constexpr size_t kMaxReport = 4095;

    void set(const char* message) { message_ = message; }
    void addTrail(std::string_view typeName, std::string_view fieldName, int32_t index)
    {
        if (count_ < kMaxTrail)
            trail_[count_++] = {typeName, fieldName, index};
    }

    explicit operator bool() const { return message_ != nullptr; }
    const char* message() const { return message_; }
    std::span<const TrailEntry> trail() const { return {trail_.data(), count_}; }

    // The message and a line end, then "\t-> Type::field[index]" (or without
    // the index) and a line end per trail entry.
    std::string report() const;

private:
    const char* message_ = nullptr;
    std::array<TrailEntry, kMaxTrail> trail_{};
    size_t count_ = 0;
};

// The messages of the passes.
namespace messages {
inline constexpr const char* kNegativeOrZeroCount = "Negative or zero count on non-zero array";
inline constexpr const char* kOutOfSpace = "Out of space";
inline constexpr const char* kNullArray = "Non-zero count for a null array";
inline constexpr const char* kZeroCount = "Zero count for a non-null array";
inline constexpr const char* kOutOfBounds = "Pointer is referencing outside of bounds";
inline constexpr const char* kBehindBase = "Pointer is referencing behind the base";
inline constexpr const char* kNoOption = "Invalid type: option not found";
inline constexpr const char* kReleaseNullArray = "Non-zero count with null array";
inline constexpr const char* kReleaseZeroCount = "Zero count with non-null array";
// Refusals of data that would otherwise be read out of place.
inline constexpr const char* kOverlap = "Pointer is referencing an array already in use";
inline constexpr const char* kNoObject = "Option without an object";
} // namespace messages

// --- Declarations ---

// Specialised per record type with
//   static constexpr std::string_view name;
//   static constexpr auto fields = std::make_tuple(...field descriptors...);
template <typename T>
struct Schema;

template <typename T>
concept Declared = requires
{
    {
        Schema<T>::name
        } -> std::convertible_to<std::string_view>;
    Schema<T>::fields;
};

// Names of plain element types in trails.
template <typename T>
constexpr std::string_view plainTypeName()
{
    if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, uint8_t>)
        return "uint8_t";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "uint16_t";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "uint32_t";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "int32_t";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return "uint64_t";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else
        return "value";
}

template <typename T>
constexpr std::string_view typeName()
{
    if constexpr (Declared<T>)
        return Schema<T>::name;
    else
        return plainTypeName<T>();
}

// A plain value: copied with its record, nothing to do in any pass.
template <typename T>
struct Value {
    size_t offset;
    std::string_view name;
};

// A record nested in place; its own pointers are relative to its first byte.
template <typename T>
struct Nested {
    size_t offset;
    std::string_view name;
};

// A count field (int32_t, uint32_t read as int32_t, int16_t, uint16_t or
// uint8_t) and a pointer field of the same record. `countName` names the
// count field where a layout signature needs it.
template <typename Element, typename Count>
struct Array {
    static_assert(std::is_same_v<Count, int32_t> || std::is_same_v<Count, uint32_t> || std::is_same_v<Count, int16_t> ||
                  std::is_same_v<Count, uint16_t> || std::is_same_v<Count, uint8_t>);
    size_t countOffset;
    size_t pointerOffset;
    std::string_view name;
    std::string_view countName = {};
};

template <size_t N>
struct FixedString {
    char text[N];
    constexpr FixedString(const char (&source)[N]) { std::copy_n(source, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// One alternative of an option: the object's type and its name in trails.
template <typename T, FixedString Name>
struct Alternative {
    using Type = T;
    static constexpr std::string_view name = Name.view();
};

// A signed 32-bit tag at `offset` choosing one of the alternatives (by
// position; -1 for none) and at `offset` + 8 the pointer to the one owned
// object, relative to the option's first byte.
template <typename... Alternatives>
struct Option {
    size_t offset;
    std::string_view name;
};

// The in-memory form of an option field.
struct OptionField {
    int32_t type = -1;
    int32_t padding = 0;
    void* object = nullptr;
};
static_assert(sizeof(OptionField) == 16);

// --- Memory access ---

namespace detail {

template <typename T>
T load(const std::byte* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <typename T>
void store(std::byte* at, T value)
{
    std::memcpy(at, &value, sizeof(T));
}

inline std::byte* loadPointer(const std::byte* at)
{
    return reinterpret_cast<std::byte*>(load<uintptr_t>(at));
}
inline void storePointer(std::byte* at, const void* pointer)
{
    store(at, reinterpret_cast<uintptr_t>(pointer));
}

template <typename Count>
int64_t loadCount(const std::byte* at)
{
    if constexpr (std::is_same_v<Count, uint32_t>)
        return load<int32_t>(at);
    else
        return load<Count>(at);
}

// Calls the pass on every field of T in declaration order, until an error.
template <typename T, typename Pass>
void visitFields(Pass& pass, std::byte* record)
{
    if constexpr (Declared<T>) {
        std::apply([&](const auto&... fields) { ((pass.error ? void() : pass.field(fields, record)), ...); },
                   Schema<T>::fields);
    }
}

// Calls f.template operator()<Alternative>() for the tag's alternative;
// false when the tag names none.
template <typename... Alternatives, typename F>
bool withAlternative(int32_t tag, F&& f)
{
    int32_t index = 0;
    bool found = false;
    ((index++ == tag ? (found = true, f.template operator()<Alternatives>(), 0) : 0), ...);
    return found;
}

// --- Size: the bytes a tree of dynamic records takes once packed ---
struct SizePass {
    Error& error;
    uint64_t total = 0;

    template <typename T>
    void field(const Value<T>&, std::byte*)
    {
    }

    template <typename T>
    void field(const Nested<T>& f, std::byte* record)
    {
        visitFields<T>(*this, record + f.offset);
        if (error)
            error.addTrail(typeName<T>(), f.name, -1);
    }

    template <typename E, typename C>
    void field(const Array<E, C>& f, std::byte* record)
    {
        const int64_t count = loadCount<C>(record + f.countOffset);
        std::byte* items = loadPointer(record + f.pointerOffset);
        if (count <= 0) {
            if (count < 0 || items != nullptr) {
                error.set(messages::kNegativeOrZeroCount);
                error.addTrail(typeName<E>(), f.name, -1);
            }
            return;
        }
        total += uint64_t(count) * sizeof(E);
        for (int64_t i = 0; i < count && !error; ++i) {
            visitFields<E>(*this, items + i * int64_t(sizeof(E)));
            if (error)
                error.addTrail(typeName<E>(), f.name, int32_t(i));
        }
    }

    template <typename... A>
    void field(const Option<A...>& f, std::byte* record)
    {
        std::byte* option = record + f.offset;
        const int32_t tag = load<int32_t>(option);
        if (tag == -1)
            return;
        std::byte* object = loadPointer(option + 8);
        const bool found = withAlternative<A...>(tag, [&]<typename Alt>() {
            if (object == nullptr)
                return error.set(messages::kNoObject);
            total += sizeof(typename Alt::Type);
            visitFields<typename Alt::Type>(*this, object);
            if (error)
                error.addTrail(typeName<typename Alt::Type>(), Alt::name, -1);
        });
        if (!found)
            error.set(messages::kNoOption);
    }
};

// --- Copy: the records and everything they point to, into the block ---
struct CopyPass {
    Error& error;
    std::byte* block;
    uint64_t size;
    // Where the next piece goes; it moves on even past the end.
    uint64_t cursor;

    std::byte* take(uint64_t bytes)
    {
        const uint64_t at = cursor;
        cursor = bytes > UINT64_MAX - cursor ? UINT64_MAX : cursor + bytes;
        return cursor <= size ? block + at : nullptr;
    }

    template <typename T>
    void field(const Value<T>&, std::byte*)
    {
    }

    template <typename T>
    void field(const Nested<T>& f, std::byte* record)
    {
        visitFields<T>(*this, record + f.offset);
        if (error)
            error.addTrail(typeName<T>(), f.name, -1);
    }

    template <typename E, typename C>
    void field(const Array<E, C>& f, std::byte* record)
    {
        const int64_t count = loadCount<C>(record + f.countOffset);
        const std::byte* source = loadPointer(record + f.pointerOffset);
        if (count <= 0) {
            if (count < 0 || source != nullptr) {
                error.set(messages::kNegativeOrZeroCount);
                error.addTrail(typeName<E>(), f.name, -1);
            }
            return;
        }
        const uint64_t bytes = uint64_t(count) * sizeof(E);
        std::byte* copy = take(bytes);
        if (copy == nullptr) {
            storePointer(record + f.pointerOffset, nullptr);
            error.set(messages::kOutOfSpace);
            error.addTrail(typeName<E>(), f.name, -1);
            return;
        }
        std::memcpy(copy, source, bytes);
        storePointer(record + f.pointerOffset, copy);
        for (int64_t i = 0; i < count && !error; ++i) {
            visitFields<E>(*this, copy + i * int64_t(sizeof(E)));
            if (error)
                error.addTrail(typeName<E>(), f.name, int32_t(i));
        }
    }

    template <typename... A>
    void field(const Option<A...>& f, std::byte* record)
    {
        std::byte* option = record + f.offset;
        const int32_t tag = load<int32_t>(option);
        if (tag == -1)
            return;
        const std::byte* source = loadPointer(option + 8);
        const bool found = withAlternative<A...>(tag, [&]<typename Alt>() {
            using T = typename Alt::Type;
            if (source == nullptr)
                return error.set(messages::kNoObject);
            std::byte* copy = take(sizeof(T));
            if (copy == nullptr) {
                storePointer(option + 8, nullptr);
                return error.set(messages::kOutOfSpace);
            }
            std::memcpy(copy, source, sizeof(T));
            storePointer(option + 8, copy);
            visitFields<T>(*this, copy);
            if (error)
                error.addTrail(typeName<T>(), Alt::name, -1);
        });
        if (!found)
            error.set(messages::kNoOption);
    }
};

// --- Convert: addresses in the block into offsets from their records ---
struct ConvertPass {
    Error& error;
    const std::byte* end;

    // Stores the target relative to `base` unless it lies outside.
    bool relocate(std::byte* field, std::byte* base, const std::byte* target, uint64_t bytes)
    {
        if (target > end || bytes > uint64_t(end - target)) {
            error.set(messages::kOutOfBounds);
            return false;
        }
        if (target < base) {
            error.set(messages::kBehindBase);
            return false;
        }
        store<int64_t>(field, target - base);
        return true;
    }

    template <typename T>
    void field(const Value<T>&, std::byte*)
    {
    }

    template <typename T>
    void field(const Nested<T>& f, std::byte* record)
    {
        visitFields<T>(*this, record + f.offset);
        if (error)
            error.addTrail(typeName<T>(), f.name, -1);
    }

    template <typename E, typename C>
    void field(const Array<E, C>& f, std::byte* record)
    {
        const int64_t count = loadCount<C>(record + f.countOffset);
        std::byte* items = loadPointer(record + f.pointerOffset);
        if (count < 0)
            return;
        if (count == 0) {
            if (items != nullptr)
                error.set(messages::kZeroCount);
            return;
        }
        if (items == nullptr)
            return error.set(messages::kNullArray);
        const uint64_t bytes = uint64_t(count) * sizeof(E);
        if (items > end || bytes > uint64_t(end - items))
            return error.set(messages::kOutOfBounds);
        for (int64_t i = 0; i < count && !error; ++i) {
            visitFields<E>(*this, items + i * int64_t(sizeof(E)));
            if (error)
                error.addTrail(typeName<E>(), f.name, int32_t(i));
        }
        if (!error)
            relocate(record + f.pointerOffset, record, items, bytes);
    }

    template <typename... A>
    void field(const Option<A...>& f, std::byte* record)
    {
        std::byte* option = record + f.offset;
        const int32_t tag = load<int32_t>(option);
        if (tag == -1)
            return;
        std::byte* object = loadPointer(option + 8);
        const bool found = withAlternative<A...>(tag, [&]<typename Alt>() {
            using T = typename Alt::Type;
            if (object == nullptr)
                return error.set(messages::kNoObject);
            if (object > end || sizeof(T) > uint64_t(end - object))
                return error.set(messages::kOutOfBounds);
            visitFields<T>(*this, object);
            if (error)
                return error.addTrail(typeName<T>(), Alt::name, -1);
            relocate(option + 8, option, object, sizeof(T));
        });
        if (!found)
            error.set(messages::kNoOption);
    }
};

// The byte ranges of a block that records already occupy: a packed tree is
// a tree, so two arrays never share bytes, and a block whose arrays do is
// refused before a pointer could be converted twice or a count rewritten.
// Ranges that touch are held as one: the packer lays each piece right after
// the one visited before it, so a well-formed block stays a single range and
// a claim costs the same however many records the block holds.
class Occupancy {
public:
    // False when [start, start + bytes) meets a claimed range.
    bool claim(const std::byte* start, uint64_t bytes);

private:
    std::map<const std::byte*, const std::byte*> ranges_; // start -> end
};

// --- Unpack: offsets into addresses, in place, with every bound checked ---
struct UnpackPass {
    Error& error;
    const std::byte* end;
    Occupancy occupied;

    // The target of a relative pointer whose `bytes` must lie in the block
    // and be free; null (with the error set) otherwise. Targets need not be
    // aligned: arrays follow each other without padding.
    std::byte* target(std::byte* base, int64_t offset, uint64_t bytes)
    {
        if (offset < 0 || uint64_t(offset) > uint64_t(end - base) || bytes > uint64_t(end - base) - uint64_t(offset)) {
            error.set(messages::kOutOfBounds);
            return nullptr;
        }
        std::byte* at = base + offset;
        if (!occupied.claim(at, bytes)) {
            error.set(messages::kOverlap);
            return nullptr;
        }
        return at;
    }

    template <typename T>
    void field(const Value<T>&, std::byte*)
    {
    }

    template <typename T>
    void field(const Nested<T>& f, std::byte* record)
    {
        visitFields<T>(*this, record + f.offset);
        if (error)
            error.addTrail(typeName<T>(), f.name, -1);
    }

    template <typename E, typename C>
    void field(const Array<E, C>& f, std::byte* record)
    {
        const int64_t count = loadCount<C>(record + f.countOffset);
        const int64_t offset = load<int64_t>(record + f.pointerOffset);
        if (count < 0)
            return error.set(messages::kNegativeOrZeroCount);
        if (count == 0) {
            if (offset != 0)
                error.set(messages::kZeroCount);
            return;
        }
        if (offset == 0)
            return error.set(messages::kNullArray);
        std::byte* items = target(record, offset, uint64_t(count) * sizeof(E));
        if (items == nullptr)
            return;
        storePointer(record + f.pointerOffset, items);
        for (int64_t i = 0; i < count && !error; ++i) {
            visitFields<E>(*this, items + i * int64_t(sizeof(E)));
            if (error)
                error.addTrail(typeName<E>(), f.name, int32_t(i));
        }
    }

    template <typename... A>
    void field(const Option<A...>& f, std::byte* record)
    {
        std::byte* option = record + f.offset;
        const int32_t tag = load<int32_t>(option);
        if (tag == -1)
            return;
        const int64_t offset = load<int64_t>(option + 8);
        const bool found = withAlternative<A...>(tag, [&]<typename Alt>() {
            using T = typename Alt::Type;
            if (offset == 0)
                return error.set(messages::kNoObject);
            std::byte* object = target(option, offset, sizeof(T));
            if (object == nullptr)
                return;
            storePointer(option + 8, object);
            visitFields<T>(*this, object);
            if (error)
                error.addTrail(typeName<T>(), Alt::name, -1);
        });
        if (!found)
            error.set(messages::kNoOption);
    }
};

// --- Release: frees what a record built at run time owns ---
struct ReleasePass {
    Error& error;

    template <typename T>
    void field(const Value<T>&, std::byte*)
    {
    }

    template <typename T>
    void field(const Nested<T>& f, std::byte* record)
    {
        visitFields<T>(*this, record + f.offset);
        if (error)
            error.addTrail(typeName<T>(), f.name, -1);
    }

    template <typename E, typename C>
    void field(const Array<E, C>& f, std::byte* record)
    {
        const int64_t count = loadCount<C>(record + f.countOffset);
        std::byte* items = loadPointer(record + f.pointerOffset);
        if (count < 0) {
            std::free(items);
            storePointer(record + f.pointerOffset, nullptr);
            return;
        }
        if (count == 0) {
            if (items != nullptr) {
                error.set(messages::kReleaseZeroCount);
                error.addTrail(typeName<E>(), f.name, -1);
            }
            return;
        }
        if (items == nullptr) {
            error.set(messages::kReleaseNullArray);
            error.addTrail(typeName<E>(), f.name, -1);
            return;
        }
        for (int64_t i = 0; i < count && !error; ++i) {
            visitFields<E>(*this, items + i * int64_t(sizeof(E)));
            if (error)
                error.addTrail(typeName<E>(), f.name, int32_t(i));
        }
        if (error)
            return;
        std::free(items);
        storePointer(record + f.pointerOffset, nullptr);
    }

    template <typename... A>
    void field(const Option<A...>& f, std::byte* record)
    {
        std::byte* option = record + f.offset;
        const int32_t tag = load<int32_t>(option);
        if (tag == -1)
            return;
        std::byte* object = loadPointer(option + 8);
        const bool found = withAlternative<A...>(tag, [&]<typename Alt>() {
            using T = typename Alt::Type;
            if (object == nullptr)
                return;
            visitFields<T>(*this, object);
            if (error)
                return error.addTrail(typeName<T>(), Alt::name, -1);
            std::free(object);
            storePointer(option + 8, nullptr);
        });
        if (!found)
            error.set(messages::kNoOption);
    }
};

} // namespace detail

// --- Whole trees ---

// The bytes the root record and everything it points to take once packed.
template <typename T>
uint64_t packedSize(const T& root, Error& error)
{
    detail::SizePass pass{error, sizeof(T)};
    detail::visitFields<T>(pass, reinterpret_cast<std::byte*>(const_cast<T*>(&root)));
    return pass.total;
}

// Packs the root record and its tree into [block, block + size): the root
// first, then its arrays depth first. Answers the bytes used.
template <typename T>
uint64_t packInto(const T& root, std::byte* block, uint64_t size, Error& error)
{
    if (size < sizeof(T)) {
        error.set(messages::kOutOfSpace);
        return 0;
    }
    std::memcpy(block, &root, sizeof(T));
    detail::CopyPass copy{error, block, size, sizeof(T)};
    detail::visitFields<T>(copy, block);
    if (error)
        return 0;
    detail::ConvertPass convert{error, block + copy.cursor};
    detail::visitFields<T>(convert, block);
    return error ? 0 : copy.cursor;
}

// Unpacks in place the root record at `data`, whose tree must lie within
// [data, data + size). False (with the error set) when anything is out of
// place; pointers converted before the error stay converted.
template <typename T>
bool unpackInPlace(std::byte* data, uint64_t size, Error& error)
{
    if (size < sizeof(T)) {
        error.set(messages::kOutOfBounds);
        return false;
    }
    detail::UnpackPass pass{error, data + size, {}};
    pass.occupied.claim(data, sizeof(T));
    detail::visitFields<T>(pass, data);
    return !error;
}

// Frees every array and option object the record owns (allocated with
// allocateArray / allocateObject); stops at the first inconsistency.
template <typename T>
void release(T& record, Error& error)
{
    detail::ReleasePass pass{error};
    detail::visitFields<T>(pass, reinterpret_cast<std::byte*>(&record));
}

// Zeroed storage for arrays and option objects of records built at run time.
template <typename T>
T* allocateArray(size_t count)
{
    return static_cast<T*>(std::calloc(count, sizeof(T)));
}

// --- Arrays of one record type ---

// The header of a packed array block: the record count and the records.
template <typename T>
struct PackedArrayHeader {
    int32_t count = 0;
    int32_t padding = 0;
    T* items = nullptr;
};

template <typename T>
struct StaticArray {
    T* items = nullptr;
    int32_t count = 0;
};

template <typename T>
struct Schema<PackedArrayHeader<T>> {
    static constexpr std::string_view name = "PackedArray";
    static constexpr auto fields = std::make_tuple(
        Array<T, int32_t>{offsetof(PackedArrayHeader<T>, count), offsetof(PackedArrayHeader<T>, items), "items"});
};

// Packs the records into a newly allocated block (std::malloc; the caller
// frees it) of `size` bytes. Logs and answers false on failure, when a block
// may still have been allocated.
bool logPackFailure(std::string_view typeName, const Error& error, bool sizing);
void logUnpackFailure(std::string_view typeName, const Error& error);

template <typename T>
bool dumpArray(std::span<const T> records, std::string_view registeredName, std::byte*& block, uint64_t& size)
{
    PackedArrayHeader<T> header;
    header.count = static_cast<int32_t>(records.size());
    header.items = records.empty() ? nullptr : const_cast<T*>(records.data());
    Error error;
    size = packedSize(header, error);
    if (error)
        return logPackFailure(registeredName, error, true);
    block = static_cast<std::byte*>(std::malloc(std::max<uint64_t>(size, 1)));
    if (block == nullptr) {
        error.set(messages::kOutOfSpace);
        return logPackFailure(registeredName, error, false);
    }
    packInto(header, block, size, error);
    return error ? logPackFailure(registeredName, error, false) : true;
}

// Unpacks a block made by dumpArray in place.
template <typename T>
std::optional<StaticArray<T>> createStaticArray(std::byte* block, uint64_t size, std::string_view registeredName)
{
    Error error;
    if (!unpackInPlace<PackedArrayHeader<T>>(block, size, error)) {
        logUnpackFailure(registeredName, error);
        return std::nullopt;
    }
    const auto header = detail::load<PackedArrayHeader<T>>(block);
    return StaticArray<T>{header.items, header.count};
}

} // namespace resmgr::packing
