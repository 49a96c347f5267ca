#pragma once

// The layout signature of a prototype type, derived from the same field
// declaration (packing::Schema) that drives the pack and unpack passes, and
// its hash. A file written for another layout carries another hash and is
// refused when it loads.
//
// The signature is the type's name, then per declared field, with no
// separators:
//   plain value   F <kind> <size> <name>
//   nested record F t <its fields> <name>
//   array         A p <kind> <size> <name> C <count kind> <count size> <count name>
//                 (an array of records: A p t <their fields> <name> C ...)
//   enumeration   F <name>
//   tagged union  F type F type, then per alternative E O p t <its fields>
//                 <its name>
// Kinds: t a value copied as bytes (ids, small vectors, matrices; declared
// as Opaque) or a record, f floating point, u unsigned, i signed integer
// (a character is i1).

#include <cstdint>
#include <string>
#include <type_traits>

#include "resmgr/murmur3_hasher.h"
#include "resmgr/prototype_packing.h"

namespace resmgr {

// A value the passes copy as bytes, with its name in field trails.
template <typename T, packing::FixedString Name>
struct Opaque {
    T value;
};

template <typename T>
struct IsOpaque : std::false_type {
};
template <typename T, packing::FixedString Name>
struct IsOpaque<Opaque<T, Name>> : std::true_type {
};

using StringIdBytes = Opaque<uint32_t, "StringID">;
using ResourceIdBytes = Opaque<uint64_t, "ResourceID">;

namespace layout_detail {

template <typename T>
constexpr char kind()
{
    if constexpr (IsOpaque<T>::value || packing::Declared<T>)
        return 't';
    else if constexpr (std::is_floating_point_v<T>)
        return 'f';
    else if constexpr (std::is_signed_v<T>)
        return 'i';
    else
        return 'u';
}

template <typename T>
void appendFields(std::string& out);

template <typename T>
void appendElement(std::string& out)
{
    if constexpr (packing::Declared<T> && !IsOpaque<T>::value) {
        out += 't';
        appendFields<T>(out);
    } else {
        out += kind<T>();
        out += std::to_string(sizeof(T));
    }
}

template <typename T>
void appendField(std::string& out, const packing::Value<T>& field)
{
    out += 'F';
    // An enumeration names itself only.
    if constexpr (!std::is_enum_v<T>)
        appendElement<T>(out);
    out += field.name;
}

template <typename T>
void appendField(std::string& out, const packing::Nested<T>& field)
{
    out += 'F';
    appendElement<T>(out);
    out += field.name;
}

template <typename E, typename C>
void appendField(std::string& out, const packing::Array<E, C>& field)
{
    out += "Ap";
    appendElement<E>(out);
    out += field.name;
    out += 'C';
    out += kind<C>();
    out += std::to_string(sizeof(C));
    out += field.countName;
}

// A tagged union: its tag (an enumeration named "type"), then the union,
// then per alternative E O p t <its fields> <its name>.
template <typename... Alternatives>
void appendField(std::string& out, const packing::Option<Alternatives...>&)
{
    out += "FtypeFtype";
    ((out += "EOpt", appendFields<typename Alternatives::Type>(out), out += Alternatives::name), ...);
}

template <typename T>
void appendFields(std::string& out)
{
    std::apply([&](const auto&... fields) { (appendField(out, fields), ...); }, packing::Schema<T>::fields);
}

} // namespace layout_detail

template <typename T>
std::string layoutSignature()
{
    std::string out(packing::Schema<T>::name);
    layout_detail::appendFields<T>(out);
    return out;
}

template <typename T>
uint32_t layoutHash()
{
    static const uint32_t hash = Murmur3Hasher::hashText(layoutSignature<T>());
    return hash;
}

} // namespace resmgr

// Opaque values hold nothing for the passes to do; their schema only names
// them in trails.
template <typename T, resmgr::packing::FixedString Name>
struct resmgr::packing::Schema<resmgr::Opaque<T, Name>> {
    static constexpr std::string_view name = Name.view();
    static constexpr auto fields = std::tuple<>();
};
