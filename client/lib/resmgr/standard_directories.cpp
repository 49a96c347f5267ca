#include "resmgr/standard_directories.h"

#include <mutex>

#include "cstdmf/log.h"
#include "cstdmf/path_utils.h"
#include "resmgr/internal/known_folders.h"

std::string getStandardDirectoryPath(std::string_view name, int folderId)
{
    std::string path;
    const uint32_t result = KnownFolders::locate(folderId, path);
    if (result != 0) {
        OV_LOGF(Logging::Level::Info, "ResMgr", "OVResource: Couldn't locate %s directory: 0x%08x\n",
                std::string(name).c_str(), result);
        return {};
    }
    return OVUtil::formatDirectoryPath(path);
}

const std::string& getApplicationDataDirectory(bool roaming)
{
    static std::once_flag once;
    static std::string roamingDirectory;
    static std::string localDirectory;
    std::call_once(once, [] {
        roamingDirectory = getStandardDirectoryPath("roaming application data", KnownFolders::kRoamingAppData);
        localDirectory = getStandardDirectoryPath("local application data", KnownFolders::kLocalAppData);
    });
    return roaming ? roamingDirectory : localDirectory;
}

const std::string& getDocumentsDirectory()
{
    static const std::string directory = getStandardDirectoryPath("My Documents", KnownFolders::kDocuments);
    return directory;
}

const std::string& getPicturesDirectory()
{
    static const std::string directory = getStandardDirectoryPath("My Pictures", KnownFolders::kPictures);
    return directory;
}
