#include "resmgr/pathed_filename.h"

#include <array>
#include <utility>

#include "cstdmf/executable_path.h"
#include "cstdmf/log.h"
#include "cstdmf/path_utils.h"
#include "resmgr/ov_resource.h"
#include "resmgr/standard_directories.h"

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

const std::string& productSuffix()
{
    static const std::string suffix = "/" + OVResource::companyName() + "/" + OVResource::productName() + "/";
    return suffix;
}

// The directory of the first mounted file system that can name one.
std::string resourceTreeDirectory()
{
    OVResource* resource = OVResource::instance();
    if (resource == nullptr || !resource->fileSystemsManager)
        return {};
    // "." names a mounted directory itself; the empty path would name nothing.
    std::string path = ".";
    if (resource->fileSystemsManager->resolveToAbsolutePath(path) == FileType::NotFound)
        return {};
    return OVUtil::formatDirectoryPath(OVUtil::normalisePath(path));
}

} // namespace

PathedFilename::PathedFilename(std::string fileName, PathBase base) : fileName_(std::move(fileName)), pathBase_(base) {}

PathedFilename::PathedFilename(const DataSectionPtr& section, const std::string& defaultName)
{
    init(section, defaultName);
}

void PathedFilename::init(const DataSectionPtr& section, const std::string& defaultName)
{
    fileName_ = defaultName;
    pathBase_ = EXE_PATH;
    if (!section)
        return;
    std::string value = section->asString(defaultName);
    if (!value.empty())
        fileName_ = std::move(value);
    pathBase_ = getPathBase(section->readString("pathBase"));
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
        if (name == baseName)
            return base;
    }
    OV_LOGF(Logging::Level::Error, "Other", "%s: unknown base path type '%s'.\n", "PathedFilename::getPathBase",
            name.c_str());
    return EXE_PATH;
}

std::string PathedFilename::getBaseDirectory(PathBase base)
{
    const std::string& suffix = productSuffix();
    switch (base) {
    case APP_DATA:
    case ROAMING_APP_DATA:
        return getApplicationDataDirectory(true) + suffix;
    case LOCAL_APP_DATA:
        return getApplicationDataDirectory(false) + suffix;
    case MY_DOCS:
        return getDocumentsDirectory();
    case MY_PICTURES:
        return getPicturesDirectory();
    case CWD:
        return OVResource::currentDirectory();
    case EXE_PATH: {
        const OVResource* resource = OVResource::instance();
        return resource != nullptr ? resource->executableDirectory : OVUtil::getExecutableDirectory();
    }
    case RES_TREE:
        return resourceTreeDirectory();
    }
    return {};
}
