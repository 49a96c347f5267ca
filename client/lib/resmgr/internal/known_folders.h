#pragma once

// The user's standard directories on this platform, each ending with '/' or
// empty when it cannot be named (no home directory).

#include <string>
#include <string_view>

namespace KnownFolders {

// $XDG_CONFIG_HOME, else ~/.config.
std::string roamingAppData();
// $XDG_DATA_HOME, else ~/.local/share.
std::string localAppData();
// From the user-dirs file, else ~/Documents and ~/Pictures.
std::string documents();
std::string pictures();

// The value of `key` (such as "XDG_DOCUMENTS_DIR") in the text of a user-dirs
// file, with "$HOME" expanded; empty when the key is not there.
std::string userDirFromFile(std::string_view content, std::string_view key, std::string_view home);

}  // namespace KnownFolders
