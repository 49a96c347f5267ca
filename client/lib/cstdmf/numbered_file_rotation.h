#pragma once

#include <cstddef>
#include <string_view>

namespace OVUtil {

// Keeps `copies` numbered older copies of the file at `path` before it is
// started afresh: copy k becomes copy k + 1, the oldest falls away and the
// file itself becomes copy 1. Copies are named "<dir>/<base>_<k>.<ext>" in
// the file's own directory. With no copies to keep the file is deleted.
// Back-slashes in the path count as '/'. Failed deletes and renames are
// ignored: a missing file simply leaves no copy 1.
void numberedFileName(std::string_view path, size_t copies);

} // namespace OVUtil
