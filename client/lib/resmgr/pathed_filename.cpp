#include "resmgr/pathed_filename.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <utility>

#include "cstdmf/build_info.h"
#include "cstdmf/executable_path.h"
#include "cstdmf/log.h"
#include "cstdmf/path_utils.h"
#include "resmgr/internal/known_folders.h"

namespace {

constexpr std::array<std::pair<const char*, PathedFilename::PathBase>, 8> baseNames{{
    {"APP_DATA", PathedFilename::APP_DATA},
    {"LOCAL_APP_DATA", PathedFilename::LOCAL_APP_DATA},
    {"ROAMING_APP_DATA", PathedFilename::ROAMING_APP_DATA},
    {"MY_DOCS", PathedFilename::MY_DOCS},
    {"MY_PICTURES", PathedFilename::MY_PICTURES},
    {"CWD", PathedFilename::CWD},
    {"EXE_PATH", PathedFilename::EXE_PATH},
    {"RES_TREE", PathedFilename::RES_TREE},
}};

std::string currentDirectory()
{
    char path[PATH_MAX];
    return ::getcwd(path, sizeof(path)) != nullptr ? OVUtil::formatDirectoryPath(path) : std::string();
}

// Application data is kept per company and product.
const std::string& productSuffix()
{
    static const std::string suffix =
        "/" + std::string(BuildInfo::companyName()) + "/" + std::string(BuildInfo::productName()) + "/";
    return suffix;
}

}  // namespace

PathedFilename::PathedFilename(std::string fileName, PathBase base)
    : fileName_(std::move(fileName))
    , pathBase_(base)
{
}

PathedFilename::PathedFilename(const DataSectionPtr& section, const std::string& defaultName)
{
    init(section, defaultName);
}

void PathedFilename::init(const DataSectionPtr& section, const std::string& defaultName)
{
    fileName_ = defaultName;
    pathBase_ = EXE_PATH;
    if (section) {
        std::string value = section->asString(defaultName);
        if (!value.empty()) {
            fileName_ = std::move(value);
        }
        pathBase_ = getPathBase(section->readString("pathBase"));
    }
}

std::string PathedFilename::resolveName() const
{
    if (fileName_.empty() || fileName_.front() == '/' || fileName_.front() == '\\' ||
        (fileName_.size() > 1 && fileName_[1] == ':')) {
        return OVUtil::normalisePath(fileName_);
    }
    return OVUtil::normalisePath(getBaseDirectory(pathBase_) + fileName_);
}

PathedFilename::PathBase PathedFilename::getPathBase(const std::string& name)
{
    for (const auto& [baseName, base] : baseNames) {
        if (name == baseName) {
            return base;
        }
    }
    OV_LOGF(Logging::Level::Error, nullptr, "%s: unknown base path type '%s'.\n", "PathedFilename::getPathBase",
            name);
    return EXE_PATH;
}

std::string PathedFilename::getBaseDirectory(PathBase base)
{
    switch (base) {
    case APP_DATA:
    case ROAMING_APP_DATA:
        return KnownFolders::roamingAppData() + productSuffix();
    case LOCAL_APP_DATA:
        return KnownFolders::localAppData() + productSuffix();
    case MY_DOCS:
        return KnownFolders::documents();
    case MY_PICTURES:
        return KnownFolders::pictures();
    case CWD:
        return currentDirectory();
    case EXE_PATH:
        return OVUtil::getExecutableDirectory();
    case RES_TREE:
        // The resource tree is not mounted by anything yet: no directory.
        return {};
    }
    return {};
}
