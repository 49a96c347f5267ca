#pragma once

#include <string>
#include <string_view>

// Paths inside the program use '/'; directory paths end with '/'.
namespace OVUtil {

// The path with back-slashes turned into '/' and a '/' appended when missing;
// the empty path stays empty.
std::string formatDirectoryPath(std::string_view path);

// The directory part of a file path, ending with '/' ("/a/b/app" gives
// "/a/b/"); a path ending with '/' gives itself; a path without a separator
// gives the empty string.
std::string getDirectoryPath(std::string_view path);

// Resolves ".", "..", repeated and back-slash separators; a ".." with nothing
// left to cancel is dropped ("../a" gives "a"). The empty path gives ".".
std::string normalisePath(std::string_view path);

} // namespace OVUtil
