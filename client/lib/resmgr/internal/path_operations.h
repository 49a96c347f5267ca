#pragma once

#include <string>
#include <string_view>

class IFileSystem;

namespace ResMgrInternal {

// The process's working directory in UTF-8 with '/' separators and a
// trailing '/'; empty when it cannot be had.
std::string currentDirectory();

// Calls makeDirectory on every prefix of the path that ends with a '/' or
// '\' found after its first character, separator included: a file path gets
// its directories, a path ending with a separator gets itself too. Failures
// (an existing directory among them) are ignored.
void makeDirectories(IFileSystem& fileSystem, std::string_view path);

// True for a relative path whose ".." components climb above its start, so
// that joined to a directory it would name something outside that directory.
bool leavesItsRoot(std::string_view relativePath);

// Whether `path` names `directory` or something below it, after both are
// made absolute (relative ones against the working directory) and
// normalised. Only the texts are compared; links are not followed.
bool liesWithin(std::string_view directory, std::string_view path);

} // namespace ResMgrInternal
