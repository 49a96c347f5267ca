#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace WinIpc {

// The per-user folder of named objects, created when missing (mode 0700) and
// checked: a directory of this user that no one else can reach. Gives a
// Windows error number (0 on success).
uint32_t runtimeRoot(std::string& path);

// The kinds of named objects; each keeps its own name space.
enum class ObjectKind { Event, Mutex, Pipe };

// The path of the object called name under the runtime root. With makeFolders
// the intermediate folders of a long name are created.
uint32_t objectPath(std::u16string_view name, ObjectKind kind, bool makeFolders, std::string& path);

// The encoding of a name as a relative path (see README).
std::string encodeName(std::u16string_view name, ObjectKind kind);

} // namespace WinIpc
