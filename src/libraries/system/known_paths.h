#pragma once

#include <string>

#include "system/error.h"
#include "system/path.h"

namespace System::Env::KnownPaths {

namespace Errors {
struct Base_traits {
    using Parent = Err::Error2;
    static constexpr const char* word = "KnownPaths";
};
struct Failed_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "Failed";
};
using Failed = Err::GenericError<Failed_traits>;
} // namespace Errors

// The known folders the library asks for.
enum class FolderId { Desktop, System, SystemX86, Programs, ProgramData, RoamingAppData };

// ProgramData: $ProgramData, else /var/lib. System: the folder of this
// library, where its helper programs live. RoamingAppData: $XDG_CONFIG_HOME,
// else ~/.config. The others have no counterpart and raise Errors::Failed.
std::u16string getKnownFolderPath(FolderId id);
// The folder's name for error texts ("FOLDERID_System").
std::string folderIdName(FolderId id);

Path systemFolder();
Path programDataFolder();

} // namespace System::Env::KnownPaths
