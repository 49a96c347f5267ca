#include "entitydef/feature_extension_map.h"

#include "cstdmf/log.h"
#include "resmgr/ov_resource.h"

namespace OV {

namespace {

constexpr const char* kExtensionsFolder = "scripts/extensions";
constexpr const char* kExtensionFile = "extension.xml";

} // namespace

bool FeatureExtensionMap::parse()
{
    OVResource* resources = OVResource::instance();
    if (resources == nullptr || !resources->rootFileSystem) {
        return true;
    }
    IFileSystem& files = *resources->rootFileSystem;
    for (const std::string& entry : files.readDirectory(kExtensionsFolder)) {
        const std::string folder = std::string(kExtensionsFolder) + "/" + entry;
        if (files.getFileType(folder) != FileType::Directory) {
            continue;
        }
        const std::string file = folder + "/" + kExtensionFile;
        if (files.getFileType(file) == FileType::NotFound) {
            OV_LOGF(Logging::Level::Info, "Other",
                    "FeatureExtensionMap::parse: Found extension directory %s without %s. The directory is ignored.",
                    folder, kExtensionFile);
            continue;
        }
        DataSectionPtr section = OVResource::openSection(file);
        if (!section) {
            OV_LOGF(Logging::Level::Error, "Other", "FeatureExtensionMap::parse: failed to read extension file %s ",
                    file);
            return false;
        }
        FeatureExtension extension{file, section->readString("FeatureName"), folder, {}};
        if (extensions_.contains(extension.featureName)) {
            OV_LOGF(Logging::Level::Error, "Other",
                    "FeatureExtensionMap::parse: double definition of feature extension name %s in %s.",
                    extension.featureName, file);
            return false;
        }
        if (DataSectionPtr components = section->findChild("Components")) {
            for (DataSectionPtr component : *components) {
                extension.componentNames.push_back(component->sectionName());
            }
        }
        if (section->findChild("ExternalComponents") || section->findChild("Entities") ||
            !extension.componentNames.empty()) {
            const std::string name = extension.featureName;
            extensions_.emplace(name, std::move(extension));
        }
    }
    return true;
}

} // namespace OV
