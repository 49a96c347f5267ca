#pragma once

#include <cstdint>
#include <string>

#include "kpz_api/kpz_api.h"
#include "kpz_api/version.h"

// Where the game and the game center are. Nothing is cached: every call reads
// the disk and the registry again. Absence is an empty result or false.
namespace KPZ {

// The file this library was loaded from (recorded at load through dladdr).
std::u16string getLibraryPath();
// The nearest of the library's folder and its 9 ancestors holding
// "game_info.xml", or empty.
std::u16string getGameFolder(const std::u16string& libraryPath);
// FNV-1a over the folder's UTF-16LE bytes, lower-cased, one trailing
// separator dropped, '\' as '/'; 0 for an empty folder.
uint32_t getGameId(const std::u16string& gameFolder);
// "kpz_game_mtx_" and the identifier, the name of the game's mutex.
std::u16string getGameIdText(uint32_t gameId);
// From the path file under ProgramData, else the uninstall record's
// "DisplayIcon" (an existing file), else empty.
std::u16string getKPZExePath();
std::u16string getKPZLogsPath();
bool getKPZVersion(Version& version);
// KPZ_S_OK, KPZ_E_NOT_INSTALLED or KPZ_E_API_VERSION_UNSUPPORTED.
KPZResult checkKPZVersion();
// "--target-game-folder" and the quoted folder; callers append more.
std::u16string makeKPZArguments(const std::u16string& gameFolder);
// Starts the game center in its own folder without waiting for it.
bool launchKPZ(const std::u16string& arguments);

} // namespace KPZ
