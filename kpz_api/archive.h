#pragma once

// The archives of the IPC commands. Writing is cereal's binary archive.
// Reading goes through BoundedInputArchive, the same format read from memory,
// which refuses a text or list length that the bytes left cannot hold before
// anything is allocated: a reply never makes the library allocate more than a
// small multiple of its size. Include this before registering a command.

#include <cereal/archives/binary.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Ipc {

class BoundedInputArchive : public cereal::InputArchive<BoundedInputArchive, cereal::AllowEmptyClassElision> {
public:
    BoundedInputArchive(const char* data, size_t size) : InputArchive(this), m_data(data), m_left(size) {}

    void loadBinary(void* out, size_t size)
    {
        if (size > m_left) {
            throw cereal::Exception("Failed to read " + std::to_string(size) + " bytes from input stream! Read " +
                                    std::to_string(m_left));
        }
        std::memcpy(out, m_data, size);
        m_data += size;
        m_left -= size;
    }

    // Refuses count elements of at least elementBytes bytes each that the
    // bytes left cannot hold.
    void checkCount(uint64_t count, size_t elementBytes) const
    {
        if (count > m_left / elementBytes) {
            throw cereal::Exception("Length " + std::to_string(count) + " exceeds the " + std::to_string(m_left) +
                                    " bytes left");
        }
    }

private:
    const char* m_data;
    size_t m_left;
};

namespace detail {
template <class T>
struct WireBytes {
    static constexpr size_t value = std::is_arithmetic_v<T> || std::is_enum_v<T> ? sizeof(T) : 1;
};
template <class C, class Tr, class A>
struct WireBytes<std::basic_string<C, Tr, A>> {
    static constexpr size_t value = sizeof(uint64_t);
};
template <class T, class A>
struct WireBytes<std::vector<T, A>> {
    static constexpr size_t value = sizeof(uint64_t);
};
template <class T, class D>
struct WireBytes<std::unique_ptr<T, D>> {
    static constexpr size_t value = sizeof(uint32_t); // polymorphic id
};
} // namespace detail

template <class T>
std::enable_if_t<std::is_arithmetic_v<T>> CEREAL_LOAD_FUNCTION_NAME(BoundedInputArchive& ar, T& value)
{
    ar.loadBinary(std::addressof(value), sizeof value);
}

template <class T>
void CEREAL_SERIALIZE_FUNCTION_NAME(BoundedInputArchive& ar, cereal::NameValuePair<T>& pair)
{
    ar(pair.value);
}

template <class T>
void CEREAL_SERIALIZE_FUNCTION_NAME(BoundedInputArchive& ar, cereal::SizeTag<T>& tag)
{
    ar(tag.size);
}

template <class C, class Tr, class A>
void CEREAL_LOAD_FUNCTION_NAME(BoundedInputArchive& ar, std::basic_string<C, Tr, A>& text)
{
    uint64_t size = 0;
    ar(size);
    ar.checkCount(size, sizeof(C));
    text.resize(static_cast<size_t>(size));
    ar.loadBinary(text.data(), static_cast<size_t>(size) * sizeof(C));
}

template <class T, class A>
void CEREAL_LOAD_FUNCTION_NAME(BoundedInputArchive& ar, std::vector<T, A>& list)
{
    uint64_t size = 0;
    ar(size);
    ar.checkCount(size, detail::WireBytes<T>::value);
    list.clear();
    list.resize(static_cast<size_t>(size));
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        ar.loadBinary(list.data(), list.size() * sizeof(T));
    } else {
        for (auto& element : list) {
            ar(element);
        }
    }
}

} // namespace Ipc

CEREAL_REGISTER_ARCHIVE(Ipc::BoundedInputArchive)
// Only this direction: cereal's binary input archive keeps its own pairing.
namespace cereal::traits::detail {
template <>
struct get_output_from_input<Ipc::BoundedInputArchive> {
    using type = cereal::BinaryOutputArchive;
};
} // namespace cereal::traits::detail
