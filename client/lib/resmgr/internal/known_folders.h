#pragma once

// Where this platform keeps the user's standard folders, by the shell folder
// ids the program asks for.

#include <cstdint>
#include <string>
#include <string_view>

namespace KnownFolders {

// Shell folder ids.
inline constexpr int kRoamingAppData = 26;
inline constexpr int kLocalAppData = 28;
inline constexpr int kDocuments = 5;
inline constexpr int kPictures = 39;

// Result codes of a failed lookup, as the shell reports them.
inline constexpr uint32_t kPathNotFound = 0x80070003;
inline constexpr uint32_t kAccessDenied = 0x80070005;
inline constexpr uint32_t kInvalidArgument = 0x80070057;

// The folder's absolute path without a trailing '/', made (with its
// parents) when missing; 0 on success, else one of the result codes.
// Roaming and local application data are $XDG_CONFIG_HOME and
// $XDG_DATA_HOME (else ~/.config and ~/.local/share); documents and
// pictures come from the user-dirs file (else ~/Documents and ~/Pictures).
uint32_t locate(int folderId, std::string& path);

// The value of `key` (such as "XDG_DOCUMENTS_DIR") in the text of a user-dirs
// file, with "$HOME" expanded; empty when the key is not there.
std::string userDirFromFile(std::string_view content, std::string_view key, std::string_view home);

} // namespace KnownFolders
