#pragma once

#include <cstdio>

// Opening files and making directories by UTF-8 paths. Back-slashes in a
// path are taken as separators, since paths from data may carry them.

// Opens `path` with a C `mode` ("rb", "w+", ...); other openers may read and
// write the file at the same time. Null for a missing file without a word;
// any other failure is logged with the system's reason. Paths are limited to
// 1,023 UTF-16 units and modes to 15.
std::FILE* ov_fopen(const char* path, const char* mode);

namespace OVUtil {

// Creates every directory named by a prefix of `path` that ends before a
// separator: a file path gets its parent directories, a path ending with a
// separator gets itself too. Existing directories are no error.
void makeDirectories(const char* path);

} // namespace OVUtil
