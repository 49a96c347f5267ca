#pragma once

#include <string>
#include <string_view>

namespace ZU::PathUtils {

// What becomes of a ".." that has no component before it to cancel.
enum class UnresolvedParent {
    Keep, // stays in the result: "../a" -> "../a"
    Drop, // disappears: "../a" -> "a"
};

// Splits `path` at '/' and '\\', drops empty and "." components, lets each
// ".." cancel the component before it, and joins the rest with '/'. A leading
// separator of the input survives as one '/', a bare drive ("C:") gets its
// '/', and a path that normalises to nothing is ".".
std::string normalisePath(std::string_view path, UnresolvedParent unresolved = UnresolvedParent::Keep);

} // namespace ZU::PathUtils
